// The monthly depreciation, replacement and insurance and last years
// values reports on the valuation register, against figures worked out by
// hand.
#include "tests/reports/valuation_register.h"

#include "reports/listing_values.h"
#include "reports/monthly.h"
#include "reports/summaries.h"

#include <algorithm>
#include <map>

namespace {

using namespace reports_test;

using ListingReports = ValuationRegister;

// The x positions of the six month cells on each of an asset line's two rows. The first row holds
// months 1 to 6 and the second holds months 7 to 12.
constexpr int MonthX[] = {64, 86, 108, 130, 152, 173};

// The months of every asset line in print order, by label: two rows each.
std::map<std::string, std::vector<std::vector<std::string>>> monthsByAsset(const std::vector<Row>& rows)
{
    // Maps each label to one twelve-month vector per line it prints, in print order, so an asset
    // moved during the year has one vector per record.
    std::map<std::string, std::vector<std::vector<std::string>>> m;
    // Stops one short of the end so that row i + 1 always exists.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        // An asset line is one with "Quantity :" at x 38. Lines whose label holds a '*' are passed
        // over.
        if (rows[i][38] != "Quantity :" || rows[i][7].find('*') != std::string::npos) continue;
        std::vector<std::string> months;
        for (int r = 0; r < 2; ++r)
            for (int x : MonthX) months.push_back(rows[i + std::size_t(r)][x]);
        m[rows[i][7]].push_back(months);
    }
    return m;
}

// Expands (count, text) runs into one flat list. For example, {{3, "20.00"}, {5, "15.00"}, {4,
// "10.00"}} gives twelve cells: three 20.00, then five 15.00, then four 10.00.
std::vector<std::string> repeat(std::initializer_list<std::pair<int, const char*>> runs)
{
    std::vector<std::string> v;
    for (const auto& [n, text] : runs) v.insert(v.end(), std::size_t(n), text);
    return v;
}

TEST_F(ListingReports, MonthlyShowsEachMonthWhereTheAssetStood)
{
    print(monthlyDefinition(), "d", 13, "2");
    EXPECT_EQ(title, "Monthly Book Depreciation Report for year ending 28/02/2026");
    // The second row of heads: the months of periods 7 to 12.
    EXPECT_EQ(rows[0][7], "Description");
    // With the year ending in February, period 7 is September at x 68 and period 12 is February at
    // x 177.
    EXPECT_EQ(rows[0][68], "September");
    EXPECT_EQ(rows[0][177], "February");
    // Each expectation holds one vector per printed line of that asset. For example, 1003's months
    // add up to 3 × 20 + 5 × 15 + 4 × 10 = 175.00.
    const auto months = monthsByAsset(rows);
    using V = std::vector<std::vector<std::string>>;
    // The disposed parts' months are back: period 3 sale 5 a month for
    // 1-3, period 8 sale for 1-8.
    EXPECT_EQ(months.at("1003"), (V{repeat({{3, "20.00"}, {5, "15.00"}, {4, "10.00"}})}));
    // Sold whole in period 2 (April 2025, within the last 365 days): listed.
    EXPECT_EQ(months.at("1004"), (V{repeat({{2, "10.00"}, {10, "0.00"}})}));
    // Moved in period 4: the copy holds periods 1 to 3, the active record 4 on.
    EXPECT_EQ(months.at("1005"), (V{repeat({{3, "0.00"}, {9, "9.00"}}), repeat({{3, "9.00"}, {9, "0.00"}})}));
    // Moved in periods 2 and 6: every month once.
    EXPECT_EQ(months.at("1006"),
              (V{repeat({{5, "0.00"}, {7, "7.00"}}), repeat({{1, "7.00"}, {11, "0.00"}}),
                 repeat({{1, "0.00"}, {4, "7.00"}, {7, "0.00"}})}));
    // Bought after the year end's cut-off: none. 1012 bought in September: listed.
    EXPECT_EQ(months.count("1011"), 0u);
    // Only 1012's presence is checked; its months are not compared.
    EXPECT_EQ(months.count("1012"), 1u);
    // The totals take two rows like an asset line, so the first is second from the end and the
    // last row carries months 7 to 12.
    const Row& totals = rows[rows.size() - 2];
    ASSERT_EQ(totals[7], "COMPANY TOTALS");
    // Stored quantities: the transfer copies count, 1003 holds 2, 1004 none.
    EXPECT_EQ(totals[51], "15");
    // On the first totals row, MonthX[0] is month 1 and MonthX[3] is month 4. On the last row,
    // MonthX[5] is month 12.
    EXPECT_EQ(totals[MonthX[0]], "69.00");
    EXPECT_EQ(totals[MonthX[3]], "54.00");
    EXPECT_EQ(rows.back()[MonthX[5]], "49.00");
    // The months are summed before the next print, because printing the summary replaces company.
    Decimal year;
    for (const Decimal& m : company.amounts) year = year + m;
    // The year's depreciation equals the book depreciation summary's Current
    // Depr for period 12.
    print(bookDeprSummaryDefinition(), "d", 12);
    EXPECT_EQ(year, company.amounts[SumAdditions]);
    EXPECT_EQ(year, D("663.00"));
}

TEST_F(ListingReports, MonthlySortedByAssetBlanksTransfersTooAndSumsLikeTheDetail)
{
    print(monthlyDefinition(), "d", 13, "1");
    const auto months = monthsByAsset(rows);
    auto moved = months.at("1005");
    // Sorted by asset, the two lines of 1005 may come in either order, so they are sorted before
    // comparing.
    std::sort(moved.begin(), moved.end());
    EXPECT_EQ(moved, (std::vector<std::vector<std::string>>{repeat({{3, "0.00"}, {9, "9.00"}}),
                                                            repeat({{3, "9.00"}, {9, "0.00"}})}));
    // The detail run's figures are copied before the summary run overwrites company; both runs
    // must give the same amounts.
    const ReportValues detail = company;
    print(monthlyDefinition(), "s", 13, "1");
    EXPECT_EQ(company.amounts, detail.amounts);
}

TEST_F(ListingReports, ReplacementListsTheValuesAsStored)
{
    onThread([] {
        // Edits 1001 and 1003 in place. Each pass clears the buffer, sets the asset number,
        // fetches by the ASS:ASS_NO key, stops the test if the fetch failed, and writes the
        // changed fields back with PUT.
        for (const char* no : {"1001", "1003"}) {
            KeyedFile& f = model::AssetMaster();
            f.CLEAR();
            model::ASS().ASSETNO() = no;
            f.GET(f.KEY("ASS:ASS_NO"));
            ASSERT_EQ(ERRORCODE(), 0);
            auto a = model::ASS();
            if (std::string(no) == "1001") {
                a.SUPPLIER() = "Acme Tools";
                a.CAPAUTHNO() = "CX-1";
                a.REP_VAL() = D("1500.00");
                a.INS_VAL() = D("1400.00");
                a.TAX_COST() = D("1100.00");
            } else {
                a.CAPAUTHNO() = "C9";
                a.REP_VAL() = D("2500.50");
            }
            f.PUT();
        }
    });
    // With the year starting in March, period 5 is July, which is the month the title names.
    print(replacementDefinition(false), "d", 5);
    EXPECT_EQ(title, "Replacement / Insurance Report as at End of July 2025");
    std::vector<std::string> listed;
    for (const Row& r : rows)
        if (!r[7].empty() && r[7] != "COMPANY TOTALS") listed.push_back(r[7]);
    // No history copies, nothing sold whole (1004), no deleted asset.
    EXPECT_EQ(listed, (std::vector<std::string>{"1001", "1002", "1003", "1005", "1006", "1007", "1008",
                                                "1009    01", "1009    02", "1010", "1012"}));
    const Row* a = find("1001");
    ASSERT_NE(a, nullptr);
    // SUPPLIER and CAPAUTHNO share this cell, joined by a space. 1003 has no supplier and shows
    // its number alone.
    EXPECT_EQ((*a)[68], "Acme Tools CX-1");
    EXPECT_EQ((*a)[115], "1/01/2020");
    EXPECT_EQ((*a)[137], "1,200.00");
    EXPECT_EQ((*a)[158], "1,500.00");
    EXPECT_EQ((*a)[176], "1,400.00");
    const Row* c = find("1003");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ((*c)[68], "C9");
    EXPECT_EQ((*c)[129], "2");
    EXPECT_EQ((*c)[137], "1,000.00");
    EXPECT_EQ((*c)[158], "2,500.50");
    EXPECT_EQ((*c)[68 - 0], "C9");
    // This yields "x" when 1002 is missing, so the check also fails if 1002 is not listed. When it
    // is listed, its cell must be empty.
    EXPECT_EQ(find("1002") ? (*find("1002"))[68] : "x", "");
    const Row& t = rows.back();
    EXPECT_EQ(t[129], "12");
    EXPECT_EQ(t[137], "6,083.33");
    // 4,000.50 is 1,500.00 from 1001 plus 2,500.50 from 1003. Only 1001 has an insurance value, so
    // that column totals 1,400.00.
    EXPECT_EQ(t[158], "4,000.50");
    EXPECT_EQ(t[176], "1,400.00");
    // The tax cost choice; the period only names the month.
    print(replacementDefinition(true), "s", 12);
    // The tax cost choice lowers the total by 100.00: 1001's 1,200.00 is replaced by its TAX_COST
    // of 1,100.00.
    EXPECT_EQ(rows.back()[137], "5,983.33");
    EXPECT_EQ(rows.back()[129], "12");
}

TEST_F(ListingReports, LastYearsValuesBringTheYearsSalesBack)
{
    onThread([] {
        setTax("1001", "", " ", {"1200.00", "400.00", "10.00", DATE(1, 1, 2020), "20.00"});
        // 1013 is bought the day before the year start of 1 March 2025 and is listed; 1014, bought
        // on the year start itself, is not.
        asset({.number = "1013", .cost = "10.00", .bought = DATE(2, 28, 2025)});
        asset({.number = "1014", .cost = "10.00", .bought = DATE(3, 1, 2025)});
    });
    print(lastYearsValuesDefinition(), "d", 5, "1", "0", "0", "Y");
    EXPECT_EQ(title, "Last Years Values Report");
    struct Line {
        const char* no;
        const char* qty;
        const char* v[6];
    } expected[] = {
        // the allowance of a tax start before the year inside Pr Yr Tax: 400 + 120
        {"1001", "1", {"1,200.00", "300.00", "900.00", "1,200.00", "520.00", "680.00"}},
        // both disposals back
        {"1003", "4", {"2,000.00", "200.00", "1,800.00", "2,000.00", "240.00", "1,760.00"}},
        {"1004", "1", {"800.00", "400.00", "400.00", "800.00", "500.00", "300.00"}},
        {"1005", "1", {"900.00", "90.00", "810.00", "900.00", "90.00", "810.00"}},
        {"1006", "1", {"700.00", "70.00", "630.00", "700.00", "100.00", "600.00"}},
        {"1013", "1", {"10.00", "0.00", "10.00", "0.00", "0.00", "0.00"}},
    };
    // The x positions of the six value columns, in the order of each expected line's v.
    constexpr int X[] = {108, 138, 167, 196, 226, 255};
    for (const Line& l : expected) {
        const Row* r = find(l.no);
        // A missing line only skips its own checks; the listed comparison below still catches it.
        if (!r) continue;
        EXPECT_EQ((*r)[97], l.qty) << l.no;
        for (int i = 0; i < 6; ++i) EXPECT_EQ((*r)[X[i]], l.v[i]) << l.no << " " << i;
    }
    std::vector<std::string> listed;
    for (const Row& r : rows)
        if (!r[7].empty()) listed.push_back(r[7]);
    // Bought in this year (1002, 1007, 1008, 1010, 1012, 1014): not listed.
    EXPECT_EQ(listed, (std::vector<std::string>{"1001", "1003", "1004", "1005", "1006", "1009    01",
                                                "1009    02", "1009", "1013", "COMPANY TOTALS"}));
    const Row* sub = nullptr;
    for (const Row& r : rows)
        if (r[30] == "* SUB-ASSETS TOTAL *") sub = &r;
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ((*sub)[108], "200.00");
    const Row& t = rows.back();
    EXPECT_EQ(t[97], "11");
    const char* sums[] = {"5,810.00", "1,060.00", "4,750.00", "5,800.00", "1,450.00", "4,350.00"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(t[X[i]], sums[i]) << i;
    // A summary run with other sort choices must give the detail run's amounts and quantity.
    const ReportValues detail = company;
    print(lastYearsValuesDefinition(), "s", 5, "2", "3");
    EXPECT_EQ(company.amounts, detail.amounts);
    EXPECT_EQ(company.quantity, detail.quantity);
}

}  // namespace

namespace {

TEST_F(ListingReports, AnAssetGoneSinceTheQueueWasBuiltIsPassedOver)
{
    // Each case pairs a report with the asset that is deleted after the queue is built.
    const std::pair<const ReportDefinition*, const char*> cases[] = {{&replacementDefinition(false), "1003"},
                                                                     {&lastYearsValuesDefinition(), "1006"}};
    for (const auto& [def, gone] : cases) {
        // Empties the pages left by the previous case before printing into them again.
        pages.clear();
        onThread([&] {
            BuildAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
            KeyedFile& f = model::AssetMaster();
            f.CLEAR();
            model::ASS().ASSETNO() = gone;
            f.GET(f.KEY("ASS:ASS_NO"));
            ASSERT_EQ(ERRORCODE(), 0);
            // Deleting after BuildAssetQueue leaves the queue naming a record the print can no
            // longer fetch.
            f.DELETE();
            ASSERT_EQ(ERRORCODE(), 0);
            printReport(*def, "d", "N", 5, pages, company, title);
        });
        rows = readRows(pages);
        std::vector<std::string> listed;
        for (const Row& r : rows)
            if (!r[7].empty()) listed.push_back(r[7]);
        // Neither the asset gone nor a second line of the one before it.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), gone), 0) << def->name;
        // The asset queued just before the deleted one must still appear exactly once.
        const std::string before = std::string(gone) == "1003" ? "1002" : "1005";
        EXPECT_EQ(std::count(listed.begin(), listed.end(), before), 1) << def->name;
    }
}

}  // namespace
