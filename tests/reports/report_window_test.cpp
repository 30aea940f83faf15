// The report run with its progress window, as a user drives it: timer
// slices with progress, Cancel in the middle of the pass, the preview and
// the printer, the register without settings, and the request kept by OK.
#include "platform/values/time_slice.h"
#include "tests/reports/report_register.h"

#include "platform/reports/page_print_request.h"
#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "reports/asset_queue.h"
#include "reports/book_value.h"
#include "reports/report_request.h"
#include "reports/report_run.h"

#include <gtest/gtest.h>

#include <memory>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

// Eight assets, A0 to A7, at the default cost of 1000.00 each, all in one group, cost centre and
// department. The queue is sorted on code 1 over every range, for period 5, in detail without
// sub-totals.
struct ReportWindow : ReportRegister {
    RecordingPagePrinter printer;

    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Plant");
            costCentre(1, "Head Office");
            department(1, "Works");
            for (int i = 0; i < 8; ++i) asset({.number = "A" + std::to_string(i)});
            BuildAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
            // Period 5 with a year end of February 2026 gives the title "End of July 2025".
            GLO_RepPeriod = 5;
            GLO_DetSum = "d";
            GLO_SubTot = "N";
        });
        // One step per timer event makes progress depend only on the number of events; TearDown
        // sets it back to 0.
        platform::TimeSlice::setFixedSteps(1);   // one step per timer event
        setPagePrinter(&printer);
    }
    void TearDown() override
    {
        setPagePrinter(nullptr);
        platform::TimeSlice::setFixedSteps(0);
        onThread([] { dropReportRequest(); });
        ReportRegister::TearDown();
    }

    // The text of every page the printer was asked for.
    std::vector<std::string> printedText()
    {
        std::vector<std::string> lines;
        // Only the first request is read; its pages are numbered from 1.
        const PagePrintRequest& request = *printer.requests().front();
        for (std::size_t i = 1; i <= request.pages.size(); ++i) {
            Page p;
            std::string error;
            EXPECT_TRUE(readQueuedPage(request.pages, i, p, error)) << error;
            for (auto& l : pageText(p)) lines.push_back(l);
        }
        return lines;
    }
};

TEST_F(ReportWindow, ThePassRunsInSlicesThenPreviewsAndPrints)
{
    start(BookValueDep);
    ASSERT_TRUE(user.hasWindow("Generating Report"));
    // After two events two of the eight assets are done: 2 of 8 is 25%, shown with a leading
    // space.
    EXPECT_EQ(user.window("Generating Report").read("?ProgressPctText"), "0% Completed");
    user.fireTimers();
    user.fireTimers();
    EXPECT_EQ(user.window("Generating Report").read("?ProgressPctText"), " 25% Completed");
    // The count limit ends the loop even if the window never closes.
    for (int i = 0; i < 8 && user.hasWindow("Generating Report"); ++i) user.fireTimers();
    EXPECT_FALSE(user.hasWindow("Generating Report"));
    ASSERT_TRUE(user.hasWindow("Report Preview"));
    user.window("Report Preview").menu("?Print");
    ASSERT_EQ(printer.requests().size(), 1u);
    EXPECT_EQ(printer.requests().front()->title, "Book Value Report as at End of July 2025");
    const auto lines = printedText();
    // 8 assets at 1000.00 each give a quantity of 8 and 8,000.00.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("COMPANY TOTALS 8 8,000.00", 0) == 0; }),
              lines.end());
    // Answering the print request lets BookValueDep return, and response becomes 1.
    printer.requests().front()->answerWith(PrintOutcome::Printed, "");
    user.run();
    EXPECT_EQ(response, 1);
}

TEST_F(ReportWindow, CancelInTheMiddleOfThePassDiscardsThePages)
{
    start(BookValueDep);
    user.fireTimers();
    user.fireTimers();
    // Cancel after two slices: no preview, no print request, and a response of 2.
    user.window("Generating Report").press("?ProgressCancel");
    user.run();
    EXPECT_FALSE(user.hasWindow("Generating Report"));
    EXPECT_FALSE(user.hasWindow("Report Preview"));
    EXPECT_TRUE(printer.requests().empty());
    EXPECT_EQ(response, 2);
}

TEST_F(ReportWindow, ARegisterWithoutSettingsEndsAtOnceAsCancelled)
{
    onThread([] {
        // Deletes the only Control record, the one openRegister added.
        model::Control().SET();
        model::Control().NEXT();
        model::Control().DELETE();
    });
    start(BookValueDep);
    EXPECT_FALSE(user.hasWindow("Generating Report"));
    EXPECT_FALSE(user.hasWindow("Report Preview"));
    EXPECT_EQ(response, 2);
}

TEST_F(ReportWindow, TheReportReadsTheRequestItsOkKeptNotTheGlobalsOfLater)
{
    onThread([] {
        // The request built in SetUp is kept first. Then a queue over "ZZZ" ranges that selects
        // nothing and period 11 stand for another window's later choices; the report must still
        // print July 2025 and A7.
        keepReportRequest();
        // Another option window builds its own selection meanwhile.
        BuildAssetQueue("1", "0", "0", "ZZZ", "ZZZ", "ZZZ", "ZZZ", "ZZZ", "ZZZ");
        GLO_RepPeriod = 11;
    });
    ASSERT_EQ(AssetQueue.RECORDS(), 0);
    start(BookValueDep);
    for (int i = 0; i < 12 && user.hasWindow("Generating Report"); ++i) user.fireTimers();
    user.window("Report Preview").menu("?Print");
    ASSERT_EQ(printer.requests().size(), 1u);
    EXPECT_EQ(printer.requests().front()->title, "Book Value Report as at End of July 2025");
    const auto lines = printedText();
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("A7 Asset A7", 0) == 0; }),
              lines.end());
    // A cancelled print still ends the procedure with a response of 1.
    printer.requests().front()->answerWith(PrintOutcome::Cancelled, "");
    user.run();
    EXPECT_EQ(response, 1);
}

// Another station posts a disposal of asset A0 (after the period, so the
// report adds its 4000.00 back) while the pass runs.
struct ChangedUnderThePass : ReportWindow {
    // A second connection to Sales, opened shared, that posts sales as another station would.
    std::unique_ptr<KeyedFile> station;

    void SetUp() override
    {
        ReportWindow::SetUp();
        onThread([this] {
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "A0";
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            // A0 is marked with SAL_IND "S" before the pass, so the sale posted later falls on a
            // sold asset.
            model::ASS().SAL_IND() = "S";
            model::AssetMaster().PUT();
            ASSERT_EQ(ERRORCODE(), 0);
            station = std::make_unique<KeyedFile>(model::salesDeclaration(), model::Sales().NAME());
            station->OPEN(AccessMode::Shared);
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        });
    }
    void TearDown() override
    {
        onThread([this] { station.reset(); });
        ReportWindow::TearDown();
    }

    void postSale()
    {
        onThread([this] {
            station->CLEAR();
            // A Record over the station's own buffer, so fields are set by name without the
            // model's SAL view.
            Record sal(model::SalesRecord::LAYOUT(), station->record(), station->buffer().memos);
            sal.field("ASSETNO").set("A0");
            // Period 8 is after period 5. The part is added back, so the totals become 8 + 1 = 9
            // and 8,000.00 + 4,000.00 = 12,000.00.
            sal.field("PERIOD").set(8);
            sal.field("QTY").set(Decimal(1));
            sal.field("COST_PRICE").set(D("4000.00"));
            station->ADD();
            EXPECT_EQ(ERRORCODE(), 0) << ERROR();
        });
    }

    std::string companyLine()
    {
        // Returns the first line starting with COMPANY TOTALS, or an empty string if there is
        // none.
        for (const auto& l : printedText())
            if (l.rfind("COMPANY TOTALS", 0) == 0) return l;
        return {};
    }
};

TEST_F(ChangedUnderThePass, APassThatSawAChangeRunsAgain)
{
    start(BookValueDep);
    user.fireTimers();
    user.fireTimers();   // A0 printed as it was
    postSale();
    // A rerun needs more timer events, so the limit is 30.
    for (int i = 0; i < 30 && user.hasWindow("Generating Report"); ++i) user.fireTimers();
    user.window("Report Preview").menu("?Print");
    ASSERT_EQ(printer.requests().size(), 1u);
    EXPECT_EQ(companyLine().rfind("COMPANY TOTALS 9 12,000.00", 0), 0u) << companyLine();
    printer.requests().front()->answerWith(PrintOutcome::Printed, "");
    user.run();
    EXPECT_EQ(response, 1);
}

TEST_F(ChangedUnderThePass, TheThirdPassReadsInsideOneTransaction)
{
    start(BookValueDep);
    user.fireTimers();
    postSale();
    for (int i = 0; i < 9; ++i) user.fireTimers();   // the first pass ends and the second starts
    ASSERT_TRUE(user.hasWindow("Generating Report"));
    user.fireTimers();
    // A second sale posted during the second pass. Two parts of 4,000.00 give a quantity of 10 and
    // 8,000.00 + 8,000.00 = 16,000.00.
    postSale();
    for (int i = 0; i < 30 && user.hasWindow("Generating Report"); ++i) user.fireTimers();
    user.window("Report Preview").menu("?Print");
    ASSERT_EQ(printer.requests().size(), 1u);
    EXPECT_EQ(companyLine().rfind("COMPANY TOTALS 10 16,000.00", 0), 0u) << companyLine();
    printer.requests().front()->answerWith(PrintOutcome::Printed, "");
    user.run();
    EXPECT_EQ(response, 1);
}

}  // namespace
