// The tax-override list, its form and its information window.
#include "register/tax_overrides.h"

#include "data/referential_integrity.h"
#include "model/asset_master.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_box.h"
#include "platform/windows/popup.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "register/assets_lookup.h"
#include "register/typed_locator.h"
#include "ui/form_frame.h"
#include "ui/frame_events.h"
#include "ui/window_dressing.h"

#include <array>
#include <string>

namespace reg {

using namespace platform;

namespace {

// Tab choice 2 is the description order; order() maps every other choice to 1.
constexpr int DescriptionOrder = 2;

// The last asset the form saved in this run of the program (blank until then).
struct Ditto {
    std::string assetNo, subCode;
};
// A function-local static, created on first use and shared by every opening of the form.
Ditto& ditto()
{
    static Ditto d;
    return d;
}

// One run of the list: a typed text per sort order and the description entry.
struct ListState {
    // Index 0 is the asset-number order and index 1 the description order, reached as order(w) -
    // 1.
    std::array<TypedLocator, 2> typed;
    std::string description;
};

// For example, choice 2 gives 2, and choice 1 or 0 gives 1.
int order(Window& w) { return w.CHOICE(w.FEQ("?CurrentTab")) == DescriptionOrder ? DescriptionOrder : 1; }

// In description order the typed text is copied into the entry. The entry is enabled only in that
// order and only when the page has rows.
void showLocator(ui::BrowseFrame& f, ListState& s)
{
    Window& w = f.window();
    const int entry = w.FEQ("?OVR:DESCRIPTION");
    if (order(w) == DescriptionOrder) {
        s.description = s.typed[1].text();
        w.DISPLAY(entry);
    }
    if (order(w) == DescriptionOrder && f.page().count() > 0) w.ENABLE(entry);
    else w.DISABLE(entry);
}

// Returns true for the events it handles fully: a located key, the right-click tip, the
// description entry and the Info button.
bool listEvent(ui::BrowseFrame& f, ListState& s, const std::vector<ui::TipEntry>& tips)
{
    Window& w = f.window();
    const int event = w.EVENT(), field = w.FIELD();
    const int list = w.FEQ("?Browse:1");
    TypedLocator& typed = s.typed[static_cast<std::size_t>(order(w) - 1)];
    if (event == Event::OpenWindow) {
        w.setProp(w.FEQ("?Insert"), Prop::Text, "&Insert");
        w.setProp(w.FEQ("?Delete"), Prop::Text, "&Delete");
        // Never smaller than it opened.
        w.setProp(0, Prop::MinWidth, w.propInt(0, Prop::Width));
        w.setProp(0, Prop::MinHeight, w.propInt(0, Prop::Height));
        TypedLocator::alertKeys(w, list, 40);
        showLocator(f, s);
        return false;
    }
    if (field == list) {
        switch (event) {
        case Event::ScrollUp: case Event::ScrollDown: case Event::PageUp:
        case Event::PageDown: case Event::ScrollTop: case Event::ScrollBottom:
            // Scrolling drops the typed text, so the next key starts a new search.
            typed.clear();
            showLocator(f, s);
            return false;
        case Event::AlertKey:
            // A key the locator does not take is left to the list.
            if (!typed.key(KEYCODE(), KEYCHAR())) return false;
            locateOn(f, typed.text());
            showLocator(f, s);
            return true;
        case Event::NewSelection:
            // Only a right click is handled; clearNewSelectionPosted keeps the list from treating
            // it as a selection.
            if (KEYCODE() != Key::MouseRight) break;
            f.page().clearNewSelectionPosted();
            // The popup has a separator and one item, so choice 1 is What's This.
            if (POPUP("-|&What's This?") == 1)
                ui::showTip(w, ui::Dressing{"BrowseTaxOverides", ui::WindowType::Browse, tips, std::to_string(list)},
                            list);
            return true;
        default:
            break;
        }
    }
    // A tab change clears the typed text of the order current when the event arrives.
    if (field == w.FEQ("?CurrentTab") && field && (event == Event::NewSelection || event == Event::TabChanging)) {
        s.typed[static_cast<std::size_t>(order(w) - 1)].clear();
        showLocator(f, s);
        return false;
    }
    if (event == Event::Accepted && field == w.FEQ("?OVR:DESCRIPTION")) {
        w.UPDATE(field);
        // A blank entry leaves the list where it is. Otherwise the entry becomes the description
        // order's typed text, the list is located on it and a NewSelection is posted to the list.
        if (!CLIP(s.description).empty()) {
            s.typed[1].set(CLIP(s.description));
            locateOn(f, s.description);
            w.POST(Event::NewSelection, list);
        }
        return true;
    }
    if (event == Event::Accepted && field == w.FEQ("?InfoButton")) {
        // TaxOveridesInfo is started on its own thread.
        START(TaxOveridesInfo, 25000);
        w.DISPLAY();
        return true;
    }
    showLocator(f, s);
    return false;
}

// Copies the typed asset's description in when it is an active asset; else
// says so and goes back to the asset number. False when refused.
bool checkAsset(ui::FormFrame& f)
{
    Window& w = f.window();
    auto ovr = model::OVR();
    auto ass = model::ASS();
    // The key is built from the override's number and sub-code with a blank indicator, so only
    // that record counts.
    ass.ASSETNO() = ovr.ASSETNO().str();
    ass.SUBCODE() = ovr.SUBCODE().str();
    ass.INDICATOR() = " ";
    model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
    if (ERRORCODE() == 0) {
        ovr.DESCRIPTION() = ass.DESC().str();
        w.DISPLAY();
        return true;
    }
    MESSAGE("The asset number that you have typed is incorrect, please retry !", "Asset Not Found",
            Icon::Exclamation, Button::OK);
    // On a refusal the description is blanked and the focus returns to the asset number, control
    // 0.
    ovr.DESCRIPTION() = "";
    w.DISPLAY();
    w.SELECT(f.control(0));
    return false;
}

void pickAsset(Window& w)
{
    // Request 4 offers Select; the response is reset to 2 at once.
    model::GLO_Request = 4;
    SelectOverideAsset();
    const int picked = model::GLO_Response;
    model::GLO_Response = 2;
    if (picked == 1) {
        auto ovr = model::OVR();
        auto ass = model::ASS();
        ovr.ASSETNO() = ass.ASSETNO().str();
        ovr.SUBCODE() = ass.SUBCODE().str();
        ovr.DESCRIPTION() = ass.DESC().str();
        // The indicator is copied together with the key and the description.
        ovr.INDICATOR() = ass.INDICATOR().str();
    } else {
        // When nothing is picked, the asset buffer is cleared and the override fields stay as
        // typed.
        model::AssetMaster().CLEAR();
    }
    w.DISPLAY();
}

void formEvent(ui::FormFrame& f, int event, int field)
{
    Window& w = f.window();
    const int assetNo = f.control(0), subCode = w.FEQ("?OVR:SUBCODE");
    // Ctrl+' on either key field fills in only that field's part of the last saved asset.
    if (event == Event::AlertKey && KEYCODE() == Key::CtrlQuote && (field == assetNo || field == subCode)) {
        if (field == assetNo) model::OVR().ASSETNO() = ditto().assetNo;
        else model::OVR().SUBCODE() = ditto().subCode;
        w.DISPLAY();
        return;
    }
    if (event == Event::Completed) {
        // The key of each completed save becomes the ditto for later openings.
        ditto() = {model::OVR().ASSETNO().str(), model::OVR().SUBCODE().str()};
        return;
    }
    if (event != Event::Accepted || !field) return;
    if (field == assetNo) {
        if (w.acceptAll()) return;
        // On to the sub-code, which checks the asset when left even unedited.
        w.SELECT(subCode);
        w.setProp(subCode, Prop::Touched, 1);
    } else if (field == subCode) {
        checkAsset(f);
    } else if (field == w.FEQ("?SelectButton")) {
        pickAsset(w);
    }
}

const ui::FormDeclaration& overideForm()
{
    // Built once, on the first call.
    static const ui::FormDeclaration d = [] {
        ui::FormDeclaration f;
        f.procedureName = "UpdateTaxOverides";
        f.windowTitle = "Add an asset for Tax Overide";
        f.insertTitle = "Adding a TaxOverides Record";
        f.okText = "&OK";
        f.width = 260;
        f.height = 76;
        f.promptWidth = 56;
        f.mdi = true;
        f.primary = &model::TaxOverides;
        // AssetMaster is read by checkAsset and pickAsset.
        f.otherFiles = {&model::AssetMaster};
        f.saveLinks = &data::RISaveLinksTaxOverides;
        f.remove = &data::RIRemoveTaxOverides;
        ui::FormField number{"Asset Number:", "OVR:ASSETNO", "@s8"};
        number.entryWidth = 44;
        ui::FormField description{"", "OVR:DESCRIPTION", "@s35"};
        description.readOnly = true;
        f.fields = {number, description};
        // OVR:ASS_NO must be unique; "Asset Number" is the label used when it is not.
        f.uniqueKeys = {{"OVR:ASS_NO", "Asset Number"}};
        f.controls = [] {
            // 12 plus promptWidth 56 gives the entry column; the sub-code sits 46 to the right,
            // past the 44-wide asset-number entry.
            const int x = 12 + 56;
            return std::vector<ControlSpec>{
                ENTRY("@s5").at(x + 46, 22, 30, 10).name("?OVR:SUBCODE").use(ui::bufferField(model::TaxOverides(), "OVR:SUBCODE")),
                BUTTON("...").at(x + 80, 22, 14, 10).name("?SelectButton"),
            };
        };
        f.afterWindowOpened = [](ui::FormFrame& form) {
            Window& w = form.window();
            w.setProp(0, Prop::MinWidth, w.propInt(0, Prop::Width));
            w.setProp(0, Prop::MinHeight, w.propInt(0, Prop::Height));
            // Ctrl+' is alerted on both key fields so that formEvent receives it as AlertKey.
            w.setProp(form.control(0), Prop::Alrt, Key::CtrlQuote, 1);
            w.setProp(w.FEQ("?OVR:SUBCODE"), Prop::Alrt, Key::CtrlQuote, 1);
        };
        f.onEvent = &formEvent;
        f.tips = {{1, "SHEET", "?CurrentTab"},   {2, "TAB", "?Tab:1"}, {3, "ENTRY", "?OVR:AssetNo"},
                  {4, "ENTRY", "?OVR:SubCode"},   {5, "BUTTON", "?SelectButton"},
                  {6, "BUTTON", "?OK"},           {7, "BUTTON", "?Cancel"}};
        return f;
    }();
    return d;
}

}  // namespace

void UpdateTaxOverides() { ui::runForm(overideForm()); }

void BrowseTaxOverides()
{
    ListState state;
    ui::BrowseDeclaration b;
    b.procedureName = "BrowseTaxOverides";
    b.title = "Tax Depreciation Overides";
    b.mdi = true;
    b.width = 260;
    b.listTop = 38;
    b.primary = &model::TaxOverides;
    b.otherFiles = {&model::AssetMaster};
    b.columns = {{"Asset Num", "OVR:ASSETNO", "@s8", 44},
                 {"ber", "OVR:SUBCODE", "@s5", 28},
                 {"Description", "OVR:DESCRIPTION", "@s35", 150}};
    // Two orders: the asset-number locator shows the buffer field, and the description locator is
    // an entry bound to state.description.
    b.orders = {{"Order by Asset Number", "OVR:ASS_NO", "OVR:ASSETS", false, true, ui::StepFlags::Letters,
                 {PROMPT("Locator:").at(10, 24, 34, 10),
                  STRING("@s8").at(46, 24, 50, 10).name("?OVR:ASSETNO")
                      .use(ui::bufferField(model::TaxOverides(), "OVR:ASSETNO"))}},
                {"Order by Description", "OVR:NAME", "OVR:DESCRIPTION", false, true, ui::StepFlags::Letters,
                 {PROMPT("Locator:").at(10, 24, 34, 10),
                  ENTRY("@s35").at(46, 22, 150, 12).name("?OVR:DESCRIPTION").use(USE(state.description))}}};
    b.selectButton = false;
    b.changeButton = false;
    b.insertText = "&Insert", b.insertIcon = "Add.ico";
    b.deleteText = "&Delete", b.deleteIcon = "Remove.ico";
    b.moreButtons = {{"&Info", "?InfoButton"}};
    b.form = &UpdateTaxOverides;
    b.tips = {{1, "LIST", "?Browse:1"},    {2, "BUTTON", "?Insert:2"}, {3, "BUTTON", "?Delete:2"},
              {4, "BUTTON", "?InfoButton"}, {5, "SHEET", "?CurrentTab"}, {6, "TAB", "?Tab:2"},
              {7, "TAB", "?Tab:3"},          {8, "BUTTON", "?Close"}};
    // The tips are copied into the lambda, while state is captured by reference and lives until
    // runBrowse returns.
    const std::vector<ui::TipEntry> tips = b.tips;
    b.onEvent = [&state, tips](ui::BrowseFrame& f) { return listEvent(f, state, tips); };
    ui::runBrowse(b);
}

void TaxOveridesInfo()
{
    static const char* const lines[] = {
        "If you have selected 'Yes' for the 'Tax Depreciate for Full year in first year' option",
        "on the company settings screen then this will effectively depreciate an asset ",
        "purchased in the current year as if it had been purchased in the beginning",
        "of the year, that is for 12 months irrespective of the month purchased.",
        "By adding assets to the Tax overides list you are effectively saying that you only",
        "want this option to apply to the list of assets that you specify, not all the assets",
        "in your asset register.",
    };
    std::vector<ControlSpec> text;
    // Each line sits 11 below the last, starting at 22. Seven lines leave y at 99, so the window
    // is 139 high, the sheet 107 high, and Close sits at 119.
    int y = 22;
    for (const char* line : lines) {
        text.push_back(STRING(line).at(12, y, 320, 10));
        y += 11;
    }
    Window w(WINDOW("Tax Depreciation Information").at(0, 0, 344, y + 40).center().font("Arial", 8).controls({
        SHEET({TAB("Tab 1", text).name("?Tab1")}).at(4, 4, 336, y + 8).name("?CurrentTab"),
        BUTTON("Cl&ose").at(290, y + 20, 50, 14).name("?Close").isDefault(),
    }));
    w.OPEN();
    const ui::Dressing dressing{"TaxOveridesInfo", ui::WindowType::Other,
                                {{1, "SHEET", "?CurrentTab"}, {2, "TAB", "?Tab1"}, {3, "BUTTON", "?Close"}}};
    ui::dressWindow(w, dressing);
    while (w.ACCEPT()) {
        if (ui::frameEvent(w, dressing)) continue;
        if (w.EVENT() == Event::Accepted && w.FIELD() == w.FEQ("?Close")) w.POST(Event::CloseWindow);
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
}

}  // namespace reg
