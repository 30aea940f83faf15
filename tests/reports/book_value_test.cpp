// The book value reports printed into pages, read back as data: headings,
// lines, sub-asset totals, level and company totals, each total equal to the
// lines below it.
#include "tests/reports/report_register.h"
#include "tests/reports/report_pages.h"

#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "reports/asset_queue.h"
#include "reports/book_value.h"
#include "reports/report_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

// x positions of the six amount columns read with Row::amount; QtyX is the quantity column. The
// tests below read 133 as cost, 182 as MTD, 206 as YTD and 255 as N.B.V.
constexpr int AmountX[] = {133, 157, 182, 206, 230, 255};
constexpr int QtyX = 120;

// print fills pages, company and title, and then rows parsed from the pages.
struct BookValuePages : ReportRegister {
    std::vector<Page> pages;
    std::vector<Row> rows;   // rows below the page header, in order
    ReportValues company;
    std::string title;

    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Plant");
            group(2, "Vehicles");
            costCentre(1, "Head Office");
            costCentre(2, "Branch");
            department(1, "Works");
            asset({.number = "100", .subCode = "A", .cost = "1000.00", .priorYear = "100.00", .bought = DATE(3, 5, 2024)});
            asset({.number = "100", .subCode = "B", .cost = "500.00", .method = 6, .monthly = "5.00"});
            // Only 100B gets a Variation record (7 years), so its method prints "VAR 7YR" while
            // 200's prints blank.
            model::Variation().CLEAR();
            model::VAR().ASSETNO() = "100";
            model::VAR().SUBCODE() = "B";
            model::VAR().YEARS() = 7;
            add(model::Variation());
            asset({.number = "200", .cost = "300.00", .method = 6, .monthly = "3.00"});   // no Variation record
            asset({.number = "300", .group = 2, .costCentre = 2, .cost = "2500.50", .method = 129,
                   .rate = "12.50", .monthly = "20.25"});
            asset({.number = "400", .group = 2, .cost = "80.00", .method = 9, .monthly = "1.00"});
            asset({.number = "410", .group = 2, .cost = "80.00", .method = 4});
        });
    }

    // Builds the asset queue with the three sort codes and open bounds, and prints the report on
    // the thread. The rows are parsed afterwards.
    void print(const ReportDefinition& def, const char* s1, const char* s2, const char* s3, const char* detSum,
               const char* subTot, int period = 5)
    {
        onThread([&] {
            BuildAssetQueue(s1, s2, s3, "", "", "", "ZZ", "ZZ", "ZZ");
            printReport(def, detSum, subTot, period, pages, company, title);
        });
        rows = readRows(pages);
    }

    // Every totals row equals the sum of the detail rows of its group.
    void expectTotalsAreSumsOfLines()
    {
        // Seven values per accumulator: quantity, then the six amounts in AmountX order.
        std::vector<Decimal> sum[4];   // levels 1..3, company (0 unused -> company)
        for (auto& s : sum) s.assign(7, Decimal{});
        auto values = [](const Row& r) {
            std::vector<Decimal> v{r.amount(QtyX)};
            for (int x : AmountX) v.push_back(r.amount(x));
            return v;
        };
        int totals = 0;
        // Each detail row adds into all four accumulators. A totals row is compared with its own
        // level's sum, and only that sum is reset, so a higher level always sums the detail rows
        // directly.
        for (const Row& r : rows) {
            const std::string first = r[7];
            // Rows with nothing at x 7 are skipped. Sub-asset totals are skipped so that asset
            // 100's lines are not counted twice.
            if (first.empty() || r[30] == "* SUB-ASSETS TOTAL *") continue;
            int level = -1;
            if (first == "* TOTALS FOR") level = 1;
            if (first == "** TOTALS FOR") level = 2;
            if (first == "*** TOTALS FOR") level = 3;
            if (first == "COMPANY TOTALS") level = 0;
            // Group and cost-centre headings start with '*' but are not totals; they carry no
            // amounts.
            if (level < 0 && first[0] == '*') continue;   // a heading
            const auto v = values(r);
            if (level < 0) {
                for (auto& s : sum)
                    for (std::size_t i = 0; i < v.size(); ++i) s[i] = s[i] + v[i];
                continue;
            }
            ++totals;
            EXPECT_EQ(v, sum[level]) << first << " on page " << r.page;
            sum[level].assign(7, Decimal{});
        }
        // Requires at least one totals row, so the check cannot pass on a report with none.
        EXPECT_GT(totals, 0);
    }

    std::vector<std::string> column(int x)
    {
        std::vector<std::string> out;
        // A row with nothing printed at x gives an empty string, keeping the list aligned with
        // rows.
        for (const Row& r : rows) out.push_back(r[x]);
        return out;
    }
};

TEST_F(BookValuePages, DetailByGroupAndCostCentreWithSubAssetTotals)
{
    // Detail mode, grouped by group then cost centre, with sub-asset totals on ("Y").
    print(bookValueDefinition(), "2", "2", "0", "d", "Y");
    ASSERT_EQ(pages.size(), 2u) << "the second group starts a new page";
    EXPECT_EQ(title, "Book Value Report as at End of July 2025");
    EXPECT_EQ(textAt(pages[0], 0, 0), "");
    EXPECT_FALSE(findText(pages[0], "Tarvel Test Company").empty());
    EXPECT_FALSE(findText(pages[1], "Book Value Report as at End of July 2025").empty());
    EXPECT_FALSE(findText(pages[1], "Page :").empty());

    EXPECT_EQ(column(7), (std::vector<std::string>{
                             "* GROUP         : Plant", "** Cost Centre  : Head Office", "100     A", "100     B",
                             "100", "200", "** TOTALS FOR", "* TOTALS FOR",
                             // page 2
                             "* GROUP         : Vehicles", "** Cost Centre  : Branch", "300", "** TOTALS FOR",
                             "** Cost Centre  : Head Office", "400", "410", "** TOTALS FOR", "* TOTALS FOR",
                             "COMPANY TOTALS"}))
        << "a sub-asset total after the last line of asset 100";
    EXPECT_EQ(column(30), (std::vector<std::string>{"", "", "Asset 100A", "Asset 100B", "* SUB-ASSETS TOTAL *",
                                                    "Asset 200", "Head Office", "Plant", "", "", "Asset 300",
                                                    "Branch", "", "Asset 400", "Asset 410", "Head Office",
                                                    "Vehicles", ""}));
    EXPECT_EQ(column(101), (std::vector<std::string>{"", "", "SL 20%", "VAR 7YR", "", "", "", "", "", "",
                                                     "SL 12.5%", "", "", "", "IMM W/O", "", "", ""}))
        << "no variation record and an unknown code print blank; the transfer mark is read off";
    EXPECT_EQ(rows[2][85], "5/03/2024");
    EXPECT_EQ(rows[4][85], "") << "the sub-asset total has no date";
    EXPECT_EQ(rows[2][QtyX], "1");
    EXPECT_EQ(rows[4][QtyX], "2");
    // 1000.00 + 500.00, the costs of sub-assets A and B.
    EXPECT_EQ(rows[4].amount(133), D("1500.00"));
    EXPECT_EQ(rows[10].amount(182), D("20.25")) << "MTD";
    // 5 periods × 20.25 = 101.25, and 2500.50 − 101.25 = 2399.25 for the N.B.V. below.
    EXPECT_EQ(rows[10].amount(206), D("101.25")) << "YTD of five periods";
    EXPECT_EQ(rows[10].amount(255), D("2399.25")) << "N.B.V.";
    EXPECT_EQ(rows.back().page, 2) << "company totals follow the last group on its page";
    expectTotalsAreSumsOfLines();
    // 1000 + 500 + 300 + 2500.50 + 80 + 80 = 4460.50.
    EXPECT_EQ(company.amounts[BvCost], D("4460.50"));
}

TEST_F(BookValuePages, SummaryPrintsHeadingsAndTotalsOnlyWithoutPageBreaks)
{
    print(bookValueDefinition(), "2", "0", "0", "s", "Y");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(column(7), (std::vector<std::string>{"* GROUP         : Plant", "* TOTALS FOR",
                                                   "* GROUP         : Vehicles", "* TOTALS FOR", "COMPANY TOTALS"}));
    // Plant 1000 + 500 + 300 = 1800.00; Vehicles 2500.50 + 80 + 80 = 2660.50; their sum is the
    // company line.
    EXPECT_EQ(rows[1].amount(133), D("1800.00"));
    EXPECT_EQ(rows[3].amount(133), D("2660.50"));
    EXPECT_EQ(rows[4].amount(133), D("4460.50"));
}

TEST_F(BookValuePages, ByAssetNumberPrintsLinesAndCompanyTotalsOnly)
{
    print(bookValueDefinition(), "1", "0", "0", "d", "N");
    EXPECT_EQ(column(7), (std::vector<std::string>{"100     A", "100     B", "200", "300", "400", "410",
                                                   "COMPANY TOTALS"}));
    expectTotalsAreSumsOfLines();
}

TEST_F(BookValuePages, EverythingLeftOutPrintsZeroCompanyTotalsOnOnePage)
{
    onThread([] {
        // No asset was bought yet at period 1.
        model::AssetMaster().SET();
        // Walks the asset master from SET until NEXT leaves a nonzero ERRORCODE. Each record's buy
        // and depreciation start dates are moved past period 1.
        for (model::AssetMaster().NEXT(); ERRORCODE() == 0; model::AssetMaster().NEXT()) {
            model::ASS().BUYDATE() = DATE(6, 20, 2025);
            model::ASS().DEPBEGDT() = DATE(6, 20, 2025);
            model::AssetMaster().PUT();
        }
    });
    // Cleared before printing, so only this run's pages are read back.
    pages.clear();
    print(bookValueDefinition(), "2", "0", "0", "d", "N", 1);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][7], "COMPANY TOTALS");
    EXPECT_EQ(rows[0][133], "0.00");
    EXPECT_EQ(rows[0][QtyX], "0");
}

TEST_F(BookValuePages, AGroupWithoutItsRecordPrintsABlankDescription)
{
    // Group 7 has no group record, so the heading for this group must print an empty description.
    onThread([] { asset({.number = "700", .group = 7}); });
    print(bookValueDefinition(), "2", "0", "0", "s", "N");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][7], "* GROUP         :") << "not the description of the group looked up before";
    EXPECT_EQ(rows[1][7], "* TOTALS FOR");
    EXPECT_EQ(rows[1][30], "");
    EXPECT_EQ(rows[1].amount(133), D("1000.00"));
}

TEST_F(BookValuePages, TheNoSalesTitleIsNeverCut)
{
    // Period 7 gives September, two periods after the July of period 5.
    print(bookValueNoSalesDefinition(), "1", "0", "0", "d", "N", 7);
    EXPECT_EQ(title, "Book Value Report (Excluding Sales) as at End of September 2025");
    EXPECT_FALSE(findText(pages[0], "Book Value Report (Excluding Sales) as at End of September 2025").empty());
}

// A report given as data: one narrow amount column whose total outgrows it.
TEST_F(BookValuePages, ATotalTooWideForItsColumnPrintsHashesAndStaysExact)
{
    ReportDefinition narrow;
    narrow.name = "Narrow";
    narrow.title = "Narrow Report as at End of ";
    // The cost column has a picture seven characters wide.
    narrow.columns = {{"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
                      {"Qty", 120, 120, 0, "@n-7", ColumnValue::Quantity},
                      {"Cost", 133, 133, 0, "@n-7.2", ColumnValue::Amount, 0}};
    narrow.amountCount = 1;
    // Every line gets quantity 1 and 4321.09 whatever the asset is.
    narrow.compute = [](const AssetAsAt&, const ReportPeriod&, ReportValues& v) {
        v.quantity = Decimal(1);
        v.amounts[0] = D("4321.09");
    };
    print(narrow, "1", "0", "0", "d", "N");
    EXPECT_EQ(rows[0][133], "4321.09") << "a line that fits, without its separator";
    EXPECT_EQ(rows.back()[7], "COMPANY TOTALS");
    // Six lines make 6 × 4321.09 = 25926.54, eight characters, too wide for the seven-wide column.
    // It prints hashes, while the company values below stay exact.
    EXPECT_EQ(rows.back()[133], "#######");
    EXPECT_EQ(company.amounts[0], D("25926.54"));
    EXPECT_EQ(company.quantity, Decimal(6));
}

}  // namespace
