// Option windows, defaults forms and choosers as a user drives them.
#include "tests/reports/report_register.h"

#include "platform/system/ini.h"
#include "reports/asset_queue.h"
#include "reports/report_options.h"
#include "reports/report_request.h"
#include "tests/support/scratch_dir.h"
#include "ui/access.h"

#include "register/code_renumbering.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

// With a year end in February, period 1 is March and period 12 is February, so a working date's
// period is its month's place counted from March: August 2025 is period 6 and January 2026 is
// period 11.
TEST(ReportPeriods, TheWorkingDateGivesThePeriodOfAFebruaryYearEnd)
{
    const DayNumber yearEnd = DATE(2, 28, 2026);
    struct Case {
        DayNumber working;
        int period;
        const char* month;
    } cases[] = {
        {DATE(3, 10, 2026), 1, "March    "},
        {DATE(2, 15, 2026), 12, "February "},
        {DATE(1, 20, 2026), 11, "January  "},
        {DATE(8, 1, 2025), 6, "August   "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(defaultReportPeriod(c.working, yearEnd), c.period);
        // Month names come back padded with blanks to nine characters, the length of "September",
        // so each expected text keeps its trailing blanks.
        EXPECT_EQ(periodMonthName(c.period, yearEnd), c.month);
    }
    // Period 0 names the year-end month, the same text as period 12.
    EXPECT_EQ(periodMonthName(0, yearEnd), "February ");
}

struct OptionWindows : ReportRegister {
    // Members are built in declaration order, so windir must come before useWindir, which is built
    // from windir's path.
    testsupport::ScratchDir windir{"tarvel-report-options-windir"};
    testsupport::WindowsDirectory useWindir{windir.path()};
    // The names of the report procedures called during a test, in call order.
    std::vector<std::string> ran;

    void SetUp() override
    {
        ReportRegister::SetUp();
        // Group codes 1 and 2 give the range ends the option window fills in, and one asset in
        // each group lets a range test tell which side it kept.
        onThread([] {
            group(1, "Plant");
            group(2, "Vehicles");
            costCentre(1, "Head Office");
            department(1, "Works");
            asset({.number = "A1", .group = 1});
            asset({.number = "A2", .group = 2});
        });
        model::Cur_Date = DATE(8, 10, 2025);   // period 6 of a February year end
        // Each procedure only records its own name, so a test can see which report a chooser's
        // radio ran without printing it.
        for (const char* name : {"DefferredTaxDep", "TaxValueDep", "MonthlyDep", "ReplacementRep", "AssetListingRep"})
            registerReportProcedure(name, [this, name] { ran.push_back(name); });
    }
    void TearDown() override
    {
        // The delete test installs an access check, and clearing it here keeps that check from
        // reaching later tests.
        ui::setAccessCheck(nullptr);
        onThread([] { dropReportRequest(); });
        ReportRegister::TearDown();
    }
};

TEST_F(OptionWindows, AFirstOpeningAddsTheDefaultsAndOkKeepsTheRequest)
{
    // The first opening for report 2 stores a defaults record, which storedSorts(2) reads at the
    // end.
    start(DepreciationMask);
    ASSERT_TRUE(user.hasWindow("Depreciation Reports"));
    user.window("Depreciation Reports").pickRadio("?Loc:Option:Radio4");
    user.window("Depreciation Reports").press("?OkButton");
    ASSERT_TRUE(user.hasWindow("Report Options"));
    auto w = user.window("Report Options");
    // The default period comes from Cur_Date: August is period 6, and the group range spans the
    // first and last groups by name.
    EXPECT_EQ(w.read("?Loc:Period"), "6");
    EXPECT_EQ(w.read("?MonthName"), "August");
    EXPECT_EQ(w.read("?FromGrpDesc"), "Plant");
    EXPECT_EQ(w.read("?ToGrpDesc"), "Vehicles");
    EXPECT_FALSE(w.enabled("?Loc:Sort1:Radio1"));
    // 0 and 13 are refused with a beep; the period keeps its last value.
    for (const char* refused : {"0", "13"}) {
        const int beeps = user.beeps();
        w.type("?Loc:Period", refused);
        EXPECT_EQ(user.beeps(), beeps + 1) << refused;
        EXPECT_EQ(GLO_RepPeriod, 6);
    }
    // Period 3 counts March 1, April 2, May 3, so the month shown is May.
    w.type("?Loc:Period", "3");
    EXPECT_EQ(w.read("?MonthName"), "May");
    w.press("?OkButton");
    EXPECT_FALSE(user.hasWindow("Depreciation Reports"));
    EXPECT_EQ(ran, std::vector<std::string>{"TaxValueDep"});
    EXPECT_EQ(response, 2);   // the chooser closes with 2
    EXPECT_EQ(storedSorts(2), "100Nd");
    EXPECT_EQ(GLO_RepPeriod, 3);
    // Both assets are queued because the range runs from Plant to Vehicles.
    EXPECT_EQ(AssetQueue.RECORDS(), 2);
}

TEST_F(OptionWindows, PendingCodesAreRenumberedBeforeTheWindowReadsThem)
{
    std::vector<int> tables;
    // The hook records each table it is asked to renumber, then does the real renumbering so the
    // window reads the new codes.
    setCodeRenumbering([&tables](int table) {
        tables.push_back(table);
        reg::ResortCodes(static_cast<reg::CodeTable>(table));
    });
    // The two flags at 1 ask for renumbering, and departments, left at 0, ask for none; afterwards
    // tables 1 and 3 were renumbered, in that order, and both flags read 0.
    model::GLO_SortCc = 1;
    model::GLO_SortDep = 0;
    model::GLO_SortGrp = 1;
    start(ReportOptions2);
    // The hook is removed right after the start, so the window's own reads, and any later test,
    // see no hook.
    setCodeRenumbering(nullptr);
    EXPECT_EQ(tables, (std::vector<int>{1, 3}));
    EXPECT_EQ(model::GLO_SortCc, 0);
    EXPECT_EQ(model::GLO_SortGrp, 0);
    std::vector<int> codes;
    onThread([&codes] {
        KeyedFile& groups = model::Group();
        // Walking the groups by their name key lists codes in description order, Plant then
        // Vehicles, which after renumbering reads 7 then 8.
        groups.SET(groups.KEY("GRP:GRP_NAME"));
        for (groups.NEXT(); ERRORCODE() == 0; groups.NEXT()) codes.push_back(model::GRP().GRP_CODE());
    });
    EXPECT_EQ(codes, (std::vector<int>{7, 8})) << "re-numbered in description order";
    auto w = user.window("Report Options");
    // The range still shows the same descriptions, so the range codes follow the renumbering.
    EXPECT_EQ(w.read("?FromGrpDesc"), "Plant");
    EXPECT_EQ(w.read("?ToGrpDesc"), "Vehicles");
    // Cancelling and running lets the runtime thread finish before the fixture tears down.
    w.press("?CancelButton");
    user.run();
}

TEST_F(OptionWindows, CancellingTheOptionWindowRunsNoReport)
{
    start(DepreciationMask);
    user.window("Depreciation Reports").pickRadio("?Loc:Option:Radio2");
    user.window("Depreciation Reports").press("?OkButton");
    user.window("Report Options").press("?CancelButton");
    user.run();
    EXPECT_FALSE(user.hasWindow("Depreciation Reports"));
    EXPECT_TRUE(ran.empty());
}

TEST_F(OptionWindows, ARangeCodeThatNamesNoRecordShowsBlankAndLeavesThatSideOpen)
{
    onThread([] {
        GetReportDefaults(2);
        // Code 77 names no group, so the To side shows blank and is not bounded; only the From
        // side, Vehicles, limits the queue, leaving A2 alone.
        model::DEF().TO_GRP() = 77;     // no such group
        model::DEF().FROM_GRP() = 2;    // "Vehicles"
        model::Defaults().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    });
    start(ReportOptions2);
    auto w = user.window("Report Options");
    EXPECT_EQ(w.read("?ToGrpDesc"), "");
    w.press("?OkButton");
    user.run();
    EXPECT_EQ(response, 1);
    ASSERT_EQ(AssetQueue.RECORDS(), 1);
    EXPECT_EQ(AssetQueue.entries().front().NO, "A2");
}

TEST_F(OptionWindows, AnEmptySelectionSaysSoAndAnswersCancelled)
{
    onThread([] {
        GetReportDefaults(2);
        model::DEF().FROM_GRP() = 2;
        // From code 2 up to code 1 holds no group, so OK finds nothing to queue.
        model::DEF().TO_GRP() = 1;      // Vehicles .. Plant: nothing between
        model::Defaults().PUT();
    });
    start(ReportOptions2);
    user.window("Report Options").press("?OkButton");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "No records found within specified range.");
    EXPECT_EQ(user.message().caption, "Report Writer");
    user.answer(Button::OK);
    user.run();
    EXPECT_FALSE(user.hasWindow("Report Options"));
    EXPECT_EQ(response, 2);
}

TEST_F(OptionWindows, TheReplacementCostChoiceReadsAnythingButTwoAsActualCost)
{
    struct Case {
        const char* stored;
        int read;
    } cases[] = {{"2", 2}, {"5", 1}, {"0", 1}, {"", 1}};
    for (const Case& c : cases) {
        PUTINI("tarvel", "RepInsRptCostType", c.stored, TarvelIni);
        ran.clear();
        GLO_ShowCostChoice = 1;
        start(ReplacementReport);
        auto w = user.window("Report Options");
        EXPECT_TRUE(w.visible("?GLO:CostPriceByte"));
        EXPECT_EQ(GLO_CostPriceByte, c.read) << c.stored;
        w.press("?OkButton");
        user.run();
        EXPECT_EQ(ran, std::vector<std::string>{"ReplacementRep"});
        EXPECT_EQ(GETINI("tarvel", "RepInsRptCostType", "", TarvelIni), std::to_string(c.read));
    }
    // From the depreciation chooser the choice is hidden.
    start(DepreciationMask);
    user.window("Depreciation Reports").pickRadio("?Loc:Option:Radio3");
    user.window("Depreciation Reports").press("?OkButton");
    EXPECT_FALSE(user.window("Report Options").visible("?GLO:CostPriceByte"));
    user.window("Report Options").press("?OkButton");
    user.run();
    EXPECT_EQ(ran.back(), "MonthlyDep");
}

TEST_F(OptionWindows, TheDeletedAssetsChoiceQueuesOnlyDeletedAssetsAndARebuildAgrees)
{
    // An indicator of "D" marks D1 as deleted, and the fixture's two assets carry no such mark.
    onThread([] { asset({.number = "D1", .indicator = "D"}); });
    std::vector<std::string> queued, rebuilt;
    // The procedure captures locals by reference, which is sound only because it runs inside
    // user.run below, while they still exist.
    registerReportProcedure("DeletedAssetsMove", [&] {
        const ReportRequest r = threadReportRequest();
        for (const auto& e : r.queue) queued.push_back(e.NO);
        // The rebuilt queue must agree with the queue handed over, so a rebuild keeps the
        // deleted-only choice.
        for (const auto& e : r.rebuildQueue()) rebuilt.push_back(e.NO);
    });
    start(MovementsMask);
    user.window("Movements Reports ...").press("?OkButton");   // the first choice
    user.window("Deleted Assets Report Options ").press("?OkButton");
    user.run();
    EXPECT_EQ(queued, std::vector<std::string>{"D1"});
    EXPECT_EQ(rebuilt, std::vector<std::string>{"D1"});
    // The deleted-only flag reads 0 again once the run ends.
    EXPECT_EQ(GLO_DeletedOnly, 0);
}

// The defaults form opened from an option window's "Change &Defaults".
struct DefaultsForm : OptionWindows {
    void openForm()
    {
        start(ReportOptions2);
        // Button3 is the option window's "Change &Defaults".
        user.window("Report Options").press("?Button3");
        ASSERT_TRUE(user.hasWindow("Changing Defaults"));
    }
    // Each call looks the window up by its title.
    DriverWindow form() { return user.window("Changing Defaults"); }
};

TEST_F(DefaultsForm, OkRefusesASequenceTheQueueWouldRefuse)
{
    openForm();
    form().pickRadio("?DEF:SORT1:Radio2");   // Group
    // A third level without a second is refused with a message before anything is stored.
    form().pickRadio("?DEF:SORT3:Radio2");   // third Cost Centre, no second
    form().press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "You must select a second sort sequence !");
    user.answer(Button::OK);
    user.run();
    // Group chosen again at the second level: the radio rules forbid it.
    EXPECT_FALSE(form().enabled("?DEF:SORT2:Radio1"));
    EXPECT_TRUE(form().enabled("?DEF:SORT2:Radio2"));
    EXPECT_TRUE(user.hasWindow("Changing Defaults"));
    form().close();
    user.run();
    // Closing the form by its close box stores nothing, so report 2 keeps the defaults its first
    // opening wrote.
    EXPECT_EQ(storedSorts(2), "100Nd");
}

TEST_F(DefaultsForm, AStoredRepeatIsRefusedWithTheQueuesText)
{
    onThread([] {
        GetReportDefaults(2);
        model::DEF().SORT1() = 2;
        model::DEF().SORT2() = 1;   // Group then Group
        model::Defaults().PUT();
    });
    openForm();
    // The radio rules hold from the opening.
    EXPECT_FALSE(form().enabled("?DEF:SORT2:Radio1"));
    EXPECT_FALSE(form().enabled("?DEF:SORT3:Radio1"));
    form().press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    // The refusal text is built from the stored sort values 2, 1 and 0.
    EXPECT_EQ(user.message().text, invalidSortText(2, 1, 0));
    user.answer(Button::OK);
    user.run();
    EXPECT_TRUE(user.hasWindow("Changing Defaults"));
    form().press("?Cancel");
    user.run();
}

TEST_F(DefaultsForm, SummaryClearsSubAssetTotalsAndYesSaves)
{
    openForm();
    form().check("?Loc:Sub_Ass", true);
    // Radio2 chooses a summary, which disables sub-asset totals and clears their tick.
    form().pickRadio("?Loc:Notes:Radio2");
    EXPECT_FALSE(form().enabled("?Loc:Sub_Ass"));
    form().pickRadio("?DEF:SORT1:Radio3");   // Cost Centre
    form().pickRadio("?DEF:SORT2:Radio1");   // Group
    form().press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "Do you want to save these changes ?");
    user.answer(Button::Yes);
    user.run();
    EXPECT_FALSE(user.hasWindow("Changing Defaults"));
    EXPECT_EQ(storedSorts(2), "310Ns");
    // The option window shows what was saved.
    auto w = user.window("Report Options");
    // The option window's first sort radio reads 3, the Cost Centre just saved.
    EXPECT_EQ(w.window().control(w.feq("?Loc:Sort1"))->selected, 3);
    w.press("?CancelButton");
    user.run();
}

// Another station saves the defaults while the form is open: the refused
// save shows the stored options with their rules, and the next OK keeps
// them rather than writing back the options shown before.
TEST_F(DefaultsForm, ARefusedSaveShowsTheStoredOptionsAndKeepsThem)
{
    openForm();
    form().pickRadio("?DEF:SORT1:Radio2");   // Group
    // This write plays the other station, changing the record under the open form.
    onThread([] {
        GetReportDefaults(2);
        model::DEF().SORT1() = 3;   // Cost Centre
        model::DEF().DET_SUM() = "s";
        model::Defaults().PUT();
        EXPECT_EQ(ERRORCODE(), 0);
    });
    form().press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::Yes);
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "This record was changed by another station.");
    user.answer(Button::OK);
    user.run();
    ASSERT_TRUE(user.hasWindow("Changing Defaults"));
    // After the refusal the form shows the stored summary with Cost Centre first, and the rules
    // follow those values rather than the Group picked before.
    EXPECT_FALSE(form().enabled("?Loc:Sub_Ass")) << "a summary takes no sub-asset totals";
    EXPECT_FALSE(form().enabled("?DEF:SORT2:Radio2")) << "cost centre is the first level";
    form().press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::Yes);
    user.run();
    EXPECT_FALSE(user.hasWindow("Changing Defaults"));
    // The second OK writes the stored options, not the Group pick, so the stored text differs from
    // the "310Ns" an unchanged sort would give.
    EXPECT_EQ(storedSorts(2), "300Ns");
    user.window("Report Options").press("?CancelButton");
    user.run();
}

TEST_F(DefaultsForm, NoKeepsTheEditsUnsavedAndTheCloseBoxActsAsCancel)
{
    openForm();
    form().pickRadio("?DEF:SORT1:Radio2");
    form().press("?OK");
    // No leaves the form, saves nothing and keeps the edited buffer.
    user.answer(Button::No);
    user.run();
    EXPECT_EQ(GLO_DefaultsSaved, 0);
    EXPECT_EQ(storedSorts(2), "100Nd");
    // The window runs with the edited buffer until it reads the record again.
    EXPECT_EQ(user.window("Report Options").window().control(user.window("Report Options").feq("?Loc:Sort1"))->selected, 2);
    user.window("Report Options").press("?Button3");
    form().pickRadio("?DEF:SORT1:Radio4");
    form().close();
    user.run();
    // The close box, like a cancel, sets GLO_DefaultsSaved to 1 and makes the option window read
    // the stored record again.
    EXPECT_EQ(GLO_DefaultsSaved, 1);
    // The stored record was read again: the first level is Asset Number.
    EXPECT_EQ(user.window("Report Options").window().control(user.window("Report Options").feq("?Loc:Sort1"))->selected, 1);
    user.window("Report Options").press("?CancelButton");
    user.run();
}

TEST_F(DefaultsForm, AnUnchangedSaveAnswersOkUnlessAFollowUpIsPending)
{
    onThread([] { GetReportDefaults(2); });
    // Each pass saves the record unchanged: without a pending follow-up the answer is 1, and with
    // 2001 pending it is 2.
    for (const int followUp : {0, 2001}) {
        SCOPED_TRACE(followUp);
        model::GLO_FollowUp = followUp;
        // The lambda fetches report 2's record into the buffer before calling UpdateDefaults2, and
        // user.run pumps until the form waits for the user.
        runtime.START([this] {
            model::Defaults().CLEAR();
            model::DEF().REP_NO() = 2;
            model::Defaults().GET(model::Defaults().KEY("DEF:REP_KEY"));
            model::GLO_Request = 2;
            UpdateDefaults2();
            response = model::GLO_Response;
        });
        user.run();
        form().press("?OK");
        ASSERT_TRUE(user.messageWaiting());
        user.answer(Button::Yes);
        user.run();
        EXPECT_FALSE(user.hasWindow("Changing Defaults"));
        EXPECT_EQ(response, followUp == 0 ? 1 : 2);
    }
    // Resetting the follow-up keeps it from reaching later tests.
    model::GLO_FollowUp = 0;
    EXPECT_EQ(storedSorts(2), "100Nd");
}

TEST_F(DefaultsForm, DeleteNeedsTheOkRight)
{
    // The check returns 1 for any name and level, the right the existing comment calls Access
    // only.
    ui::setAccessCheck([](const std::string&, long) { return 1L; });   // Access only
    onThread([] { GetReportDefaults(2); });
    runtime.START([this] {
        model::Defaults().CLEAR();
        model::DEF().REP_NO() = 2;
        model::Defaults().GET(model::Defaults().KEY("DEF:REP_KEY"));
        model::GLO_Request = 3;
        UpdateDefaults2();
        response = model::GLO_Response;
    });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Access Restricted");
    // Answering the first button offered keeps the test free of the message's button set.
    user.answer(user.message().buttonValues().front());
    user.run();
    // The refusal answers 2 and leaves the stored defaults as they were.
    EXPECT_EQ(response, 2);
    EXPECT_EQ(storedSorts(2), "100Nd");
}

}  // namespace
