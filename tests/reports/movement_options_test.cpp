// The movement reports' option windows and the labels' window as a user
// drives them: dates and periods tested as typed, the reports the chooser
// runs after them, and the labels' first defaults.
#include "tests/reports/report_register.h"

#include "reports/asset_queue.h"
#include "reports/report_options.h"
#include "reports/report_request.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

struct MovementOptions : ReportRegister {
    // Declared before useWindir because members are built in declaration order, and useWindir
    // takes windir's path as the Windows directory for the test.
    testsupport::ScratchDir windir{"tarvel-movement-options-windir"};
    testsupport::WindowsDirectory useWindir{windir.path()};
    // Names of the stub report procedures in the order the chooser called them.
    std::vector<std::string> ran;

    // Stores one plant asset with a sale in period 2, then sets a financial year of 1 March 2025
    // to 28 February 2026 with today in August, so the windows' defaults can be checked against
    // known dates.
    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Plant");
            costCentre(1, "Head Office");
            department(1, "Works");
            asset({.number = "A1", .salInd = "S", .bought = DATE(4, 1, 2025)});
            sale("A1", 2, DATE(4, 20, 2025), 1, "10.00", "1.00");
        });
        model::Cur_Date = DATE(8, 10, 2025);   // period 6
        model::GLO_YearStart = DATE(3, 1, 2025);
        model::GLO_YearEndMonth = 2;
        model::GLO_YearEndDay = 28;
        model::GLO_PrevYearEndYear = 2025;
        // Clears both value ticks, the orientation and the dates switch, so each window opens as
        // if nothing had been chosen.
        BVal = TVal = 0;
        Orientation = 0;
        GLO_PrintByDates = 0;
        // Each stub only appends its own name; capturing name by value gives every lambda its own
        // string.
        for (const char* name : {"PurchaseBVMove", "PurchaseTVMove", "PurchaseBook", "PurchaseTax", "SalesBVMove",
                                 "SalesTVMove", "SalesBVMove2", "SalesTVMove2", "TransferInMove", "TransferOutMove"})
            registerReportProcedure(name, [this, name] { ran.push_back(name); });
    }
    void TearDown() override
    {
        // Drops the stored report request on the report thread before the base teardown runs.
        onThread([] { dropReportRequest(); });
        ReportRegister::TearDown();
    }

    // Picks radio number choice in the Movements chooser and presses OK. The window check is
    // non-fatal, so the driver for title is returned even when that window did not open.
    DriverWindow choose(int choice, const char* title)
    {
        start(MovementsMask);
        user.window("Movements Reports ...").pickRadio("?Loc:Option:Radio" + std::to_string(choice));
        user.window("Movements Reports ...").press("?OkButton");
        EXPECT_TRUE(user.hasWindow(title));
        return user.window(title);
    }
};

TEST_F(MovementOptions, PurchasesTestTypedDatesAndRunTheChosenReports)
{
    // Radio 3 opens the purchases options, whose dates default to the whole financial year.
    auto w = choose(3, "Report Options 4");
    EXPECT_EQ(DATE_BEG, DATE(3, 1, 2025));
    EXPECT_EQ(DATE_END, DATE(2, 28, 2026));
    // A day before the year: the message; the year's first day is taken.
    w.type("?DATE_BEG", "28/02/2025");
    // Fatal, since the rest of the test depends on answering this message.
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "This report cannot be produced |for assets purchased prior to|the current year.");
    EXPECT_EQ(user.message().caption, "");
    user.answer(Button::OK);
    // Lets the window handle the answer before the next date is typed.
    user.run();
    w.type("?DATE_BEG", "01/03/2025");
    EXPECT_FALSE(user.messageWaiting());
    // After the year end, or before the first date: a beep only.
    for (const char* refused : {"01/03/2026", "28/02/2025"}) {
        // Counted before each date so that each refused date must add exactly one beep.
        const int beeps = user.beeps();
        w.type("?DATE_END", refused);
        EXPECT_EQ(user.beeps(), beeps + 1) << refused;
        EXPECT_FALSE(user.messageWaiting());
    }
    w.type("?DATE_END", "28/02/2026");
    w.check("?BVal", true);
    w.check("?TVal", true);
    w.pickRadio("?Orientation:Radio2");
    w.press("?OkButton");
    user.run();
    // With both values ticked and the second orientation, the book and tax procedures run in that
    // order.
    EXPECT_EQ(ran, (std::vector<std::string>{"PurchaseBook", "PurchaseTax"}));
    EXPECT_EQ(storedSorts(4), "100Nd");
}

TEST_F(MovementOptions, PurchasesWithNeitherValueTickedRunNothing)
{
    auto w = choose(3, "Report Options 4");
    // With neither value ticked, the notes choice is enabled while the sort and SUB_ASS controls
    // are not.
    EXPECT_TRUE(w.enabled("?Loc:Notes:Radio2"));
    EXPECT_FALSE(w.enabled("?Loc:Sort1:Radio2"));
    EXPECT_FALSE(w.enabled("?Loc:SUB_ASS"));
    w.press("?OkButton");
    user.run();
    EXPECT_TRUE(ran.empty());
}

TEST_F(MovementOptions, DisposalsSwitchBetweenThePeriodAndTheDateRows)
{
    // Radio 4 opens the disposals options. Periods default to 1 through today's period 6, and BVal
    // is ticked on opening even though SetUp cleared it.
    auto w = choose(4, "Sales Movements Report Options");
    EXPECT_EQ(PER_BEG, 1);
    EXPECT_EQ(PER_END, 6);
    EXPECT_EQ(BVal, 1);
    EXPECT_EQ(w.read("?FirstMonth"), "March");
    EXPECT_EQ(w.read("?LastMonth"), "August");
    EXPECT_TRUE(w.visible("?PER_BEG"));
    EXPECT_FALSE(w.visible("?GLO:DateFrom"));
    // Above 12, or a last period below the first: a beep.
    const int beeps = user.beeps();
    // 13 beeps, 4 is accepted, and 3 beeps as below the first period: two beeps in all.
    w.type("?PER_END", "13");
    w.type("?PER_BEG", "4");
    w.type("?PER_END", "3");
    EXPECT_EQ(user.beeps(), beeps + 2);
    // A first period of 0 shows February, the month before the year's first.
    w.type("?PER_BEG", "0");
    EXPECT_EQ(w.read("?FirstMonth"), "February");
    // Ticking dates hides the period row, shows the date row and disables Button3.
    w.check("?GLO:PrintByDates", true);
    EXPECT_FALSE(w.visible("?PER_BEG"));
    EXPECT_TRUE(w.visible("?GLO:DateFrom"));
    EXPECT_FALSE(w.enabled("?Button3"));
    w.check("?TVal", true);
    w.press("?OkButton");
    user.run();
    // With dates chosen, the "2" procedures run, book then tax, and the queue holds A1 once with
    // its sale date.
    EXPECT_EQ(ran, (std::vector<std::string>{"SalesBVMove2", "SalesTVMove2"}));
    ASSERT_EQ(AssetQueue.RECORDS(), 1);
    EXPECT_EQ(AssetQueue.entries().front().DISPDATE, DATE(4, 20, 2025));
    EXPECT_FALSE(AssetQueue.entries().front().SALEPOSITION.empty());
}

TEST_F(MovementOptions, TransfersKeepTheFirstPeriodAndRunInThenOut)
{
    // A first period already set to 3 is kept. Its month label then reads empty while the last
    // still reads August.
    PER_BEG = 3;
    auto w = choose(5, "Transfers Movements Report Options");
    EXPECT_EQ(PER_BEG, 3);
    EXPECT_EQ(w.read("?FirstMonth"), "");
    EXPECT_EQ(w.read("?LastMonth"), "August");
    w.check("?TVal", true);
    w.press("?OkButton");
    user.run();
    EXPECT_EQ(ran, (std::vector<std::string>{"TransferInMove", "TransferOutMove"}));
}

TEST_F(MovementOptions, TransfersOpenOnAPeriodThatExistsBeforeAnyWasUsed)
{
    // A first period of 0 is replaced by 1 when the window opens.
    PER_BEG = 0;   // none used yet in this run
    auto w = choose(5, "Transfers Movements Report Options");
    EXPECT_EQ(PER_BEG, 1);
    EXPECT_EQ(w.read("?PER_BEG"), "1");
    EXPECT_EQ(w.read("?FirstMonth"), "March");
}

TEST_F(MovementOptions, TheLabelsStartFromTheListingsDefaultsOrTheUsualOnes)
{
    // The labels' dates run from the year's first day to today, and a last date before the first
    // beeps.
    start(LabelsMask3);
    ASSERT_TRUE(user.hasWindow("Report Options"));
    EXPECT_EQ(DATE_BEG, DATE(3, 1, 2025));
    EXPECT_EQ(DATE_END, DATE(8, 10, 2025));
    auto w = user.window("Report Options");
    const int beeps = user.beeps();
    w.type("?DATE_END", "28/02/2025");
    EXPECT_EQ(user.beeps(), beeps + 1);
    w.press("?CancelButton");
    user.run();
    // Cancelling still leaves report 9's sorts stored.
    EXPECT_EQ(storedSorts(9), "100Nd");

    // With the listing's record there, its ranges and sorts are copied.
    onThread([] {
        // Saves sorts 2 and 2 into report 3's defaults, then finds and deletes report 9's record
        // so the labels must start from report 3's.
        GetReportDefaults(3);
        model::DEF().SORT1() = 2;
        model::DEF().SORT2() = 2;
        model::Defaults().PUT();
        model::Defaults().CLEAR();
        model::DEF().REP_NO() = 9;
        model::Defaults().GET(model::Defaults().KEY("DEF:REP_KEY"));
        model::Defaults().DELETE();
    });
    start(LabelsMask3);
    user.window("Report Options").press("?CancelButton");
    user.run();
    // The first two sort characters show report 3's sorts were copied.
    EXPECT_EQ(storedSorts(9).substr(0, 2), "22");
}

}  // namespace
