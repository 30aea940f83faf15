// The asset browse and form reached from Main's menu, headless: adding an
// asset with its group's defaults, changing it, giving it a new code that
// its copies, schedules and movements follow, removing it, and the
// browse's locators, tabs and refusals.
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include "data/file_use.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_input.h"
#include "register/asset_form.h"
#include "security/security_files.h"
#include "tests/support/main_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace platform;
namespace fs = std::filesystem;

namespace {

Decimal D(const char* text) { return *Decimal::parse(text); }

struct AssetWindows : testsupport::MainProgram {
    AssetWindows() : MainProgram("tarvel-assets") {}

    void SetUp() override
    {
        MainProgram::SetUp();
        model::Cur_Date = DATE(12, 15, 2023);   // period 6 of the year to 30 June 2024
        startWithScratchRegister();
    }

    // Runs code on a thread of its own with the named files open.
    void onThread(std::function<void()> code)
    {
        runtime.START([code] {
            std::vector<data::FileUse> uses;
            for (auto f : {&model::AssetMaster, &model::Control, &model::Group, &model::CostCentre,
                           &model::Department, &model::Sales, &model::Transfer, &model::TaxOverides,
                           &model::Variation, &model::TaxVariation})
                uses.emplace_back(f());
            code();
        });
        user.run();
    }

    void seedTables(bool withControl = true)
    {
        onThread([withControl] {
            if (withControl) {
                model::Control().CLEAR();
                model::CNT().YEAR_END() = DATE(6, 30, 2024);
                model::CNT().DEPR_IND() = "N";
                model::CNT().TAX_IND() = "N";
                model::CNT().REF_NAME() = "Tag No";
                model::CNT().EDIT_CCDEP() = "N";
                model::CNT().RVAL_BDP() = D("1.00");
                model::Control().ADD();
            }
            const auto group = [](int code, const char* name, int book, const char* rate, int tax, const char* taxRate) {
                model::Group().CLEAR();
                auto g = model::GRP();
                g.GRP_CODE() = code;
                g.GRP_DESC() = name;
                g.D_TYPE() = book;
                g.D_RATE() = D(rate);
                g.T_TYPE() = tax;
                g.T_RATE() = D(taxRate);
                g.INIT_RATE() = D("10");
                g.INVST_RATE() = D("5");
                g.INS_INDEX() = D("3");
                g.REP_INDEX() = D("4");
                model::Group().ADD();
            };
            group(1, "Vehicles", 2, "20", 1, "25");
            group(2, "Plant", 1, "10", 2, "30");
            model::CostCentre().CLEAR();
            model::COS().CC_CODE() = 7;
            model::COS().CC_DESC() = "Head office";
            model::CostCentre().ADD();
            model::Department().CLEAR();
            model::DEP().DP_CODE() = 9;
            model::DEP().DP_DESC() = "Sales";
            model::Department().ADD();
        });
    }

    // Adds a record to the asset file directly.
    void addAsset(const char* number, const char* indicator, const char* description, const char* sold = " ")
    {
        onThread([=] {
            model::AssetMaster().CLEAR();
            auto a = model::ASS();
            a.ASSETNO() = number;
            a.INDICATOR() = indicator;
            a.DESC() = description;
            a.SAL_IND() = sold;
            a.QTY() = 1;
            a.GROUP() = 1;
            a.COSTCNTRNO() = 7;
            a.DEPTNO() = 9;
            a.DEP_TYPE() = 1;
            a.DEP_RATE() = D("10");
            a.TAX_TYPE() = 1;
            a.TAX_RATE() = D("10");
            a.COST_PRICE() = D("1000");
            a.TAX_COST() = D("1000");
            a.BUYDATE() = DATE(7, 1, 2023);
            model::AssetMaster().ADD();
        });
    }

    // The stored record of a code and indicator; empty when none.
    model::AssetMasterRecord stored(const char* number, const char* indicator = " ", bool* found = nullptr)
    {
        model::AssetMasterRecord out;
        bool held = false;
        onThread([&] {
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = number;
            model::ASS().INDICATOR() = indicator;
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            held = ERRORCODE() == 0;
            if (held) model::loadRecord(model::AssetMaster(), out);
        });
        if (found) *found = held;
        return out;
    }
    bool held(const char* number, const char* indicator = " ")
    {
        bool found = false;
        stored(number, indicator, &found);
        return found;
    }

    DriverWindow browse()
    {
        if (!user.hasWindow("Browse Assets")) frame().menu("?BrowseAssets");
        return user.window("Browse Assets");
    }
    void locators(DriverWindow b);
    void expectMessage(const std::string& text)
    {
        ASSERT_TRUE(user.messageWaiting()) << text;
        EXPECT_EQ(user.message().text, text);
        user.answer(user.message().buttonValues().front());
    }
};

TEST_F(AssetWindows, AddWithTheGroupsDefaultsThenChangeWithoutThem)
{
    seedTables();
    addAsset("A100", "D", "Old van");   // a removed asset's code may be used again
    DriverWindow b = browse();
    EXPECT_TRUE(b.rows("?Browse:1").empty());
    b.press("?Insert");
    ASSERT_TRUE(user.hasWindow("Adding an Asset"));
    DriverWindow form = user.window("Adding an Asset");
    EXPECT_EQ(form.read("?ASS:QTY"), "1");
    EXPECT_EQ(form.read("?ASS:REFERENCE:Prompt"), "Tag No :");

    // OK without a description, then without a group: refused in that order.
    form.type("?ASS:ASSETNO", "A100");
    form.press("?OK");
    expectMessage("Description field may not be empty");
    form.type("?ASS:DESC", "Delivery van");
    form.press("?OK");
    EXPECT_FALSE(user.messageWaiting());
    ASSERT_TRUE(user.hasWindow("Adding an Asset"));

    form.pickRow("?Loc:GrpDesc", 2);   // Vehicles, in name order
    EXPECT_EQ(form.read("?Loc:DeprDesc"), "Reducing balance");
    EXPECT_EQ(form.read("?Loc:TaxDesc"), "Straight Line");
    EXPECT_EQ(form.read("?Loc:BookRate:Prompt"), " Rate :");
    EXPECT_EQ(form.read("?Loc:BookRate"), "20 %");
    form.pickRow("?Loc:CCDesc", 1);
    form.pickRow("?Loc:DeptDesc", 1);
    form.type("?ASS:QTY", "0");
    form.press("?OK");
    EXPECT_GT(user.beeps(), 0);
    form.type("?ASS:QTY", "2");
    form.pickTab("?CurrentTab", 2);
    form.type("?ASS:COST_PRICE", "1200");
    EXPECT_EQ(form.read("?ASS:TAX_COST"), "1,200.00");
    form.press("?OK");
    ASSERT_FALSE(user.hasWindow("Adding an Asset"));

    model::AssetMasterRecord a = stored("A100");
    EXPECT_EQ(int(a.GROUP()), 1);
    EXPECT_EQ(int(a.COSTCNTRNO()), 7);
    EXPECT_EQ(int(a.DEPTNO()), 9);
    EXPECT_EQ(int(a.DEP_TYPE()), 2);
    EXPECT_EQ(Decimal(a.DEP_RATE()), D("20"));
    EXPECT_EQ(Decimal(a.INITRATE()), D("10"));
    EXPECT_EQ(Decimal(a.REPINDEX()), D("4"));
    EXPECT_EQ(Decimal(a.TAX_COST()), D("1200"));
    EXPECT_EQ(Decimal(a.RES_VALUE()), D("1.00"));
    // No method form was used: the start dates are the purchase date and
    // the year is charged from December on, not as a full year.
    EXPECT_EQ(long(a.DEPBEGDT()), long(DATE(12, 15, 2023)));
    EXPECT_EQ(Decimal(a.DEPREC(5)), Decimal(0));
    const Decimal firstFigure = a.DEPREC(6);
    EXPECT_GT(firstFigure, Decimal(0));
    ASSERT_EQ(b.rows("?Browse:1").size(), 1u);
    EXPECT_EQ(b.rows("?Browse:1")[0], "|A100||Delivery van|2|Vehicles|Head office|Sales||1");

    // A change: another group copies nothing; the cost centre stays locked.
    b.pickRow("?Browse:1", 1);
    b.press("?Change");
    ASSERT_TRUE(user.hasWindow("Changing an Asset"));
    DriverWindow change = user.window("Changing an Asset");
    EXPECT_FALSE(change.enabled("?Loc:CCDesc"));
    EXPECT_EQ(change.read("?Loc:GrpDesc"), "Vehicles");
    change.pickRow("?Loc:GrpDesc", 1);   // Plant
    EXPECT_EQ(change.read("?Loc:DeprDesc"), "Reducing balance");
    change.pickTab("?CurrentTab", 2);
    change.type("?ASS:COST_PRICE", "2400");
    change.press("?OK");
    ASSERT_FALSE(user.hasWindow("Changing an Asset"));
    a = stored("A100");
    EXPECT_EQ(int(a.GROUP()), 2);
    EXPECT_EQ(int(a.DEP_TYPE()), 2);
    EXPECT_EQ(Decimal(a.INITRATE()), D("10"));
    // Saved with the figures of the new cost (OK recalculates).
    EXPECT_LT(Decimal(a.DEPREC(6)), firstFigure * Decimal(2) + D("0.05"));
    EXPECT_GT(Decimal(a.DEPREC(6)), firstFigure * Decimal(2) - D("0.05"));
    EXPECT_EQ(b.rows("?Browse:1")[0], "|A100||Delivery van|2|Plant|Head office|Sales||1");
    b.press("?Close");
}

// The keys that move between the form's pages, through the driver as the
// Qt program takes them: a tab's letter and Ctrl+Tab put the keyboard on
// the page's first control; Quantity left with Tab opens the next page;
// Return on the tab strip presses OK.
TEST_F(AssetWindows, PagesAreReachedByTheKeyboard)
{
    seedTables();
    DriverWindow b = browse();
    b.press("?Insert");
    ASSERT_TRUE(user.hasWindow("Adding an Asset"));
    DriverWindow form = user.window("Adding an Asset");
    Window& w = form.window();
    const int sheet = form.feq("?CurrentTab");
    form.key(Key::Alt + Key::LetterA + ('B' - 'A'));
    EXPECT_EQ(w.CHOICE(sheet), 2);
    EXPECT_EQ(w.FOCUS(), form.feq("?ASS:COST_PRICE"));
    form.key(Key::Ctrl + Key::Tab);
    EXPECT_EQ(w.CHOICE(sheet), 3);
    EXPECT_EQ(w.FOCUS(), form.feq("?ASS:TAX_COST"));
    form.key(Key::Ctrl + Key::Shift + Key::Tab);
    form.key(Key::Ctrl + Key::PgUp);
    EXPECT_EQ(w.CHOICE(sheet), 1);
    EXPECT_EQ(w.FOCUS(), form.feq("?ASS:ASSETNO"));

    form.focus("?ASS:QTY");
    WindowInput(w).text(form.feq("?ASS:QTY"), "2");
    form.key(Key::Tab);
    EXPECT_EQ(w.CHOICE(sheet), 2) << "Quantity left with Tab";
    EXPECT_EQ(w.FOCUS(), form.feq("?ASS:COST_PRICE"));

    // Cancel, then Tab round to the strip: Return there is OK's (refused
    // for the empty description), never Cancel's.
    form.focus("?Cancel");
    form.key(Key::Tab);
    ASSERT_EQ(w.FOCUS(), sheet);
    form.key(Key::Enter);
    expectMessage("Description field may not be empty");
    EXPECT_TRUE(user.hasWindow("Adding an Asset"));
    form.press("?Cancel");
}

TEST_F(AssetWindows, ANewCodeCarriesCopiesSchedulesAndMovements)
{
    seedTables();
    addAsset("A1", " ", "Lathe");
    addAsset("A1", "D", "Lathe (removed)");
    addAsset("A1", "T", "Lathe (history)");
    addAsset("H1", "T", "History only");
    onThread([] {
        model::Sales().CLEAR();
        model::SAL().ASSETNO() = "A1";
        model::Sales().ADD();
        model::Transfer().CLEAR();
        model::TRN().ASSETNO() = "A1";
        model::Transfer().ADD();
        model::TaxOverides().CLEAR();
        model::OVR().ASSETNO() = "A1";
        model::OVR().INDICATOR() = " ";
        model::TaxOverides().ADD();
        model::Variation().CLEAR();
        model::VAR().ASSETNO() = "A1";
        model::Variation().ADD();
        model::TaxVariation().CLEAR();
        model::TXV().ASSETNO() = "A1";
        model::TaxVariation().ADD();
    });
    DriverWindow b = browse();
    ASSERT_EQ(b.rows("?Browse:1").size(), 1u);

    // A code held by a history copy is refused.
    b.press("?Change");
    DriverWindow form = user.window("Changing an Asset");
    form.type("?ASS:ASSETNO", "H1");
    form.press("?OK");
    expectMessage(reg::AssetCodeTaken);
    ASSERT_TRUE(user.hasWindow("Changing an Asset"));
    // A code held by an active asset puts the old code back.
    addAsset("Z9", " ", "Other");
    form.type("?ASS:ASSETNO", "Z9");
    form.press("?OK");
    expectMessage(reg::AssetExists);
    EXPECT_EQ(form.read("?ASS:ASSETNO"), "A1");

    form.type("?ASS:ASSETNO", "B2");
    form.press("?OK");
    ASSERT_FALSE(user.hasWindow("Changing an Asset"));
    for (const char* indicator : {" ", "D", "T"}) {
        EXPECT_FALSE(held("A1", indicator)) << indicator;
        EXPECT_TRUE(held("B2", indicator)) << indicator;
    }
    std::vector<std::string> codes;
    onThread([&] {
        for (KeyedFile* f : {&model::Sales(), &model::Transfer(), &model::TaxOverides(), &model::Variation(),
                             &model::TaxVariation()}) {
            f->SET();
            f->NEXT();
            codes.push_back(ERRORCODE() ? "none" : CLIP(f->record().substr(0, 8)));
        }
    });
    EXPECT_EQ(codes, (std::vector<std::string>{"B2", "B2", "B2", "B2", "B2"}));
}

TEST_F(AssetWindows, MethodFormsRecalculateOrPutEverythingBack)
{
    seedTables();
    addAsset("M1", " ", "Mixer");   // straight line at 10 %, book and tax
    DriverWindow b = browse();
    b.press("?Change");
    DriverWindow form = user.window("Changing an Asset");
    EXPECT_EQ(form.read("?Loc:DeprDesc"), "Straight line");
    EXPECT_EQ(form.read("?Loc:BookRate"), "10 %");
    const std::string monthly = form.read("?Loc:BookMonthly");
    EXPECT_NE(monthly, "0.00");

    // The book form completed with a new rate: the label and figures follow.
    form.pickTab("?CurrentTab", 2);
    form.press("?BVDeprButton");
    ASSERT_TRUE(user.hasWindow("Straight line - (Book Value)"));
    DriverWindow method = user.window("Straight line - (Book Value)");
    method.type("?ASS:DEP_RATE", "20");
    method.press("?OkButton");
    ASSERT_FALSE(user.hasWindow("Straight line - (Book Value)"));
    EXPECT_EQ(form.read("?Loc:BookRate"), "20 %");
    const std::string doubled = form.read("?Loc:BookMonthly");
    EXPECT_NE(doubled, monthly);

    // Another method whose form is cancelled: the method the asset had when
    // the button was first pressed, and the fields the form changed, come back.
    form.pickTab("?CurrentTab", 2);
    form.pickRow("?Loc:DeprDesc", 2);   // Reducing balance
    form.press("?BVDeprButton");
    DriverWindow reducing = user.window("Reducing balance - (Book Value)");
    reducing.type("?ASS:DEP_RATE", "35");
    reducing.press("?CancelButton");
    EXPECT_EQ(form.read("?Loc:DeprDesc"), "Straight line");
    EXPECT_EQ(form.read("?Loc:BookMonthly"), doubled);
    // Choosing a tax method opens its form at once; cancelled, it goes back too.
    form.pickTab("?CurrentTab", 3);
    form.pickRow("?Loc:TaxDesc", 2);   // Reducing balance
    ASSERT_TRUE(user.hasWindow("Reducing Balance - (Tax Value)"));
    user.window("Reducing Balance - (Tax Value)").press("?CancelButton");
    // The list has the focus again: leaving it for OK accepts it, which
    // opens the tax form once more before the OK goes on.
    form.press("?OK");
    ASSERT_TRUE(user.hasWindow("Reducing Balance - (Tax Value)"));
    user.window("Reducing Balance - (Tax Value)").press("?CancelButton");
    std::string open;
    for (const std::string& t : user.titles()) open += "[" + t + "]";
    if (user.messageWaiting()) open += " message: " + user.message().text;
    ASSERT_FALSE(user.hasWindow("Changing an Asset")) << open;
    const model::AssetMasterRecord a = stored("M1");
    EXPECT_EQ(int(a.DEP_TYPE()), 1);
    EXPECT_EQ(Decimal(a.DEP_RATE()), D("20"));
    EXPECT_EQ(int(a.TAX_TYPE()), 2);   // the tax method chosen before its button was first pressed
}

// "Depreciation Information" of the tax values pressed while the keyboard is
// on the tax method list: leaving the list opens the tax method form, and
// so does the press; the form opens once, whether the press lands with the
// keyboard's move (press) or after the program has heard of it (click, as
// the Qt display delivers a click). Left by Tab, the list opens it at once,
// once.
TEST_F(AssetWindows, TheTaxMethodFormOpensOnceFromItsListByAClickOrTab)
{
    seedTables();
    addAsset("M1", " ", "Mixer");   // straight line at 10 %, book and tax
    const char* method = "Straight line - (Tax Value)";
    DriverWindow b = browse();
    b.press("?Change");
    DriverWindow form = user.window("Changing an Asset");
    form.pickTab("?CurrentTab", 3);
    // The form that came is answered; true when none came after it.
    const auto openedOnce = [&] {
        if (!user.hasWindow(method)) return false;
        user.window(method).press("?OkButton");
        user.run();
        return !user.hasWindow(method) && !user.messageWaiting();
    };
    for (const char* how : {"press", "click", "Tab"}) {
        SCOPED_TRACE(how);
        form.focus("?Loc:TaxDesc");
        if (std::string(how) == "press") form.press("?TVDeprButton");
        else if (std::string(how) == "click") form.click("?TVDeprButton");
        else form.key(Key::Tab);
        EXPECT_TRUE(openedOnce()) << ::testing::PrintToString(user.titles());
        ASSERT_TRUE(user.hasWindow("Changing an Asset"));
    }
    form.press("?Cancel");
    user.run();
}

TEST_F(AssetWindows, ARenameThatFailsMidwayChangesNothing)
{
    seedTables();
    addAsset("A1", " ", "Lathe");
    addAsset("A1", "D", "Lathe (removed)");
    onThread([] {
        model::Sales().CLEAR();
        model::SAL().ASSETNO() = "A1";
        model::Sales().ADD();
        // A schedule left under the new code: the schedule's rename fails.
        for (const char* code : {"A1", "B2"}) {
            model::Variation().CLEAR();
            model::VAR().ASSETNO() = code;
            model::Variation().ADD();
        }
    });
    DriverWindow b = browse();
    b.press("?Change");
    DriverWindow form = user.window("Changing an Asset");
    form.type("?ASS:ASSETNO", "B2");
    form.press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_NE(user.message().text.find("Variation"), std::string::npos) << user.message().text;
    user.answer(user.message().buttonValues().front());
    // Tried again, the rename fails the same way (never taken for another
    // station's change); then the form is left as it is and cancelled.
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Record Update Error");
    user.answer(Button::Yes);
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_NE(user.message().text.find("Variation"), std::string::npos) << user.message().text;
    user.answer(user.message().buttonValues().front());
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Record Update Error");
    user.answer(Button::Cancel);
    EXPECT_FALSE(user.messageWaiting());
    form.press("?Cancel");
    for (const char* indicator : {" ", "D"}) {
        EXPECT_TRUE(held("A1", indicator)) << indicator;
        EXPECT_FALSE(held("B2", indicator)) << indicator;
    }
    std::string sale;
    onThread([&] {
        model::Sales().SET();
        model::Sales().NEXT();
        sale = CLIP(model::Sales().record().substr(0, 8));
    });
    EXPECT_EQ(sale, "A1");
}

TEST_F(AssetWindows, PartlySoldAssetsAndRemovals)
{
    seedTables();
    addAsset("P1", " ", "Part sold", "P");
    addAsset("R1", " ", "To remove");
    addAsset("T1", " ", "Transferred");
    addAsset("T1", "T", "Transferred (history)");
    addAsset("W1", " ", "Watched");
    DriverWindow b = browse();
    ASSERT_EQ(b.rows("?Browse:1").size(), 4u);

    // A partly sold asset: the message, numeric fields locked, notes saved.
    b.pickRow("?Browse:1", 1);
    b.press("?Change");
    expectMessage(reg::PartlySold);
    DriverWindow form = user.window("Changing an Asset");
    EXPECT_FALSE(form.enabled("?ASS:COST_PRICE"));
    EXPECT_FALSE(form.enabled("?ASS:QTY"));
    EXPECT_FALSE(form.enabled("?BVDeprButton"));
    EXPECT_TRUE(form.enabled("?ASS:INSINDEX"));
    EXPECT_TRUE(form.enabled("?ASS:DESC"));
    form.pickTab("?CurrentTab", 6);
    form.type("?ASS:NOTES", "Half sold in May");
    form.press("?OK");
    ASSERT_FALSE(user.hasWindow("Changing an Asset"));
    onThread([] {
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "P1";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        EXPECT_EQ(CLIP(model::AssetMaster().memo("ASS:NOTES")), "Half sold in May");
    });
    // The popup offers Select (disabled: the browse was not called to select).
    b.rightClickRow("?Browse:1", 1);
    ASSERT_TRUE(user.popupWaiting());
    const auto& items = user.popup().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "&Select");
    EXPECT_TRUE(items[0].disabled);
    EXPECT_TRUE(items[1].separator);
    EXPECT_EQ(items[2].text, "&What's This?");
    user.choose(0);
    // Its notes show the note icon; it cannot be removed.
    b.activate();
    const Control* list = b.window().control(b.feq("?Browse:1"));
    EXPECT_EQ(list->d.from->cell(1, 2), "2");
    EXPECT_EQ(list->d.from->cell(2, 2), "1");
    b.pickRow("?Browse:1", 1);
    b.press("?Delete");
    expectMessage("  Part or all of this asset has been |sold. Therefore, it may not be deleted.");
    b.pickRow("?Browse:1", 3);
    b.press("?Delete");
    expectMessage("  This asset has been transferred.|Therefore, it may not be deleted.");

    // A removal marks the record deleted; it drops out of the list.
    b.pickRow("?Browse:1", 2);
    b.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::OK);
    EXPECT_TRUE(held("R1", "D"));
    EXPECT_FALSE(held("R1"));
    EXPECT_EQ(b.rows("?Browse:1").size(), 3u);

    // Another station's change between the browse's read and the removal:
    // warning 15 and nothing written.
    b.pickRow("?Browse:1", 3);
    b.press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    onThread([] {
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "W1";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        model::ASS().LOCATION() = "Yard";
        model::AssetMaster().PUT();
    });
    user.answer(Button::OK);
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_NE(user.message().text.find("changed by another station"), std::string::npos) << user.message().text;
    user.answer(user.message().buttonValues().front());
    EXPECT_TRUE(held("W1"));
    EXPECT_EQ(CLIP(std::string(stored("W1").LOCATION())), "Yard");
}

// Another station changes the stored asset, on another thread of its own.
void changedElsewhere(AssetWindows& test, const char* number, const std::function<void()>& change)
{
    test.onThread([&] {
        KeyedFile& am = model::AssetMaster();
        am.CLEAR();
        model::ASS().ASSETNO() = number;
        am.GET(am.KEY("ASS:ASS_NO"));
        ASSERT_EQ(ERRORCODE(), 0) << number;
        change();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    });
}

// The asset's form open from the browse, its description typed.
DriverWindow formWithATypedChange(AssetWindows& test, const char* number)
{
    DriverWindow b = test.browse();
    const auto rows = b.rows("?Browse:1");
    int row = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find("|" + std::string(number) + "|") != std::string::npos) row = int(i) + 1;
    EXPECT_GT(row, 0) << number;
    b.pickRow("?Browse:1", row);
    b.press("?Change");
    DriverWindow form = test.user.window("Changing an Asset");
    form.type("?ASS:DESC", "Mine");
    return form;
}

// A form whose asset another station removed, sold or transferred meanwhile
// says what happened when OK is refused, keeps the register's rules of the
// record it then shows, and never saves into a removed asset or puts a
// sold quantity back.
TEST_F(AssetWindows, AFormWhoseAssetAnotherStationRemovedOrDisposedOfSaysSoAndKeepsTheRules)
{
    seedTables();
    addAsset("D1", " ", "Removed elsewhere");
    addAsset("S1", " ", "Sold elsewhere");
    addAsset("S2", " ", "Part sold elsewhere");
    addAsset("T1", " ", "Moved elsewhere");
    addAsset("Y1", " ", "Rolled elsewhere");
    changedElsewhere(*this, "S2", [] {
        model::ASS().QTY() = 3;
        model::AssetMaster().PUT();
    });
    const std::string changed = "This record was changed by another station.";

    // Removed: told as removed; what was typed stays; OK never saves it.
    DriverWindow form = formWithATypedChange(*this, "D1");
    changedElsewhere(*this, "D1", [] {
        model::ASS().INDICATOR() = "D";
        model::AssetMaster().PUT();
    });
    for (int ok = 0; ok < 2; ++ok) {
        form.press("?OK");
        expectMessage("This record was removed by another station.");
        ASSERT_TRUE(user.hasWindow("Changing an Asset"));
        EXPECT_EQ(CLIP(form.read("?ASS:DESC")), "Mine");
    }
    form.press("?Cancel");
    EXPECT_FALSE(user.hasWindow("Changing an Asset"));
    EXPECT_FALSE(held("D1"));
    EXPECT_EQ(CLIP(std::string(stored("D1", "D").DESC())), "Removed elsewhere") << "the deleted record is unchanged";

    // Sold whole: told so; the numeric fields are locked and OK cannot put
    // the quantity back.
    DriverWindow sold = formWithATypedChange(*this, "S1");
    changedElsewhere(*this, "S1", [] {
        model::ASS().SAL_IND() = "S";
        model::ASS().QTY() = 0;
        model::ASS().COST_PRICE() = D("0");
        model::AssetMaster().PUT();
    });
    sold.press("?OK");
    expectMessage(changed);
    expectMessage("All of this asset was sold or scrapped by another station: none of it is left on hand, so it "
                  "can no longer be changed.");
    EXPECT_FALSE(sold.enabled("?ASS:QTY"));
    EXPECT_FALSE(sold.enabled("?ASS:COST_PRICE"));
    EXPECT_FALSE(sold.enabled("?BVDeprButton"));
    EXPECT_TRUE(sold.enabled("?ASS:DESC"));
    EXPECT_EQ(CLIP(sold.read("?ASS:QTY")), "0");
    EXPECT_THROW(sold.type("?ASS:QTY", "1"), DriverError);
    sold.press("?OK");
    EXPECT_FALSE(user.messageWaiting());
    ASSERT_TRUE(user.hasWindow("Changing an Asset")) << "OK refused: nothing on hand";
    sold.press("?Cancel");
    EXPECT_EQ(Decimal(stored("S1").QTY()), Decimal(0));
    EXPECT_EQ(CLIP(std::string(stored("S1").SAL_IND())), "S");

    // Sold in part: told so, locked, and the next OK saves what is shown.
    DriverWindow part = formWithATypedChange(*this, "S2");
    EXPECT_TRUE(part.enabled("?ASS:QTY"));
    changedElsewhere(*this, "S2", [] {
        model::ASS().SAL_IND() = "S";
        model::ASS().QTY() = 2;
        model::AssetMaster().PUT();
    });
    part.press("?OK");
    expectMessage(changed);
    expectMessage(std::string("Part of this asset was sold or scrapped by another station.||") + reg::PartlySold);
    EXPECT_FALSE(part.enabled("?ASS:QTY"));
    EXPECT_FALSE(part.enabled("?ASS:COST_PRICE"));
    EXPECT_FALSE(part.enabled("?Loc:GrpDesc"));
    EXPECT_EQ(CLIP(part.read("?ASS:QTY")), "2");
    part.type("?ASS:DESC", "Mine again");
    part.press("?OK");
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(user.hasWindow("Changing an Asset"));
    EXPECT_EQ(Decimal(stored("S2").QTY()), Decimal(2));
    EXPECT_EQ(CLIP(std::string(stored("S2").DESC())), "Mine again");

    // Transferred: the form goes on with the asset's active record.
    DriverWindow moved = formWithATypedChange(*this, "T1");
    changedElsewhere(*this, "T1", [] {
        model::ASS().INDICATOR() = "T";
        model::AssetMaster().PUT();
        model::ASS().INDICATOR() = " ";
        model::ASS().LOCATION() = "Yard";
        model::AssetMaster().ADD();
    });
    moved.press("?OK");
    expectMessage(changed);
    expectMessage("This asset was transferred by another station: the form now shows it where it was moved to.");
    EXPECT_EQ(CLIP(moved.read("?ASS:LOCATION")), "Yard");
    moved.type("?ASS:DESC", "Mine");
    moved.press("?OK");
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(user.hasWindow("Changing an Asset"));
    EXPECT_EQ(CLIP(std::string(stored("T1").DESC())), "Mine");
    EXPECT_EQ(CLIP(std::string(stored("T1", "T").DESC())), "Moved elsewhere") << "the history copy is unchanged";

    // The year end run by another station is told as such.
    DriverWindow rolled = formWithATypedChange(*this, "Y1");
    onThread([] {
        model::Control().SET();
        model::Control().NEXT();
        model::CNT().YEAR_END() = DATE(6, 30, 2025);
        model::Control().PUT();
        EXPECT_EQ(ERRORCODE(), 0);
    });
    changedElsewhere(*this, "Y1", [] {
        model::ASS().PR_YR_DEPR() = D("100");
        model::AssetMaster().PUT();
    });
    rolled.press("?OK");
    expectMessage(changed);
    expectMessage("Another station has run the year end: this asset is shown as it starts the new year.");
    EXPECT_TRUE(rolled.enabled("?ASS:QTY"));
    rolled.press("?Cancel");
}

TEST_F(AssetWindows, InsertRefusalsAndTheLocators)
{
    seedTables(false);
    onThread([] {
        for (KeyedFile* f : {&model::Group(), &model::CostCentre(), &model::Department()}) {
            f->SET();
            for (f->NEXT(); ERRORCODE() == 0; f->NEXT()) f->DELETE();
        }
    });
    DriverWindow b = browse();
    b.press("?Insert");
    expectMessage(" Groups must be created before assets|can be entered");
    EXPECT_FALSE(user.hasWindow("Adding an Asset"));
    b.press("?Close");

    seedTables(false);
    for (const char* code : {"C3", "A1", "B2", "b9"}) addAsset(code, " ", code[0] == 'A' ? "Zebra" : "Crane");
    addAsset("A1", "D", "Removed");
    locators(browse());
}

void AssetWindows::locators(DriverWindow b)
{
    EXPECT_EQ(b.rows("?Browse:1").size(), 4u);
    EXPECT_EQ(b.rows("?Browse:1")[0].substr(0, 4), "|A1|");

    // An insert whose code an active asset holds: told on entering the description.
    b.press("?Insert");
    DriverWindow form = user.window("Adding an Asset");
    form.type("?ASS:ASSETNO", "B2");
    form.focus("?ASS:DESC");
    expectMessage(reg::AssetExists);
    EXPECT_EQ(form.read("?ASS:ASSETNO"), "");
    form.press("?Cancel");
    ASSERT_FALSE(user.hasWindow("Adding an Asset"));

    // The asset-code locator: the first code not below the typed one.
    b.type("?ASS:ASSETNO", "B");
    EXPECT_EQ(b.window().CHOICE(b.feq("?Browse:1")), 2);
    // Description order: typed letters build the locator text.
    b.pickTab("?CurrentTab", 2);
    EXPECT_EQ(b.read("?Loc:Locator"), "");
    b.focus("?Browse:1");
    b.key(Key::LetterA + ('Z' - 'A'), 'Z');
    EXPECT_EQ(b.read("?Loc:Locator"), "Z");
    const std::vector<std::string> rows = b.rows("?Browse:1");
    EXPECT_NE(rows[std::size_t(b.window().CHOICE(b.feq("?Browse:1")) - 1)].find("Zebra"), std::string::npos);
    b.key(Key::Backspace);
    EXPECT_EQ(b.read("?Loc:Locator"), "");
    // A code order ignores typing.
    b.pickTab("?CurrentTab", 4);
    b.focus("?Browse:1");
    b.key(Key::LetterA, 'A');
    EXPECT_EQ(b.rows("?Browse:1").size(), 4u);
    b.press("?Close");
}

TEST(AssetPeriod, TheWorkingDatesPeriodInTheFinancialYear)
{
    const long long june30 = DATE(6, 30, 2024);
    EXPECT_EQ(reg::currentAssetPeriod(DATE(7, 1, 2023), june30), 1);
    EXPECT_EQ(reg::currentAssetPeriod(DATE(12, 15, 2023), june30), 6);
    EXPECT_EQ(reg::currentAssetPeriod(DATE(6, 1, 2024), june30), 12);
    EXPECT_EQ(reg::currentAssetPeriod(DATE(7, 1, 2024), june30), 12);   // past the year end
    const long long december31 = DATE(12, 31, 2024);
    EXPECT_EQ(reg::currentAssetPeriod(DATE(1, 10, 2024), december31), 1);
    EXPECT_EQ(reg::currentAssetPeriod(DATE(12, 1, 2024), december31), 12);
}

}  // namespace

// What the user types is never changed quietly: text an entry cannot hold
// stays shown with a message, the record keeps its value, and OK refuses to
// save until it is mended; settings the engine cannot use are refused too.
TEST_F(AssetWindows, RefusedInputStaysShownAndNeverReachesTheRecord)
{
    struct Case {
        const char* field;
        int tab;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"?ASS:COST_PRICE", 2, "1234567890",
         "\"1234567890\" is more than this field holds:|it takes numbers from -999999999.99 to 999999999.99."},
        {"?ASS:COST_PRICE", 2, "12a4", "\"12a4\" is not a number."},
        {"?ASS:BUYDATE", 1, "31/02/2024", "\"31/02/2024\" is not a date that exists."},
        {"?ASS:BUYDATE", 1, "tomorrow", "\"tomorrow\" is not a date:|type it as dd/mm/yyyy."},
        {"?ASS:QTY", 1, "12345678", "\"12345678\" has too many digits:|the largest number here is 9999999."},
    };
    seedTables();
    addAsset("A1", " ", "Lathe");
    const model::AssetMasterRecord before = stored("A1");
    DriverWindow b = browse();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        b.pickRow("?Browse:1", 1);
        b.press("?Change");
        ASSERT_TRUE(user.hasWindow("Changing an Asset"));
        DriverWindow form = user.window("Changing an Asset");
        form.pickTab("?CurrentTab", c.tab);
        form.type(c.field, c.typed);
        expectMessage(c.message);
        user.run();
        EXPECT_EQ(form.window().FOCUS(), form.feq(c.field)) << "the entry is selected again";
        EXPECT_EQ(form.window().control(form.feq(c.field))->screen, c.typed) << "the typed text stays";
        // OK does not save it: the pass stops at the entry with the message.
        form.press("?OK");
        expectMessage(c.message);
        user.run();
        ASSERT_TRUE(user.hasWindow("Changing an Asset"));
        form.press("?Cancel");
        ASSERT_FALSE(user.hasWindow("Changing an Asset"));
        EXPECT_EQ(stored("A1").COST_PRICE(), before.COST_PRICE());
        EXPECT_EQ(stored("A1").BUYDATE(), before.BUYDATE());
        EXPECT_EQ(stored("A1").QTY(), before.QTY());
    }
    b.press("?Close");
}

// A residual value above the cost less the prior-year depreciation, a rate
// outside 0 to 100 % or a sum-of-digits life of 0: the asset is not saved.
TEST_F(AssetWindows, SettingsTheEngineCannotUseAreNotSaved)
{
    struct Case {
        const char* what;
        std::function<void(model::AssetMasterRecord::View)> prime;
        const char* message;
    };
    const Case cases[] = {
        {"residual above cost", [](auto a) { a.RES_VALUE() = D("1500"); },
         "The Residual Value cannot be|greater than the Cost Price less|the Prior Year Depreciation."},
        {"negative book rate", [](auto a) { a.DEP_RATE() = D("-10"); },
         "The depreciation rate must be|between 0 and 100 %."},
        {"tax rate over 100", [](auto a) { a.TAX_RATE() = D("120"); },
         "The depreciation rate must be|between 0 and 100 %."},
        {"sum of digits with no life", [](auto a) { a.DEP_TYPE() = 3; a.NO_YEARS() = 0; },
         "The asset life must be|between 1 and 99 years."},
    };
    seedTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addAsset("S1", " ", "Settings");
        onThread([&] {
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "S1";
            model::ASS().INDICATOR() = " ";
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            c.prime(model::ASS());
            model::AssetMaster().PUT();
        });
        DriverWindow b = browse();
        b.pickRow("?Browse:1", 1);
        b.press("?Change");
        ASSERT_TRUE(user.hasWindow("Changing an Asset"));
        DriverWindow form = user.window("Changing an Asset");
        form.pickTab("?CurrentTab", 1);
        form.type("?ASS:DESC", "Settings changed");
        form.press("?OK");
        expectMessage(c.message);
        user.run();
        EXPECT_TRUE(user.hasWindow("Changing an Asset"));
        form.press("?Cancel");
        EXPECT_EQ(CLIP(std::string(stored("S1").DESC())), "Settings") << "nothing saved";
        onThread([] {
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "S1";
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            model::AssetMaster().DELETE();
        });
        b.press("?Close");
    }
}

// Closing Main while an asset form holds a change asks the form first:
// Cancel keeps the program open, Yes saves, No throws the change away.
TEST_F(AssetWindows, ClosingMainAsksAFormHoldingAChangeFirst)
{
    seedTables();
    addAsset("A1", " ", "Lathe");
    const auto openChange = [this] {
        DriverWindow b = browse();
        b.pickRow("?Browse:1", 1);
        b.press("?Change");
        return user.window("Changing an Asset");
    };
    const auto exitMain = [this](int answer) {
        frame().menu("?Exit");
        if (user.hasWindow("")) user.window("").press("?Accept");   // the backup reminder
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, "Save the changes to this record?");
        user.answer(answer);
        user.run();
    };
    const auto mainOpen = [this] {
        for (const std::string& t : user.titles())
            if (t.rfind("TARVEL", 0) == 0) return true;
        return false;
    };

    openChange().type("?ASS:DESC", "Lathe, large");
    exitMain(Button::Cancel);
    EXPECT_TRUE(mainOpen()) << "Cancel keeps the program open";
    ASSERT_TRUE(user.hasWindow("Changing an Asset"));
    EXPECT_EQ(user.window("Changing an Asset").read("?ASS:DESC").substr(0, 12), "Lathe, large");
    EXPECT_EQ(CLIP(std::string(stored("A1").DESC())), "Lathe");

    exitMain(Button::Yes);
    EXPECT_FALSE(user.hasWindow("Changing an Asset"));
    EXPECT_EQ(CLIP(std::string(stored("A1").DESC())), "Lathe, large") << "Yes saves as OK does";
    EXPECT_TRUE(mainOpen()) << "the save interrupted the close; the user closes again";

    openChange().type("?ASS:DESC", "Lathe, small");
    exitMain(Button::No);
    EXPECT_FALSE(mainOpen()) << "No: the form closes and so does the program";
    EXPECT_TRUE(user.titles().empty());
    EXPECT_EQ(CLIP(std::string(stored("A1").DESC())), "Lathe, large");
}
