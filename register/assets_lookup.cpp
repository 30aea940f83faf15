// The asset picker (see assets_lookup.h).
#include "register/assets_lookup.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/values/text.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/window.h"
#include "register/typed_locator.h"
#include "ui/browse_frame.h"

#include <string>

namespace reg {

using namespace platform;

namespace {

// One run's locator texts: two pickers may be open at once on two threads.
struct Locators {
    std::string code;          // ?ASS:ASSETNO
    std::string description;   // ?ASS:DESC
    TypedLocator typed;        // built by keys on the list
};

// True for the asset in the AssetMaster buffer when its indicator clips to empty and its quantity
// is above 0, so a quantity of exactly 0 is left out.
bool active()
{
    auto ass = model::ASS();
    if (!CLIP(ass.INDICATOR().str()).empty()) return false;
    const Decimal quantity = ass.QTY();
    return quantity > Decimal(0);
}

}  // namespace

// A filter global of 0 lets every value through, and otherwise it must match. With Glo_From_DepNo
// 3 and Glo_From_CcNo 0, an active asset of department 5 is dropped and one of department 3 is
// kept, whatever its cost centre.
bool listedByFilters()
{
    if (!active()) return false;
    auto ass = model::ASS();
    const long long department = ass.DEPTNO(), costCentre = ass.COSTCNTRNO();
    if (model::Glo_From_DepNo != 0 && department != model::Glo_From_DepNo) return false;
    if (model::Glo_From_CcNo != 0 && costCentre != model::Glo_From_CcNo) return false;
    return true;
}

namespace {

// Called by the browse frame for each event. It returns true only after a locate from typed keys
// or after a locator entry was accepted, and false otherwise.
bool onEvent(ui::BrowseFrame& f, Locators& locators)
{
    Window& w = f.window();
    const int event = w.EVENT(), field = w.FIELD();
    const int list = w.FEQ("?Browse:1");
    if (event == Event::OpenWindow) {
        // Every key with a character reaches the locator, besides the
        // frame's letters and digits.
        TypedLocator::alertKeys(w, list, 40);
        return false;
    }
    if (field == w.FEQ("?CurrentTab") &&
        (event == Event::TabChanging || event == Event::NewSelection || event == Event::Accepted)) {
        // The typed text belongs to the order being left, so a tab change starts it afresh.
        locators.typed.clear();
        return false;
    }
    if (event == Event::AlertKey && field == list) {
        // A key the typed locator does not take is left to the frame. One it takes moves the list
        // to the first asset at or after the text built so far.
        if (!locators.typed.key(KEYCODE(), KEYCHAR())) return false;
        locateOn(f, locators.typed.text());
        return true;
    }
    if (event == Event::Accepted && (field == w.FEQ("?ASS:ASSETNO") || field == w.FEQ("?ASS:DESC"))) {
        // UPDATE copies the entry's screen value into its bound string in locators, so the locate
        // uses what was just typed. The accepted entry picks which string is used, and a blank one
        // moves nothing.
        w.UPDATE(field);
        const std::string& text = field == w.FEQ("?ASS:DESC") ? locators.description : locators.code;
        if (!CLIP(text).empty()) locateOn(f, text);
        return true;
    }
    // Closing any way but Select leaves the highlighted asset in the buffer.
    if (event == Event::CloseWindow) f.page().getHighlighted();
    return false;
}

// The locator entries and the event handler are bound to locators by reference, so locators must
// outlive every use of the returned declaration.
ui::BrowseDeclaration declaration(const char* procedureName, bool (*filter)(), Locators& locators)
{
    ui::BrowseDeclaration b;
    b.procedureName = procedureName;
    b.title = "Select ..";
    b.mdi = true;
    b.width = 266;
    b.rows = 12;
    b.listTop = 38;
    b.primary = &model::AssetMaster;
    b.otherFiles = {&model::CostCentre, &model::Department, &model::Group};
    b.filter = filter;
    b.columns = {{"Asset Code", "ASS:ASSETNO", "@s8", 44},
                 {"", "ASS:SUBCODE", "@s5", 28},
                 {"Description", "ASS:DESC", "@s35", 150}};
    // Each order gets its own prompt and entry, bound to the string that onEvent reads when that
    // entry is accepted.
    const auto locatorRow = [](const char* name, const char* picture, int width, std::string& text) {
        return std::vector<ControlSpec>{PROMPT("Locator:").at(10, 24, 34, 10),
                                        ENTRY(picture).at(46, 22, width, 12).name(name).use(USE(text))};
    };
    b.orders = {{"Order by Asset Code", "ASS:ASS_NO", "ASS:ASSETS", false, true,
                 ui::StepFlags::Letters | ui::StepFlags::LowerCase,
                 locatorRow("?ASS:ASSETNO", "@s8", 50, locators.code)},
                {"Order by Description", "ASS:ASS_NAME", "ASS:DESC", false, true, ui::StepFlags::Letters,
                 locatorRow("?ASS:DESC", "@s35", 150, locators.description)}};
    b.selectButton = true;
    b.onEvent = [&locators](ui::BrowseFrame& f) { return onEvent(f, locators); };
    b.tips = {{1, "LIST", "?Browse:1"},    {2, "BUTTON", "?Select:2"}, {3, "SHEET", "?CurrentTab"},
              {4, "ENTRY", "?ASS:ASSETNO"}, {5, "ENTRY", "?ASS:DESC"},  {6, "BUTTON", "?Close"}};
    return b;
}

void runPicker(const char* procedureName, bool (*filter)())
{
    // A fresh Locators on this call's stack gives each open picker its own locator texts, and it
    // lives exactly as long as runBrowse.
    Locators locators;
    const ui::BrowseDeclaration d = declaration(procedureName, filter, locators);
    ui::runBrowse(d);
}

}  // namespace

void AssetsLookup() { runPicker("AssetsLookup", &listedByFilters); }

void SelectOverideAsset() { runPicker("SelectOverideAsset", &active); }

}  // namespace reg
