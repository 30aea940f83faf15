// Transfers driven as a user would from Main's Edit > Transfer: one asset,
// part of one under a new code, several ticked ones; the wizard's checks,
// the ticking list and the browse that refuses changes.
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include "data/file_use.h"
#include "engine/transfer.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "register/select_assets.h"
#include "security/security_files.h"
#include "tests/support/asset_records.h"
#include "tests/support/main_program.h"
#include "ui/access.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The main program runs on a scratch register. It has a 30 June 2024 year end, departments 1 Head
// office and 2 Branch, cost centres 10 Admin and 20 Sales, and A1 to A3, each in 1/10 with 3
// items, tax type 1 and cost 300.
struct Transfers : testsupport::MainProgram {
    Transfers() : MainProgram("tarvel-transfers") {}

    void SetUp() override
    {
        MainProgram::SetUp();
        model::Cur_Date = DATE(12, 15, 2023);   // period 6 of the year to 30 June 2024
        startWithScratchRegister();
        onThread([] {
            // The file uses last only for this block and are released when it ends.
            std::vector<data::FileUse> uses;
            for (KeyedFile* f : {&model::AssetMaster(), &model::Control(), &model::Department(), &model::CostCentre()})
                uses.emplace_back(*f);
            model::Control().CLEAR();
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::Control().ADD();
            // The order of adding fixes the order of the drop-list rows the wizard picks from: row
            // 1 is code 1 or 10, row 2 is code 2 or 20.
            for (auto [code, name] : {std::pair{1, "Head office"}, std::pair{2, "Branch"}}) {
                model::Department().CLEAR();
                model::DEP().DP_CODE() = code;
                model::DEP().DP_DESC() = name;
                model::Department().ADD();
            }
            for (auto [code, name] : {std::pair{10, "Admin"}, std::pair{20, "Sales"}}) {
                model::CostCentre().CLEAR();
                model::COS().CC_CODE() = code;
                model::COS().CC_DESC() = name;
                model::CostCentre().ADD();
            }
            for (const char* code : {"A1", "A2", "A3"}) {
                model::AssetMaster().CLEAR();
                auto ass = model::ASS();
                ass.ASSETNO() = code;
                ass.DESC() = std::string("Desk ") + code;
                ass.DEPTNO() = 1;
                ass.COSTCNTRNO() = 10;
                ass.QTY() = 3;
                ass.TAX_TYPE() = 1;
                ass.COST_PRICE() = 300;
                model::AssetMaster().ADD();
            }
        });
    }
    void TearDown() override
    {
        ui::setAccessCheck(nullptr);
        MainProgram::TearDown();
    }

    // One summary string per record of the code. The expectations read as indicator,
    // department/cost centre, quantity and tax type: " 1/10 q3 t1" is an untouched A1, and a
    // T-marked record is left at the old place by a transfer.
    std::vector<std::string> recordsOf(const std::string& code)
    {
        std::vector<std::string> out;
        onThread([&] {
            data::FileUse use(model::AssetMaster());
            out = testsupport::assetRecords(code, testsupport::AssetTail::TaxType);
        });
        return out;
    }
    // After OK, user.run lets the code that raised the message go on before the test looks again.
    void expectMessage(const std::string& text)
    {
        ASSERT_TRUE(user.messageWaiting()) << text;
        EXPECT_EQ(user.message().text, text);
        user.answer(Button::OK);
        user.run();
    }
    // Opens the browse from Main's menu only when it is not already open, so repeated calls reuse
    // one window.
    DriverWindow browse()
    {
        if (!user.hasWindow("Browse Transfers")) frame().menu("?BrowseTransfers");
        return user.window("Browse Transfers");
    }
    DriverWindow wizard() { return user.window("Transfer an Asset/s"); }

    // Add, and the from and to places chosen (rows of the drop lists).
    void startWizard()
    {
        browse().press("?AddWizard");
        ASSERT_TRUE(user.hasWindow("Transfer an Asset/s"));
        wizard().press("?NextButton");
        // From department 1 and cost centre 10, to department 2 and cost centre 20, which is why
        // moved records read " 2/20".
        wizard().pickRow("?Loc:FrmDept", 1);
        wizard().pickRow("?Loc:FrmCc", 1);
        wizard().pickRow("?Loc:ToDept", 2);
        wizard().pickRow("?Loc:ToCc", 2);
        wizard().press("?NextButton");
    }
    // The ticking list: rows clicked, then Select.
    void tick(std::initializer_list<int> rows)
    {
        wizard().press("?SelectMultiple");
        ASSERT_TRUE(user.hasWindow("Select Asset/s ..."));
        DriverWindow list = user.window("Select Asset/s ...");
        for (int row : rows) list.pickRow("?Browse:1", row);
        list.press("?Select");
    }
};

TEST_F(Transfers, OneAssetWholeFromEditTransfer)
{
    browse();
    EXPECT_TRUE(browse().rows("?Browse:1").empty());
    browse().press("?AddWizard");
    EXPECT_FALSE(wizard().enabled("?PreviousButton"));
    EXPECT_FALSE(wizard().enabled("?OK"));
    // Ctrl+F8 edits the rights of the key the sale windows share.
    std::vector<std::string> edited;
    ui::setAccessEditor([&edited](const std::string& rights, const std::string& key) {
        edited.push_back(key + " " + rights);
    });
    wizard().key(Key::CtrlF8);
    ui::setAccessEditor(nullptr);
    // The transfer wizard edits the same UpdateSales key and rights string as the sale windows.
    EXPECT_EQ(edited, (std::vector<std::string>{"UpdateSales Access|Ok" + std::string(30, '|')}));
    wizard().press("?NextButton");
    // The to places are required, the from places are not.
    wizard().pickRow("?Loc:ToCc", 2);
    wizard().press("?NextButton");
    // The cost centre to move to is set but the department is not, so Next is refused.
    expectMessage("You must specify a Department to which you want to transfer the asset / assets");
    wizard().pickRow("?Loc:FrmDept", 1);
    wizard().pickRow("?Loc:FrmCc", 1);
    wizard().pickRow("?Loc:ToDept", 2);
    wizard().press("?NextButton");
    // The picker lists the from department's assets.
    wizard().press("?SelectSingle");
    ASSERT_TRUE(user.hasWindow("Select .."));
    DriverWindow picker = user.window("Select ..");
    // All three desks are in the from department, so the picker lists three rows. Row 2 is A2.
    ASSERT_EQ(picker.rows("?Browse:1").size(), 3u);
    picker.pickRow("?Browse:1", 2);
    picker.press("?Select");
    // A single asset leaves the quantity open to change.
    EXPECT_TRUE(wizard().enabled("?TRA_QTY"));
    wizard().press("?NextButton");
    EXPECT_TRUE(wizard().enabled("?OK"));
    EXPECT_EQ(wizard().read("?ASS:QTY"), "3");
    wizard().type("?TRA_QTY", "4");
    // 4 is more than A2's 3 items.
    expectMessage("The quantity entered is greater than |the total quantity of this asset ");
    wizard().type("?TRA_QTY", "3");
    wizard().type("?Loc:PERIOD", "7");
    expectMessage("The period from which the transfer must be |effective |may not be greater than the current period.");
    wizard().type("?Loc:PERIOD", "0");
    // Period 0 is let through by the field but refused at OK with its own text.
    wizard().press("?OK");
    expectMessage("Invalid period entered");
    wizard().type("?Loc:PERIOD", "5");
    EXPECT_EQ(wizard().read("?MonthName"), "November");
    wizard().type("?NEW_LOC", "Annex");
    wizard().press("?OK");
    expectMessage("1 Assets Transferred");
    EXPECT_FALSE(user.hasWindow("Transfer an Asset/s"));
    // A2 moves whole: its record is now in 2/20 with 3 items, and a T record for 3 stays at 1/10.
    EXPECT_EQ(recordsOf("A2"), (std::vector<std::string>{" 2/20 q3 t1", "T1/10 q3 t1"}));

    const std::vector<std::string> rows = browse().rows("?Browse:1");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("Desk A2"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("Head office"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("Branch"), std::string::npos) << rows[0];
    // A posted transfer is neither changed nor removed.
    browse().press("?Delete");
    ASSERT_TRUE(user.messageWaiting());
    // Delete and Change both answer "Invalid Request", and the row stays.
    EXPECT_EQ(user.message().caption, "Invalid Request");
    user.answer(Button::OK);
    user.run();
    browse().press("?Change");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Invalid Request");
    user.answer(Button::OK);
    user.run();
    EXPECT_EQ(browse().rows("?Browse:1").size(), 1u);
    browse().press("?Close");
}

TEST_F(Transfers, PartOfAnAssetUnderANewCode)
{
    startWizard();
    tick({1});   // one tick: a single asset, its quantity open to change
    wizard().press("?NextButton");
    // 1 of 3 makes a part, so a new asset code is asked for at once.
    wizard().type("?TRA_QTY", "1");
    ASSERT_TRUE(user.hasWindow("New Asset Code Reqiured"));
    DriverWindow prompt = user.window("New Asset Code Reqiured");
    prompt.type("?New_AssNo", "A2");   // held by another asset: refused, the prompt stays
    prompt.press("?OkButton");
    expectMessage("This Asset code is already in use ");
    prompt.type("?New_AssNo", "A1X");
    prompt.press("?OkButton");
    EXPECT_FALSE(user.hasWindow("New Asset Code Reqiured"));
    wizard().type("?Loc:PERIOD", "6");
    wizard().press("?OK");
    expectMessage("1 Assets Transferred");
    // A1 keeps 2 items at the old place. A1X gets the 1 moved, plus its T record at 1/10.
    EXPECT_EQ(recordsOf("A1"), (std::vector<std::string>{" 1/10 q2 t1"}));
    EXPECT_EQ(recordsOf("A1X"), (std::vector<std::string>{" 2/20 q1 t1", "T1/10 q1 t1"}));
    browse().press("?Close");
}

// A part moved under a new code has no write-off schedule of its own: the
// user is told once, when the posting has ended, before the count.
TEST_F(Transfers, APartUnderANewCodeWithoutASheduleIsToldOnce)
{
    onThread([] {
        std::vector<data::FileUse> uses;
        // A1 becomes depreciation type 6 with its own variation record: two years at 50 each. The
        // part split off as A1X has no such record, hence the warning.
        for (KeyedFile* f : {&model::AssetMaster(), &model::Variation()}) uses.emplace_back(*f);
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "A1";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        ASSERT_EQ(ERRORCODE(), 0);
        model::ASS().DEP_TYPE() = 6;
        model::ASS().DEPBEGDT() = DATE(9, 1, 2023);
        model::AssetMaster().PUT();
        model::Variation().CLEAR();
        model::VAR().ASSETNO() = "A1";
        model::VAR().YEARS() = 2;
        model::VAR().RATE(1) = 50;
        model::VAR().RATE(2) = 50;
        model::Variation().ADD();
        ASSERT_EQ(ERRORCODE(), 0);
    });
    startWizard();
    tick({1});
    wizard().press("?NextButton");
    wizard().type("?TRA_QTY", "1");
    DriverWindow prompt = user.window("New Asset Code Reqiured");
    prompt.type("?New_AssNo", "A1X");
    prompt.press("?OkButton");
    wizard().type("?Loc:PERIOD", "6");
    wizard().press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Warning");
    // The warning comes first, with the code padded inside the brackets, then the count. No third
    // message follows.
    expectMessage("No matching Variation Record for Asset (A1X          )");
    expectMessage("1 Assets Transferred");
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_EQ(recordsOf("A1X"), (std::vector<std::string>{" 2/20 q1 t1", "T1/10 q1 t1"}));
    browse().press("?Close");
}

TEST_F(Transfers, AQuantityChangedAfterTheNewCodeAsksForACodeAgain)
{
    startWizard();
    tick({1});
    wizard().press("?NextButton");
    wizard().type("?TRA_QTY", "1");
    DriverWindow prompt = user.window("New Asset Code Reqiured");
    prompt.type("?New_AssNo", "B1");
    prompt.press("?OkButton");
    // Another station takes an item meanwhile; the quantity is raised at Finish.
    onThread([] {
        data::FileUse use(model::AssetMaster());
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "A1";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        // A1 drops from 3 to 2 items after the code B1 was accepted for 1 of 3.
        model::ASS().QTY() = 2;
        model::AssetMaster().PUT();
    });
    wizard().focus("?TRA_QTY");
    wizard().type("?Loc:PERIOD", "6");
    // At Finish the new code is asked for again. Cancelling it leaves the wizard open, showing the
    // stored 2 items.
    wizard().press("?OK");
    // The code accepted for 1 of 3 no longer holds: it is asked for again.
    ASSERT_TRUE(user.hasWindow("New Asset Code Reqiured"));
    user.window("New Asset Code Reqiured").press("?CancelButton");
    EXPECT_TRUE(user.hasWindow("Transfer an Asset/s"));
    EXPECT_EQ(wizard().read("?ASS:QTY"), "2");
    EXPECT_EQ(recordsOf("A1"), (std::vector<std::string>{" 1/10 q2 t129"}));   // nothing posted, still ticked
    EXPECT_TRUE(recordsOf("B1").empty());
    // 2 of 2 is the whole asset, so no new code is needed: A1 moves whole and B1 is never made.
    wizard().type("?TRA_QTY", "2");
    wizard().press("?OK");
    expectMessage("1 Assets Transferred");
    EXPECT_EQ(recordsOf("A1"), (std::vector<std::string>{" 2/20 q2 t1", "T1/10 q2 t1"}));
    EXPECT_TRUE(recordsOf("B1").empty());
    browse().press("?Close");
}

// Quantity 3 taken, then typed over with letters: refused as it is left,
// at Finish and at a page turn, each time as a numeric entry refuses text,
// with the keyboard back in it; Finish never moves the quantity taken
// before. Mended, the quantity shown is the one moved.
TEST_F(Transfers, AQuantityTypedAsLettersIsRefusedAndNeverMoved)
{
    startWizard();
    wizard().press("?SelectSingle");
    DriverWindow picker = user.window("Select ..");
    picker.pickRow("?Browse:1", 1);
    picker.press("?Select");
    wizard().press("?NextButton");
    wizard().type("?TRA_QTY", "3");
    wizard().type("?Loc:PERIOD", "6");
    // The text a numeric entry gives for letters, here for "Shop floor".
    const std::string refused = "\"Shop floor\" is not a number.";
    wizard().type("?TRA_QTY", "Shop floor");
    expectMessage(refused);
    EXPECT_EQ(wizard().window().FOCUS(), wizard().feq("?TRA_QTY"));
    EXPECT_EQ(wizard().read("?TRA_QTY"), "Shop floor");
    // OK twice and Previous are each refused with the same text. The page stays, and A1 still
    // reads as untouched.
    for (const char* button : {"?OK", "?OK", "?PreviousButton"}) {
        SCOPED_TRACE(button);
        wizard().press(button);
        expectMessage(refused);
        EXPECT_EQ(wizard().window().FOCUS(), wizard().feq("?TRA_QTY"));
        EXPECT_TRUE(wizard().visible("?TRA_QTY")) << "the page stays";
    }
    EXPECT_EQ(recordsOf("A1"), (std::vector<std::string>{" 1/10 q3 t1"})) << "nothing moved";
    wizard().type("?TRA_QTY", "3");
    wizard().press("?OK");
    expectMessage("1 Assets Transferred");
    EXPECT_EQ(recordsOf("A1"), (std::vector<std::string>{" 2/20 q3 t1", "T1/10 q3 t1"}));
    browse().press("?Close");
}

TEST_F(Transfers, SeveralTickedAssetsMoveWhole)
{
    startWizard();
    wizard().press("?SelectMultiple");
    DriverWindow list = user.window("Select Asset/s ...");
    ASSERT_EQ(list.rows("?Browse:1").size(), 3u);
    list.pickRow("?Browse:1", 1);
    list.pickRow("?Browse:1", 3);
    list.pickRow("?Browse:1", 2);
    // The second click on row 2 takes its tick off again. The records show a tick as 128 added to
    // the tax type: A3 reads t129 and A2 is back at t1.
    list.pickRow("?Browse:1", 2);   // the same row twice: as it was
    EXPECT_EQ(recordsOf("A2"), (std::vector<std::string>{" 1/10 q3 t1"}));
    EXPECT_EQ(recordsOf("A3"), (std::vector<std::string>{" 1/10 q3 t129"}));
    list.press("?Select");
    // With ticks, the whole quantity of each ticked asset moves.
    expectMessage("Please note: the FULL QUANTITY of each|asset which falls within the range of |assets selected, "
                  "will be transferred.");
    EXPECT_FALSE(wizard().enabled("?TRA_QTY"));
    wizard().press("?NextButton");
    // The quantity field is disabled and the stock quantity is not shown, because nothing is
    // split.
    EXPECT_FALSE(wizard().visible("?ASS:QTY"));
    wizard().type("?Loc:PERIOD", "6");
    wizard().press("?OK");
    // Only A1 and A3 were still ticked, so two assets move, A2 stays in 1/10 and the browse gains
    // two rows.
    expectMessage("2 Assets Transferred");
    EXPECT_EQ(recordsOf("A1"), (std::vector<std::string>{" 2/20 q3 t1", "T1/10 q3 t1"}));
    EXPECT_EQ(recordsOf("A2"), (std::vector<std::string>{" 1/10 q3 t1"}));
    EXPECT_EQ(recordsOf("A3"), (std::vector<std::string>{" 2/20 q3 t1", "T1/10 q3 t1"}));
    EXPECT_EQ(browse().rows("?Browse:1").size(), 2u);
    browse().press("?Close");
}

TEST_F(Transfers, CloseOfTheListClearsEveryTickAndTicksNeedTheSelectRight)
{
    onThread([] {
        data::FileUse use(model::AssetMaster());
        model::AssetMaster().CLEAR();
        // ELSE is outside the from department and is stored already carrying the tick mark (2 +
        // 128), with no cost centre.
        model::ASS().ASSETNO() = "ELSE";
        model::ASS().DEPTNO() = 2;
        model::ASS().QTY() = 1;
        model::ASS().TAX_TYPE() = 2 + 128;
        model::AssetMaster().ADD();
    });
    startWizard();
    wizard().press("?SelectMultiple");
    DriverWindow list = user.window("Select Asset/s ...");
    list.pickRow("?Browse:1", 1);
    EXPECT_EQ(recordsOf("A1"), (std::vector<std::string>{" 1/10 q3 t129"}));
    // Closing the list takes the mark off every record, the unlisted ELSE included.
    list.press("?Close");
    EXPECT_EQ(recordsOf("A1"), (std::vector<std::string>{" 1/10 q3 t1"}));
    EXPECT_EQ(recordsOf("ELSE"), (std::vector<std::string>{" 2/0 q1 t2"}));

    // Without the Select right a click only moves the highlight.
    ui::setAccessCheck([](const std::string& key, long) { return key == "SelectAsset" ? 1L : ui::AllRights; });
    wizard().press("?SelectMultiple");
    DriverWindow again = user.window("Select Asset/s ...");
    again.pickRow("?Browse:1", 2);
    EXPECT_EQ(recordsOf("A2"), (std::vector<std::string>{" 1/10 q3 t1"}));
    again.press("?Close");
    wizard().press("?Cancel");
    browse().press("?Close");
}

TEST_F(Transfers, TheLocatorFindsTheFirstCodeNotBelowWhatWasTyped)
{
    onThread([] {
        data::FileUse use(model::AssetMaster());
        // The codes "10", "11", "1" and "20" are added beside A1 to A3, so the locator has to tell
        // "1" from "10".
        for (const char* code : {"10", "11", "1", "20"}) {
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = code;
            model::ASS().QTY() = 1;
            model::AssetMaster().ADD();
        }
    });
    model::GLO_Request = 4;
    // The ticking list is started on its own with GLO_Request at 4, not through the wizard.
    runtime.START(reg::SelectAssets);
    user.run();
    DriverWindow list = user.window("Select Asset/s ...");
    // The code of the highlighted row (cells: tick, code, sub-code, ...).
    const auto highlighted = [&list] {
        const int row = list.window().CHOICE(list.feq("?Browse:1"));
        const std::string line = list.rows("?Browse:1")[std::size_t(row - 1)];
        // The code is the second cell, between the first and second bars.
        const std::size_t from = line.find('|') + 1;
        return line.substr(from, line.find('|', from) - from);
    };
    list.focus("?Browse:1");
    // Typing "10" highlights 10. After Backspace, "1" highlights 1, the first code not below "1".
    list.typeChar('1');
    list.typeChar('0');
    EXPECT_EQ(highlighted(), "10");
    list.key(Key::Backspace);
    EXPECT_EQ(highlighted(), "1");
    list.close();
}

}  // namespace
