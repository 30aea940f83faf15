// The asset browse on the browse frame (see asset_form.h).
#include "register/asset_form.h"
#include "register/typed_locator.h"

#include "data/code_names.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/frame_events.h"
#include "ui/secured_windows.h"

namespace reg {

using namespace platform;
using model::ASS;

namespace {

// The sheet's 1-based choices. They match the first two entries of the declaration's orders, the
// only two with a locator.
constexpr int AssetCodeOrder = 1, DescriptionOrder = 2;
// The first 14 bytes of a record: 13 of asset number and sub-code, then the indicator byte.
constexpr std::size_t KeyLength = 14;

// One run's locator: the asset code typed in the first order's entry, the
// text typed on the list, and that text as the description order shows it.
struct Locators {
    std::string code;
    TypedLocator typed;
    std::string shown;
};

// The shown fields, in the list's order.
enum Shown { IconCell, IconNumber, Number, SubCode, Description, Quantity, GroupName, CostCentreName, DepartmentName };

// Fills only the cells the list computes. The icon number is 1 for blank notes and 2 otherwise,
// matching the icon list set on OpenWindow. The group, cost-centre and department codes are shown
// as names from their code tables.
void rowTexts(std::vector<std::string>& shown)
{
    shown[IconCell].clear();
    const std::string& notes = model::AssetMaster().memo("ASS:NOTES");
    shown[IconNumber] = notes.find_first_not_of(' ') == std::string::npos ? "1" : "2";   // blank notes: no icon
    const auto ass = ASS();
    shown[GroupName] = data::codeName(data::CodeTable::Group, int(ass.GROUP()));
    shown[CostCentreName] = data::codeName(data::CodeTable::CostCentre, int(ass.COSTCNTRNO()));
    shown[DepartmentName] = data::codeName(data::CodeTable::Department, int(ass.DEPTNO()));
}

// Returns true so a caller can return its result directly as the refusal.
bool refused(const char* text)
{
    BEEP();
    MESSAGE(text);
    return true;
}

// Add is refused while a table an asset needs is empty.
bool addRefused()
{
    // The tables are checked in this order. Only the first empty one is reported, and this refusal
    // does not beep.
    struct Needed {
        KeyedFile& (*file)();
        const char* message;
    };
    static const Needed needed[] = {
        {&model::Group, " Groups must be created before assets|can be entered"},
        {&model::CostCentre, " CostCentres must be created before| assets can be entered"},
        {&model::Department, " Departments must be created before| assets can be entered"},
    };
    for (const Needed& n : needed)
        if (n.file().RECORDS() == 0) {
            MESSAGE(n.message);
            return true;
        }
    return false;
}

// Remove is refused for a transferred asset and one with disposals.
bool removeRefused(ui::BrowseFrame& b)
{
    // With no highlighted row there is nothing to test, so the removal goes on.
    if (!b.page().getHighlighted()) return false;
    KeyedFile& am = model::AssetMaster();
    // The probe read below overwrites the buffer. The highlighted asset's buffer is put back
    // afterwards, so the browse and the sold check further down still see that asset.
    const FileBuffer kept = am.buffer();
    // The highlighted record's first 13 bytes with 'T' as the indicator: the key a transferred
    // asset's history copy carries.
    const std::string history = am.record().substr(0, KeyLength - 1) + "T";
    am.CLEAR();
    am.record().replace(0, KeyLength, history);
    am.GET(am.KEY("ASS:ASS_NO"));
    // Transferred only when the read succeeded and the record read carries exactly that key.
    const bool transferred = ERRORCODE() == 0 && am.record().compare(0, KeyLength, history) == 0;
    am.buffer() = kept;
    if (transferred) return refused("  This asset has been transferred.|Therefore, it may not be deleted.");
    if (!CLIP(std::string(ASS().SAL_IND())).empty())
        return refused("  Part or all of this asset has been |sold. Therefore, it may not be deleted.");
    return false;
}

// Typing on the list in the asset-code and description orders builds the
// locator text; in the code orders typing does nothing.
bool typedOnList(ui::BrowseFrame& b, int order, Locators& l)
{
    // A new locator on each key, so nothing accumulates. Its answer still tells whether the key
    // was one a locator takes.
    if (order != AssetCodeOrder && order != DescriptionOrder) {
        TypedLocator ignored;
        return ignored.key(KEYCODE(), KEYCHAR());
    }
    // Keys the locator does not take are left unhandled.
    if (!l.typed.key(KEYCODE(), KEYCHAR())) return false;
    // The text is copied to the string bound to the description order's locator control, so that
    // control shows what was typed.
    l.shown = l.typed.text();
    locateOn(b, l.typed.text());
    b.window().DISPLAY();
    return true;
}

bool browseEvent(ui::BrowseFrame& b, Locators& l)
{
    // Its result goes back to the browse frame through onEvent. A refused Insert or Delete returns
    // true, and so does a handled locator key.
    Window& w = b.window();
    const int event = w.EVENT(), field = w.FIELD();
    const int list = w.FEQ("?Browse:1"), sheet = w.FEQ("?CurrentTab");
    // CHOICE can be 0 before a tab is chosen; it is then taken as the first order.
    const int order = std::max(1, w.CHOICE(sheet));
    if (event == Event::OpenWindow) {
        w.setProp(list, Prop::IconList, "~blank.ico", 1);
        w.setProp(list, Prop::IconList, "~note.ico", 2);
        // Typing on the list then arrives as AlertKey events, which are handled below.
        TypedLocator::alertKeys(w, list, 40);
        return false;
    }
    // A new tab starts a new order, so all three locator texts are emptied.
    if (field == sheet && (event == Event::NewSelection || event == Event::TabChanging)) {
        l.typed.clear();
        l.shown.clear();
        l.code.clear();
        return false;
    }
    if (field == list && event == Event::AlertKey) return typedOnList(b, order, l);
    if (event != Event::Accepted) return false;
    // UPDATE copies the entry into l.code through its USE binding. A blank code locates nothing.
    // Otherwise the typed locator is seeded with the code, so typing on the list carries on from
    // it.
    if (field == w.FEQ("?ASS:ASSETNO")) {
        w.UPDATE(field);
        if (CLIP(l.code).empty()) return true;
        l.typed.set(l.code);
        locateOn(b, l.code);
        return true;
    }
    // Checked only when the user holds the right; a refusal returns true.
    if (field == w.FEQ("?Insert") && (b.rights() & ui::BrowseRight::Insert)) return addRefused();
    if (field == w.FEQ("?Delete") && (b.rights() & ui::BrowseRight::Delete)) return removeRefused(b);
    return false;
}

// An order with no locator controls and no step flags, used for the three code orders.
ui::BrowseOrder codeOrder(const char* tab, const char* key, const char* field)
{
    return {tab, key, field, false, true, 0, {}};
}

// onEvent and the USE bindings keep references to l, so l must outlive every use of the returned
// declaration.
ui::BrowseDeclaration declaration(Locators& l)
{
    ui::BrowseDeclaration b;
    b.procedureName = "BrowseAssets";
    b.title = "Browse Assets";
    b.width = 470;
    b.rows = 14;
    b.listTop = 38;
    b.secured = ui::securedAs(b.procedureName);
    b.primary = &model::AssetMaster;
    b.otherFiles = {&model::CostCentre, &model::Department, &model::Group};
    // Only rows with a blank indicator and a quantity above zero are listed. This leaves out
    // records the form's removal marks "D" and history copies marked "T".
    b.filter = [] { return std::string(ASS().INDICATOR()) == " " && Decimal(0) < Decimal(ASS().QTY()); };
    // Each cell is a field of the row; the icon column takes its number
    // as one more.
    b.columns = {{"", "ASS:INDICATOR", "@s1", 12},       {"", "ASS:SAL_IND", "@s1", 0},
                 {"", "ASS:ASSETNO", "@s8", 40},         {"", "ASS:SUBCODE", "@s5", 24},
                 {"", "ASS:DESC", "@s35", 120},          {"", "ASS:QTY", "@n7", 30},
                 {"", "ASS:GROUP", "@s25", 100},         {"", "ASS:COSTCNTRNO", "@s25", 100},
                 {"", "ASS:DEPTNO", "@s25", 100},        {"", "ASS:LOCATION", "@s20", 80},
                 {"", "ASS:TAX_TYPE", "@n3", 0}};
    // The icon column comes first. The bracketed group puts the asset code and sub-code under one
    // header. The widths follow the column table above.
    b.listFormat = "12L(2)I@s1@"
                   "[40L(2)@s8@24L(2)@s5@](64)~Asset Code~"
                   "120L(2)~Description~@s35@30R(2)~Qty~@n7@100L(2)~Group~@s25@100L(2)~Cost Centre~@s25@"
                   "100L(2)~Department~@s25@80L(2)~Location~@s20@0L(2)@n3@";
    b.rowTexts = rowTexts;
    // The locators of the first two orders.
    const auto locator = [](ControlSpec shown) {
        // Each locator is a prompt followed by the order's own control.
        return std::vector<ControlSpec>{PROMPT("Locator:").at(10, 24, 36, 10), std::move(shown)};
    };
    // The first order's entry is bound to l.code and the second order's string to l.shown.
    b.orders = {{"Order by Asset Code", "ASS:ASS_NO", "ASS:ASSETS", false, true,
                 ui::StepFlags::Letters | ui::StepFlags::LowerCase,
                 locator(ENTRY("@s8").at(48, 22, 50, 12).name("?ASS:ASSETNO").use(USE(l.code)))},
                {"Order by Description", "ASS:ASS_NAME", "ASS:DESC", false, true, ui::StepFlags::Letters,
                 locator(STRING("@s35").at(48, 24, 160, 10).name("?Loc:Locator").use(USE(l.shown)))},
                codeOrder("Order by Cost Centre", "ASS:CC_NO", "ASS:COSTCNTRNO"),
                codeOrder("Order by Group", "ASS:GRP_NO", "ASS:GROUP"),
                codeOrder("Order by Dept", "ASS:DEP_NO", "ASS:DEPTNO")};
    b.form = &UpdateAssetMaster;
    b.tips = {{1, "LIST", "?Browse:1"}, {2, "BUTTON", "?Select:2"}, {3, "BUTTON", "?Insert:3"},
              {4, "BUTTON", "?Change:3"}, {5, "BUTTON", "?Delete:3"}, {6, "SHEET", "?CurrentTab"},
              {7, "ENTRY", "?ASS:ASSETNO"}, {8, "BUTTON", "?Close"}};
    b.popupEditItems = false;
    b.onEvent = [&l](ui::BrowseFrame& f) { return browseEvent(f, l); };
    return b;
}

}  // namespace

// Built once, against a static Locators that no run types into, so its bindings stay valid for as
// long as the declaration exists.
const ui::BrowseDeclaration& assetBrowse()
{
    static Locators unused;
    static const ui::BrowseDeclaration d = declaration(unused);
    return d;
}

void BrowseAssets()
{
    // Each run gets fresh locators that live until runBrowse returns, so a browse always opens
    // with empty locator text.
    Locators locators;
    const ui::BrowseDeclaration d = declaration(locators);
    ui::runBrowse(d);
}

}  // namespace reg
