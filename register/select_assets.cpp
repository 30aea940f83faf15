// The asset multi-select list (see select_assets.h).
#include "register/select_assets.h"

#include "engine/transfer.h"
#include "model/asset_master.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/popup.h"
#include "platform/windows/window.h"
#include "register/assets_lookup.h"
#include "register/typed_locator.h"
#include "ui/secured_windows.h"
#include "ui/browse_frame.h"


namespace reg {

using namespace platform;

namespace {

// Registered as icon 1 of the list when the list opens.
constexpr const char* TickIcon = "~smalltik.ico";

// One run's locator texts: two lists may be open at once on two threads.
struct Locators {
    std::string code;          // ?ASS:ASSETNO
    std::string description;   // ?ASS:DESC
    TypedLocator typed;        // built by keys on the list
};

// A click on a row: the stored mark of the asset flips.
void toggle(ui::BrowseFrame& f)
{
    ui::PageLoader& page = f.page();
    page.selectionSync();
    if (page.getHighlighted()) {
        KeyedFile& assets = model::AssetMaster();
        auto ass = model::ASS();
        const long long type = ass.TAX_TYPE();
        ass.TAX_TYPE() = engine::isTransferMarked(type) ? type - engine::TransferMarkValue
                                                        : type + engine::TransferMarkValue;
        assets.PUT();
        if (ERRORCODE() != 0)
            MESSAGE("Put Asset " + std::to_string(ERRORCODE()) + " " + ERROR(), "", Icon::None, Button::OK);
    }
    page.refresh(ui::PageLoader::OnQueue);
    f.window().DISPLAY();
}

// Close: every mark of the register goes.
void clearMarks()
{
    KeyedFile& assets = model::AssetMaster();
    std::vector<std::string> marked;
    assets.SET();
    // Positions are gathered in one pass and rewritten in a second, so the NEXT scan has no PUTs
    // between its reads; only active records with a nonzero quantity are gathered.
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
        auto ass = model::ASS();
        if (ass.INDICATOR().str() == " " && !Decimal(ass.QTY()).isZero() && engine::isTransferMarked(ass.TAX_TYPE()))
            marked.push_back(assets.POSITION());
    }
    for (const std::string& at : marked) {
        assets.GET(at);
        if (ERRORCODE() == 0) {
            auto ass = model::ASS();
            // A record that is no longer marked when re-read is skipped.
            if (!engine::isTransferMarked(ass.TAX_TYPE())) continue;
            ass.TAX_TYPE() = static_cast<long long>(ass.TAX_TYPE()) - engine::TransferMarkValue;
            assets.PUT();
        }
        // Reports a failed GET or PUT and goes on with the next position.
        if (ERRORCODE() != 0) MESSAGE(std::to_string(ERRORCODE()) + " " + ERROR(), "", Icon::None, Button::OK);
    }
}

// Answers true when the event is handled here, and false to let the browse frame handle it.
bool onEvent(ui::BrowseFrame& f, Locators& l)
{
    Window& w = f.window();
    const int list = w.FEQ("?Browse:1");
    // Ticking rows, and clearing marks on Close, both need the browse's Select right.
    const bool mayTick = (f.rights() & ui::BrowseRight::Select) != 0;
    const int event = EVENT(), field = FIELD();
    if (event == Event::OpenWindow) {
        w.setProp(list, Prop::IconList, TickIcon, 1);
        TypedLocator::alertKeys(w, list, 40);
        return false;
    }
    // Changing the tab starts the typed locator text afresh.
    if (field == w.FEQ("?CurrentTab") &&
        (event == Event::TabChanging || event == Event::NewSelection || event == Event::Accepted)) {
        l.typed.clear();
        return false;
    }
    if (field == list && event == Event::NewSelection) {
        // Only a click ticks: the list's own selections after a reload
        // come with no key of their own.
        const int key = w.eventKeyCode();
        // A right click only offers What's This? and clears the key code; it never ticks.
        if (key == Key::MouseRight) {
            if (POPUP("-|&What's This?") == 1) f.showListTip();
            SETKEYCODE(0);
            return true;
        }
        if (key == Key::MouseLeft && mayTick) {
            toggle(f);
            return true;
        }
        return false;
    }
    if (field == list && event == Event::AlertKey) {
        // A double click posts Select only when the list was opened with request 4; otherwise it
        // is swallowed.
        if (KEYCODE() == Key::MouseLeft2) {
            if (f.request() == 4) w.POST(Event::Accepted, w.FEQ("?Select"));
            return true;
        }
        // Keys the typed locator does not take go on to the frame; the others locate on the text
        // typed so far.
        if (!l.typed.key(KEYCODE(), KEYCHAR())) return false;
        locateOn(f, l.typed.text());
        return true;
    }
    // A locator entry updates its text, then locates with the text of the order it belongs to.
    if (event == Event::Accepted && (field == w.FEQ("?ASS:ASSETNO") || field == w.FEQ("?ASS:DESC"))) {
        w.UPDATE(field);
        locateOn(f, field == w.FEQ("?ASS:DESC") ? l.description : l.code);
        return true;
    }
    if (event == Event::Accepted && field == w.FEQ("?Close")) {
        if (mayTick) clearMarks();
        f.page().getHighlighted();
        w.POST(Event::CloseWindow);
        return true;
    }
    return false;
}

}  // namespace

void SelectAssets()
{
    // Each run gets its own locator texts, which the event lambda reaches by reference.
    Locators locators;
    ui::BrowseDeclaration b;
    b.procedureName = "SelectAssets";
    b.title = "Select Asset/s ...";
    b.mdi = true;
    b.width = 240;
    b.listTop = 38;
    b.secured = ui::securedAs(b.procedureName);
    b.primary = &model::AssetMaster;
    b.filter = listedByFilters;
    // Tick (with its icon), code, sub-code, description, the hidden mark.
    b.columns = {{"", "ASS:TAX_TYPE", "@n-6", 10},         {"", "ASS:TAX_TYPE", "@n-6", 0},
                 {"Asset Code", "ASS:ASSETNO", "@s8", 41}, {"", "ASS:SUBCODE", "@s5", 20},
                 {"Description", "ASS:DESC", "@s35", 85},  {"", "ASS:TAX_TYPE", "@n1", 0}};
    b.listFormat = "10CI@n-6@41L(2)~Asset Code~@s8@20L(2)@s5@85L(2)~Description~@s35@0C@n1@";
    b.rowTexts = [](std::vector<std::string>& shown) {
        const std::string mark = engine::isTransferMarked(model::ASS().TAX_TYPE()) ? "1" : "0";
        shown[0] = shown[1] = shown[5] = mark;
    };
    const auto locatorRow = [](const char* name, const char* picture, int width, std::string& text) {
        return std::vector<ControlSpec>{PROMPT("Locator:").at(10, 24, 34, 10),
                                        ENTRY(picture).at(46, 22, width, 12).name(name).use(USE(text))};
    };
    // Each order brings its own locator row, bound to its own text in locators.
    b.orders = {{"Order by Asset Code", "ASS:ASS_NO", "ASS:ASSETS", false, true, ui::StepFlags::Letters,
                 locatorRow("?ASS:ASSETNO", "@s8", 50, locators.code)},
                {"Order by Description", "ASS:ASS_NAME", "ASS:DESC", false, true, ui::StepFlags::Letters,
                 locatorRow("?ASS:DESC", "@s35", 150, locators.description)}};
    b.insertButton = b.changeButton = b.deleteButton = false;
    b.tips = {{1, "LIST", "?Browse:1"}, {2, "SHEET", "?CurrentTab"}, {3, "BUTTON", "?Select"},
              {4, "BUTTON", "?Close"}};
    b.onEvent = [&locators](ui::BrowseFrame& f) { return onEvent(f, locators); };
    ui::runBrowse(b);
}

// Scans in asset-code order every record that passes the list's filters and counts the marked
// ones, keeping the first and last code met. The caller's buffer is restored afterwards. With none
// marked, count stays 0 and first and last keep their defaults.
MarkedRange markedRange()
{
    MarkedRange range;
    KeyedFile& assets = model::AssetMaster();
    const FileBuffer kept = assets.buffer();
    assets.CLEAR();
    const KeyId byCode = assets.KEY("ASS:ASS_NO");
    assets.SET(byCode);
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
        if (!listedByFilters() || !engine::isTransferMarked(model::ASS().TAX_TYPE())) continue;
        const std::string code = model::ASS().ASSET_NUM().str();
        // The post-increment sets first only on the first match, while last follows every match.
        // With codes A1, B2 and C3 marked, first is A1, last is C3 and count is 3.
        if (range.count++ == 0) range.first = code;
        range.last = code;
    }
    assets.buffer() = kept;
    return range;
}

}  // namespace reg
