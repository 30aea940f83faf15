// The deferred tax and summary reports on the valuation register: every
// printed figure against the figures worked out by hand, and the
// identities that tie them to the book and tax value reports.
#include "tests/reports/valuation_register.h"

#include "reports/book_value.h"
#include "reports/deferred_tax.h"
#include "reports/summaries.h"
#include "reports/tax_value.h"

#include <map>

namespace {

using namespace reports_test;

using ValuationReports = ValuationRegister;

// The deferred tax page is laid out from 4 mm: its columns read 3 mm on.
constexpr int DtX[] = {85, 110, 135, 159, 184, 209, 233, 258};

TEST_F(ValuationReports, DeferredTaxEveryFigureAsWorkedOutByHand)
{
    print(deferredTaxDefinition(), "d", 5);
    EXPECT_EQ(title, "Deferred Tax Report as at End of July 2025");
    struct Line {
        const char* no;
        const char* v[8];   // YTD Depr, YTD Tax, Difference, Move, NBV, Tax Val, Timing, Balance
    } expected[] = {
        // 5 x 10 against 5 x 20; NBV 1200 - 50 - 300; tax 1200 - 100 - 400
        {"1001", {"50.00", "100.00", "-50.00", "-13.75", "850.00", "700.00", "150.00", "41.25"}},
        // allowance 60 in YTD Tax: 30 + 60
        {"1002", {"25.00", "90.00", "-65.00", "-17.88", "575.00", "510.00", "65.00", "17.88"}},
        // three held at the period: the period-3 part's months stay in the YTD
        // (3 x 5 and 3 x 8) but not in the values: NBV 1500 - 150 - 75
        {"1003", {"90.00", "144.00", "-54.00", "-14.85", "1,275.00", "1,200.00", "75.00", "20.63"}},
        // sold whole in period 2: nothing held, but its charge of periods 1
        // and 2 (2 x 10 and 2 x 12) is this year's; -4.00 x 27.5% = -1.10
        {"1004", {"20.00", "24.00", "-4.00", "-1.10", "0.00", "0.00", "0.00", "0.00"}},
        {"1005", {"45.00", "60.00", "-15.00", "-4.13", "765.00", "750.00", "15.00", "4.13"}},
        {"1006", {"35.00", "35.00", "0.00", "0.00", "595.00", "565.00", "30.00", "8.25"}},
        // tax starts after the year end: no allowance
        {"1007", {"20.00", "0.00", "20.00", "5.50", "480.00", "500.00", "-20.00", "-5.50"}},
        // allowance 4.99995 -> 5.00 in YTD Tax
        {"1008", {"10.00", "20.00", "-10.00", "-2.75", "323.33", "313.33", "10.00", "2.75"}},
        // 0.20 x 27.5% = 0.055: half a cent away from zero
        {"1009    01", {"5.00", "4.80", "0.20", "0.06", "95.00", "95.20", "-0.20", "-0.06"}},
        {"1009    02", {"5.00", "4.80", "0.20", "0.06", "95.00", "95.20", "-0.20", "-0.06"}},
    };
    std::vector<std::string> listed;
    for (const Row& r : rows)
        if (r[7] != "COMPANY TOTALS" && !r[7].empty()) listed.push_back(r[7]);
    // 1010 was bought after the 15th; 1011 is deleted; 1012 bought later;
    // one record each of 1005 and 1006.
    EXPECT_EQ(listed, (std::vector<std::string>{"1001", "1002", "1003", "1004", "1005", "1006", "1007", "1008",
                                                "1009    01", "1009    02"}));
    for (const Line& l : expected) {
        const Row* r = find(l.no);
        if (!r) continue;
        for (int i = 0; i < 8; ++i) EXPECT_EQ((*r)[DtX[i]], l.v[i]) << l.no << " column " << i;
    }
    // The two sub-assets share a level-3 group (their codes read as one
    // number): its deferred tax is 0.40 x 27.5% = 0.11, rounded once.
    const Row& totals = rows.back();
    ASSERT_EQ(totals[7], "COMPANY TOTALS");
    const char* sums[] = {"305.00", "482.60", "-177.60", "-48.85", "5,053.33", "4,728.73", "324.60", "89.28"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(totals[DtX[i]], sums[i]) << "column " << i;
}

// The book value line of an asset, field by field: Qty, Cost, Pr Yr,
// MTD, YTD, Acc and N.B.V.
constexpr int BvX[] = {120, 133, 157, 182, 206, 230, 255};

TEST_F(ValuationReports, BookValueKeepsTheYearsChargeOfAnAssetDisposedOfWholeWhateverTheClock)
{
    std::vector<std::vector<Row>> printed;
    for (DayNumber clock : {DATE(8, 1, 2025), DATE(1, 15, 2027)}) {
        setTestClock(clock, 0);
        print(bookValueDefinition(), "d", 5);
        setTestClock(0, 0);
        printed.push_back(rows);
        // 1004, sold whole in period 2: nothing held, its charge of periods
        // 1 and 2 (2 x 10.00) in the year to date and nowhere else.
        const Row* r = find("1004");
        ASSERT_NE(r, nullptr);
        const char* expected[] = {"0", "0.00", "0.00", "0.00", "20.00", "0.00", "0.00"};
        for (int i = 0; i < 7; ++i) EXPECT_EQ((*r)[BvX[i]], expected[i]) << "column " << i;
        // The same charge as the deferred tax report's "YTD Depr.".
        EXPECT_EQ(company.amounts[BvYtd], Decimal(305)) << "285.00 held and partly sold, 20.00 sold whole";
    }
    // Printed in 2025 or in 2027: the same pages but for the time printed.
    ASSERT_EQ(printed[0].size(), printed[1].size());
    for (std::size_t i = 0; i < printed[0].size(); ++i) EXPECT_EQ(printed[0][i].at, printed[1][i].at) << "row " << i;
    // Excluding sales, it is left out with every other asset sold this year.
    print(bookValueNoSalesDefinition(), "d", 5);
    for (const Row& row : rows) EXPECT_NE(row[7], "1004");
}

TEST_F(ValuationReports, DeferredTaxLevelThreeWorksItsSumsAgain)
{
    // Group, cost centre, department: 1001 and 1002 share a department.
    onThread([] {
        model::Control().SET();
        model::Control().NEXT();
        model::CNT().TAX_RATE() = D("0");
        model::Control().PUT();
    });
    print(deferredTaxDefinition(), "s", 5, "2", "2", "3");
    std::vector<std::string> labels;
    for (const Row& r : rows)
        if (r[7].find("TOTALS") != std::string::npos) labels.push_back(r[7] + " " + r[30]);
    EXPECT_FALSE(labels.empty());
    // A summary prints no asset lines.
    for (const Row& r : rows) EXPECT_NE(r[7], "1001");
    const ReportValues summary = company;
    print(deferredTaxDefinition(), "d", 5, "2", "2", "3");
    EXPECT_EQ(company.amounts, summary.amounts);
    // Level-3 lines (one department per cost centre) are worked from their
    // sums: cost centre 1 holds 1001, 1002, 1003, 1004, 1007, 1008 and the two 1009s.
    const Row* headOffice = nullptr;
    const Row* level3 = nullptr;
    for (const Row& r : rows) {
        if (r[7] == "*** TOTALS FOR") level3 = &r;
        if (r[7] == "** TOTALS FOR" && r[30] == "Head Office") headOffice = level3;
    }
    ASSERT_NE(headOffice, nullptr);
    // Differences: -50 - 65 - 54 - 4 + 20 - 10 + 0.2 + 0.2 = -162.60; timing
    // 150 + 65 + 75 + 0 - 20 + 10 - 0.4 = 279.60; x 27.5% = -44.715 and 76.89.
    EXPECT_EQ((*headOffice)[DtX[2]], "-162.60");
    EXPECT_EQ((*headOffice)[DtX[3]], "-44.72");
    EXPECT_EQ((*headOffice)[DtX[6]], "279.60");
    EXPECT_EQ((*headOffice)[DtX[7]], "76.89");
}

// Summary company totals: Qty, then the amounts (the cost reports' four).
struct SummaryCase {
    int period;
    const char* qty;
    const char* cost[4];         // Opening, Additions, Disposals, Closing
    const char* bookDepr[5];     // Opening, Current, Disposals, Closing, N.B.V.
    const char* taxDepr[5];
};

constexpr int SumX[] = {99, 149, 200, 251};
constexpr int DeprX[] = {99, 137, 175, 213, 251};

TEST_F(ValuationReports, SummariesForPeriodsZeroFiveAndTwelve)
{
    const SummaryCase cases[] = {
        // Period 0: the end of last year; every sale of this year put back,
        // the assets bought this year left out; one record each of 1005 and
        // 1006 (the copies standing before their first transfer).
        {0, "10", {"5,800.00", "0.00", "0.00", "5,800.00"},
         {"1,060.00", "0.00", "0.00", "1,060.00", "4,740.00"},
         {"1,330.00", "0.00", "0.00", "1,330.00", "4,470.00"}},
        // Period 5: 1012 left out; the period-3 and period-2 sales disposed of.
        {5, "12", {"5,800.00", "1,833.33", "1,300.00", "6,333.33"},
         {"1,060.00", "305.00", "485.00", "880.00", "5,453.33"},
         {"1,330.00", "482.60", "608.00", "1,204.60", "5,128.73"}},
        // Period 12: every asset and sale.
        {12, "12", {"5,800.00", "2,083.33", "1,800.00", "6,083.33"},
         {"1,060.00", "663.00", "575.00", "1,148.00", "4,935.33"},
         {"1,330.00", "968.04", "732.00", "1,566.04", "4,517.29"}},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE("period " + std::to_string(c.period));
        for (const ReportDefinition* def : {&bookCostSummaryDefinition(), &taxCostSummaryDefinition()}) {
            print(*def, "d", c.period);
            const Row& t = rows.back();
            ASSERT_EQ(t[7], "COMPANY TOTALS");
            EXPECT_EQ(t[89], c.qty) << def->name;
            for (int i = 0; i < 4; ++i) EXPECT_EQ(t[SumX[i]], c.cost[i]) << def->name << " " << i;
        }
        print(bookDeprSummaryDefinition(), "d", c.period);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(rows.back()[DeprX[i]], c.bookDepr[i]) << "book " << i;
        print(taxDeprSummaryDefinition(), "d", c.period);
        const int taxX[] = {99, 137, 175, 214, 251};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(rows.back()[taxX[i]], c.taxDepr[i]) << "tax " << i;
    }
    EXPECT_EQ(title, "Summary Report (Tax Values) as at End of February 2026");
}

TEST_F(ValuationReports, SummaryLinesOfSalesAndPurchases)
{
    struct Line {
        const char* no;
        const char* qty;
        const char* v[5];
    };
    print(bookCostSummaryDefinition(), "d", 5);
    const Line cost[] = {
        // bought in the year: Additions
        {"1002", "1", {"0.00", "600.00", "0.00", "600.00"}},
        // the period-8 part back in cost and quantity; the period-3 part disposed of
        {"1003", "3", {"2,000.00", "0.00", "500.00", "1,500.00"}},
        // sold whole: still printed
        {"1004", "0", {"800.00", "0.00", "800.00", "0.00"}},
        // bought after the 15th but in the period
        {"1010", "1", {"0.00", "400.00", "0.00", "400.00"}},
    };
    for (const Line& l : cost) {
        const Row* r = find(l.no);
        if (!r) continue;
        EXPECT_EQ((*r)[89], l.qty) << l.no;
        for (int i = 0; i < 4; ++i) EXPECT_EQ((*r)[SumX[i]], l.v[i]) << l.no << " " << i;
    }
    for (const Row& r : rows) EXPECT_NE(r[7], "1012");
    print(taxDeprSummaryDefinition(), "d", 5);
    const Line tax[] = {
        // the sold part's tax of periods 1 to 3 (its sale period) and its prior years
        {"1003", "3", {"240.00", "144.00", "84.00", "300.00", "1,200.00"}},
        // allowance in the year inside Current Depr
        {"1002", "1", {"0.00", "90.00", "0.00", "90.00", "510.00"}},
        {"1008", "1", {"0.00", "20.00", "0.00", "20.00", "313.33"}},
    };
    const int taxX[] = {99, 137, 175, 214, 251};
    for (const Line& l : tax) {
        const Row* r = find(l.no);
        if (!r) continue;
        for (int i = 0; i < 5; ++i) EXPECT_EQ((*r)[taxX[i]], l.v[i]) << l.no << " " << i;
    }
}

// Asset label -> amount at x, over the asset lines of the rows.
std::map<std::string, std::string> column(const std::vector<Row>& rows, int x)
{
    std::map<std::string, std::string> m;
    for (const Row& r : rows)
        if (!r[7].empty() && r[7] != "COMPANY TOTALS" && r[7].find('*') == std::string::npos) m[r[7]] = r[x];
    return m;
}

TEST_F(ValuationReports, EveryReportGivesAnAssetTheSameValues)
{
    for (int period : {5, 12}) {
        SCOPED_TRACE("period " + std::to_string(period));
        print(bookValueDefinition(), "d", period);
        const auto bookNbv = column(rows, 255);
        print(taxValueDefinition(), "d", period);
        const auto taxValue = column(rows, 255);
        print(deferredTaxDefinition(), "d", period);
        const auto deferredNbv = column(rows, DtX[4]), deferredTax = column(rows, DtX[5]);
        ASSERT_FALSE(deferredNbv.empty());
        for (const auto& [asset, value] : deferredNbv) {
            ASSERT_TRUE(bookNbv.count(asset)) << asset;
            EXPECT_EQ(value, bookNbv.at(asset)) << asset;
            ASSERT_TRUE(taxValue.count(asset)) << asset;
            EXPECT_EQ(deferredTax.at(asset), taxValue.at(asset)) << asset;
        }
        print(bookDeprSummaryDefinition(), "d", period);
        const auto summaryNbv = column(rows, 251);
        const Decimal bookClosing = company.amounts[SumClosing];
        for (const auto& [asset, value] : bookNbv) EXPECT_EQ(summaryNbv.at(asset), value) << asset;
        print(taxDeprSummaryDefinition(), "d", period);
        const auto summaryTax = column(rows, 251);
        for (const auto& [asset, value] : taxValue) EXPECT_EQ(summaryTax.at(asset), value) << asset;
        const Decimal taxClosing = company.amounts[SumClosing], taxNet = company.amounts[SumNet];
        print(bookCostSummaryDefinition(), "d", period);
        const ReportValues bookCost = company;
        print(bookDeprSummaryDefinition(), "d", period);
        EXPECT_EQ(bookCost.amounts[SumClosing] - bookClosing, company.amounts[SumNet]);
        print(taxCostSummaryDefinition(), "d", period);
        EXPECT_EQ(company.amounts[SumClosing] - taxClosing, taxNet);
    }
}

TEST_F(ValuationReports, DetailAndSummaryGiveEqualTotals)
{
    for (const ReportDefinition* def : {&deferredTaxDefinition(), &bookCostSummaryDefinition(),
                                        &taxCostSummaryDefinition(), &bookDeprSummaryDefinition(),
                                        &taxDeprSummaryDefinition()}) {
        print(*def, "d", 5, "2", "3", "0", "Y");
        const ReportValues detail = company;
        print(*def, "s", 5, "2", "3", "0", "Y");
        EXPECT_EQ(company.amounts, detail.amounts) << def->name;
        EXPECT_EQ(company.quantity, detail.quantity) << def->name;
    }
}

}  // namespace
