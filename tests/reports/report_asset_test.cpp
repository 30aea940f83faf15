// The asset as at the report period, on a register with the Sales and
// Transfer records that disposals and transfers leave behind.
#include "tests/reports/report_register.h"

#include "reports/asset_queue.h"
#include "reports/book_value.h"
#include "reports/report_asset.h"

#include <gtest/gtest.h>

#include <map>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

// Year end 28 February 2026: period 1 is March 2025, period 5 July 2025.
struct AsAtPeriod : ReportRegister {
    // One group, cost centres 10, 20 and 30, and the assets below are set up on the register. The
    // queue is built last, so it holds every record, old transfer copies included.
    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Plant");
            for (int cc : {10, 20, 30}) costCentre(cc, ("CC" + std::to_string(cc)).c_str());
            department(1, "Works");

            // Moved from 10 to 20 in period 4.
            asset({.number = "T4", .indicator = "T", .costCentre = 10, .transfer = 4});
            // The current record has no indicator. The copy marked "T" stands for the asset at 10
            // in the periods before the transfer.
            asset({.number = "T4", .costCentre = 20, .transfer = 4});
            transfer("T4", 4, 1, 10, 20);
            // Moved twice: 10 to 20 in period 3, 20 to 30 in period 7.
            asset({.number = "T2", .indicator = "T", .costCentre = 10, .transfer = 3});
            asset({.number = "T2", .indicator = "T", .costCentre = 20, .transfer = 7});
            // Each "T" copy carries the period of the transfer that ended it. That gives the copy
            // at 10 periods 1 and 2, the copy at 20 periods 3 to 6, and the current record at 30
            // period 7 onwards.
            asset({.number = "T2", .costCentre = 30, .transfer = 7});
            transfer("T2", 3, 1, 10, 20);
            transfer("T2", 7, 1, 20, 30);
            // A copy whose transfer record is missing.
            asset({.number = "TX", .indicator = "T", .costCentre = 10, .transfer = 6});
            // Quantity 10, four sold in period 8: the asset holds the other six.
            asset({.number = "S4", .cost = "600.00", .priorYear = "60.00", .quantity = 6, .salInd = "S",
                   .monthly = "6.00"});
            // The sold part holds cost 400.00, depreciation of 4.00 a period and 40.00 of
            // prior-year depreciation. As at period 5 these are added back: 600 + 400 = 1000 cost,
            // 60 + 40 = 100 prior year, and 6 + 4 = 10 for period 1.
            sale("S4", 8, DATE(10, 10, 2025), 4, "400.00", "4.00", "40.00");
            // Sold completely in period 8.
            asset({.number = "S0", .cost = "0", .quantity = 0, .salInd = "S", .monthly = "0"});
            // All ten are sold, at 1000.00 cost and 10.00 a period, with no prior-year figure.
            sale("S0", 8, DATE(10, 10, 2025), 10, "1000.00", "10.00");
            // Bought on the 20th of the month after period 5, with and without a start date;
            // and one bought within period 5 that starts depreciating after the 15th.
            asset({.number = "B1", .bought = DATE(8, 20, 2025), .depStart = DATE(8, 20, 2025)});
            asset({.number = "B2", .bought = DATE(8, 20, 2025)});
            // Period 5 is July 2025.
            asset({.number = "B3", .bought = DATE(7, 10, 2025), .depStart = DATE(7, 16, 2025)});
            // Fully depreciated before this year, and one cent short of it.
            asset({.number = "F1", .priorYear = "900.00", .residual = "100.00"});
            asset({.number = "F2", .priorYear = "899.99", .residual = "100.00"});
            // Quantity 0 without any disposal.
            asset({.number = "Q0", .quantity = 0});
            BuildAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        });
    }

    // number+indicator -> "cc qty cost dep1 sold" of each entry shown.
    std::map<std::string, std::string> shown(int period, AssetSelection selection = {})
    {
        std::map<std::string, std::string> out;
        onThread([&] {
            const ReportPeriod p = reportPeriod(DATE(2, 28, 2026), period);
            for (const auto& e : AssetQueue.entries()) {
                // An empty result means the entry is not shown for this period and selection.
                const auto a = assetAsAt(e, p, selection);
                if (!a) continue;
                // The key is the number, then "/" and the indicator if there is one, then "@" and
                // the cost centre, as in "T4/T@10" or "T4@20".
                const std::string key = e.NO + (e.IND.empty() ? "" : "/" + e.IND) + "@" +
                                        std::to_string(static_cast<int>(a->asset.COSTCNTRNO()));
                // A duplicate key means the same asset was shown twice for one period.
                EXPECT_FALSE(out.count(key)) << key << " shown twice";
                out[key] = a->asset.QTY().value().toString() + " " + a->asset.COST_PRICE().value().toFixed(2) +
                           " " + a->asset.PR_YR_DEPR().value().toFixed(2) + " " +
                           a->asset.DEPREC(1).value().toFixed(2) + " " + a->soldDepr.toFixed(2);
            }
        });
        return out;
    }

    // The keys come out in the map's sorted order, which is why the expected lists below are
    // sorted.
    static std::vector<std::string> keys(const std::map<std::string, std::string>& m)
    {
        std::vector<std::string> k;
        for (const auto& [key, v] : m) k.push_back(key);
        return k;
    }
};

TEST_F(AsAtPeriod, TransfersShowTheRecordThatStoodForTheAssetAtThePeriod)
{
    struct Case {
        int period;
        std::vector<std::string> transferred;
    };
    // Period 6, for example: T2's move in period 3 has happened but its move in period 7 has not.
    // So T2 shows as the copy at 20, which carries transfer 7. T4, moved in period 4, shows as its
    // current record at 20.
    for (const Case& c : {Case{2, {"T2/T@10", "T4/T@10"}}, Case{3, {"T2/T@20", "T4/T@10"}},
                          Case{4, {"T2/T@20", "T4@20"}}, Case{6, {"T2/T@20", "T4@20"}},
                          Case{7, {"T2@30", "T4@20"}}, Case{12, {"T2@30", "T4@20"}}}) {
        SCOPED_TRACE(c.period);
        std::vector<std::string> got;
        // Only keys starting with 'T' are kept, so TX would show up here if it were ever shown.
        for (const auto& k : keys(shown(c.period)))
            if (k[0] == 'T') got.push_back(k);
        EXPECT_EQ(got, c.transferred) << "each asset once, TX never (no transfer record)";
    }
}

TEST_F(AsAtPeriod, DisposalsAfterThePeriodAreAddedBackAndThoseBeforeCollected)
{
    auto p5 = shown(5);
    EXPECT_EQ(p5["S4@1"], "10 1000.00 100.00 10.00 0.00") << "all ten as at period 5";
    EXPECT_EQ(p5["S0@1"], "10 1000.00 0.00 10.00 0.00") << "sold completely later: still held at period 5";

    auto p9 = shown(9);
    // 32.00 is 4.00 a period for the four sold units over periods 1 to 8. Period 1 still shows
    // 10.00, the six held plus the four sold.
    EXPECT_EQ(p9["S4@1"], "6 600.00 60.00 10.00 32.00")
        << "six held; the sold part's depreciation of periods 1 to 8 is in DEPREC and in soldDepr";
    // 80.00 is 10.00 a period over periods 1 to 8.
    EXPECT_EQ(p9["S0@1"], "0 0.00 0.00 10.00 80.00")
        << "disposed of whole in period 8: nothing held, but its depreciation of periods 1 to 8 is this year's";
    EXPECT_TRUE(p9.count("Q0@1") == 0) << "nothing held and nothing disposed of this year";
}

TEST_F(AsAtPeriod, CutOffFullyDepreciatedLimitAndTheNoSalesVariant)
{
    auto p5 = shown(5);
    EXPECT_FALSE(p5.count("B1@1")) << "bought after the period with a start date after the 15th";
    EXPECT_TRUE(p5.count("B2@1")) << "bought after the period without a start date";
    EXPECT_TRUE(p5.count("B3@1"));
    EXPECT_TRUE(shown(6).count("B1@1"));
    EXPECT_TRUE(p5.count("F1@1") && p5.count("F2@1")) << "without the option both are shown";

    // F1 reaches its cost and is left out; F2, one cent short, stays in.
    auto full = shown(5, {.excludeFullyDepreciated = true});
    EXPECT_FALSE(full.count("F1@1"));
    EXPECT_TRUE(full.count("F2@1"));

    // With the quantity test off, an asset of quantity 0 with no disposal is still shown.
    auto noSales = shown(5, {.leaveOutSoldAssets = true, .quantityTest = false});
    EXPECT_FALSE(noSales.count("S4@1")) << "sold in part in period 8, left out also for period 5";
    EXPECT_FALSE(noSales.count("S0@1"));
    EXPECT_EQ(noSales["Q0@1"], "0 1000.00 0.00 10.00 0.00") << "quantity 0 without a disposal is shown";
}

TEST_F(AsAtPeriod, AnEntryWhoseRecordIsGoneIsSkipped)
{
    onThread([] {
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "F2";
        // The record is fetched by key and then deleted. Its queue entry, built in SetUp, stays
        // behind.
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        model::AssetMaster().DELETE();
        ASSERT_EQ(ERRORCODE(), 0);
    });
    EXPECT_FALSE(shown(5).count("F2@1"));
}

TEST(ReportPeriodOf, TitlesCutOffAndNextPeriod)
{
    // Year end February 2026 makes period 1 March 2025, so period 11 is January 2026. The cut-off
    // is the 15th of that month, and the next period starts on 1 February.
    ReportPeriod p = reportPeriod(DATE(2, 28, 2026), 11);
    EXPECT_EQ(p.text, "January 2026");
    EXPECT_EQ(p.cutOff, DATE(1, 15, 2026));
    EXPECT_EQ(p.nextPeriodStart, DATE(2, 1, 2026));
    p = reportPeriod(DATE(12, 31, 2025), 3);
    EXPECT_EQ(p.text, "March 2025");
    // A year end in November 2025 makes period 1 December 2024, whose next period starts in
    // January 2025.
    p = reportPeriod(DATE(11, 30, 2025), 1);
    EXPECT_EQ(p.text, "December 2024");
    EXPECT_EQ(p.nextPeriodStart, DATE(1, 1, 2025));
}

TEST(MonthAndYearToDate, StartWithinTheYearCountsItsMonthsUpToThePeriodsYearWhateverTheClock)
{
    model::AssetMasterRecord ass;
    // Period i is given depreciation i, so a year to date is a plain sum; for period 11, 1 + … +
    // 11 = 66.
    for (int i = 1; i <= 12; ++i) ass.DEPREC(i) = Decimal(i);
    const DayNumber yearEnd = DATE(2, 28, 2026);
    Decimal mtd, ytd;

    ComputeMtdYtd(ass, reportPeriod(yearEnd, 11), mtd, ytd);
    EXPECT_EQ(mtd, Decimal(11)) << "the January depreciation";
    EXPECT_EQ(ytd, Decimal(66));

    // A start date, a report period and its year to date, printed under
    // clocks of three years: the figure never depends on the clock.
    struct Case {
        DayNumber start;
        int period;
        int ytd;
        const char* why;
    };
    // June is period 4 of a year that starts in March, so a June start counts from period 4: 4 + 5
    // = 9 by period 5. A start in February 2025 is more than a year back, so it counts every
    // period: 1 + … + 5 = 15.
    const Case cases[] = {
        {DATE(6, 10, 2025), 5, 4 + 5, "June start: periods 4 and 5 only"},
        {DATE(6, 10, 2025), 12, 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 12, "June start: periods 4 to 12"},
        {DATE(1, 10, 2026), 5, 0, "a start in 2026 counts nothing in July 2025"},
        {DATE(1, 10, 2026), 11, 66, "a start in January 2026 counts in January 2026"},
        {DATE(2, 1, 2025), 5, 15, "more than 365 days before the year end: every period"},
    };
    for (const Case& c : cases)
        for (DayNumber clock : {DATE(3, 1, 2024), DATE(3, 1, 2026), DATE(7, 1, 2027)}) {
            SCOPED_TRACE(std::string(c.why) + ", clock year " + std::to_string(YEAR(clock)));
            ass.DEPBEGDT() = c.start;
            // The test clock is set only around the call and cleared before the check, so no case
            // runs under the previous one's clock.
            setTestClock(clock, 0);
            ComputeMtdYtd(ass, reportPeriod(yearEnd, c.period), mtd, ytd);
            setTestClock(0, 0);
            EXPECT_EQ(ytd, Decimal(c.ytd));
        }
}

}  // namespace
