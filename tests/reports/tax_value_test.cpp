// The tax value report on a small register, every printed figure worked out
// by hand: allowances in, before and after the year, a half-cent allowance,
// parts sold before and after the period and an asset with nothing left.
#include "tests/reports/report_register.h"
#include "tests/reports/report_pages.h"

#include "reports/asset_queue.h"
#include "reports/tax_value.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

struct TaxSpec {
    std::string number;
    const char* cost;
    const char* priorYear;
    const char* initRate;
    DayNumber taxStart;
    int type;
    const char* rate;
    const char* monthly;
    int quantity = 1;
    std::string salInd = " ";
    DayNumber bought = 0;
};

struct TaxValuePages : ReportRegister {
    std::vector<Page> pages;
    std::vector<Row> rows;
    ReportValues company;
    std::string title;

    static void taxAsset(const TaxSpec& t)
    {
        asset({.number = t.number, .quantity = t.quantity, .salInd = t.salInd, .bought = t.bought});
        KeyedFile& f = model::AssetMaster();
        f.CLEAR();
        model::ASS().ASSETNO() = t.number;
        f.GET(f.KEY("ASS:ASS_NO"));
        ASSERT_EQ(ERRORCODE(), 0);
        auto a = model::ASS();
        a.TAX_COST() = D(t.cost);
        a.PR_YR_TAX() = D(t.priorYear);
        a.INITRATE() = D(t.initRate);
        a.TAXBEGDT() = t.taxStart;
        a.TAX_TYPE() = t.type;
        a.TAX_RATE() = D(t.rate);
        for (int i = 1; i <= 12; ++i) a.TAX(i) = D(t.monthly);
        f.PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    }

    static void taxSale(const std::string& number, int period, int qty, const char* cost, const char* priorYear,
                        const char* monthly)
    {
        model::Sales().CLEAR();
        auto s = model::SAL();
        s.ASSETNO() = number;
        s.PERIOD() = period;
        s.QTY() = Decimal(qty);
        s.TAX_COST() = D(cost);
        s.PR_YR_TAX() = D(priorYear);
        for (int p = 1; p <= period; ++p) s.TAX(p) = D(monthly);
        add(model::Sales());
    }

    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Plant");
            costCentre(1, "Head Office");
            department(1, "Works");
            // The financial year runs from 1 March 2025 to 28 February 2026.
            taxAsset({"T1", "1000.00", "200.00", "10.00", DATE(3, 1, 2025), 1, "20.00", "10.00", 1, " ",
                      DATE(3, 14, 2004)});
            taxAsset({"T2", "800.00", "100.00", "12.50", DATE(6, 1, 2023), 130, "12.50", "8.00"});
            taxAsset({"T3", "500.00", "0", "20.00", DATE(4, 1, 2026), 4, "0", "0"});
            taxAsset({"T4", "333.33", "0", "1.50", DATE(7, 1, 2025), 3, "0", "2.00"});
            model::TaxVariation().CLEAR();
            model::TXV().ASSETNO() = "T4";
            model::TXV().YEARS() = 7;
            add(model::TaxVariation());
            taxAsset({"T5", "600.00", "120.00", "0", DATE(1, 1, 2020), 5, "0", "6.00", 2, "S"});
            taxSale("T5", 3, 1, "300.00", "60.00", "3.00");
            taxSale("T5", 8, 1, "300.00", "60.00", "3.00");
            taxAsset({"T6", "0", "0", "0", DATE(1, 1, 2020), 99, "0", "0", 0, "S"});
            taxSale("T6", 2, 1, "400.00", "0", "4.00");
        });
    }

    void print(const char* detSum, int period = 5)
    {
        onThread([&] {
            BuildAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
            printReport(taxValueDefinition(), detSum, "N", period, pages, company, title);
        });
        rows = readRows(pages);
    }
};

constexpr int QtyX = 116;
constexpr int AmountX[] = {127, 153, 178, 204, 229, 255};

TEST_F(TaxValuePages, EveryFigureAsWorkedOutByHand)
{
    print("d");
    EXPECT_EQ(title, "Tax Value Report as at End of July 2025");
    struct Line {
        const char *no, *type, *qty, *cost, *prior, *ytd, *init, *acc, *value;
    } expected[] = {
        // allowance in the year: 1000 x 10% = 100; YTD 5 x 10
        {"T1", "SL 20%", "1", "1,000.00", "200.00", "50.00", "100.00", "350.00", "650.00"},
        // allowance of an earlier year inside Pr Yr: 100 + 800 x 12.5% = 200; the mark read off
        {"T2", "RB 12.5%", "1", "800.00", "200.00", "40.00", "0.00", "240.00", "560.00"},
        // starts after the year end: no allowance anywhere
        {"T3", "IMM W/O", "1", "500.00", "0.00", "0.00", "0.00", "0.00", "500.00"},
        // 333.33 x 1.5% = 4.99995, stored as 5.00
        {"T4", "VAR 7YR", "1", "333.33", "0.00", "10.00", "5.00", "15.00", "318.33"},
        // part sold in period 8 back: cost 900, Pr Yr 180, qty 3, YTD 3x12 + 2x9 = 54;
        // part sold in period 3: its 9.00 counted in YTD, taken off Acc
        {"T5", "W/O YEND", "3", "900.00", "180.00", "54.00", "0.00", "225.00", "675.00"},
        // nothing left, still listed; an unknown method prints blank
        {"T6", "", "0", "0.00", "0.00", "8.00", "0.00", "0.00", "0.00"},
    };
    std::size_t r = 0;
    for (const Line& l : expected) {
        while (r < rows.size() && rows[r][7] != l.no) ++r;
        ASSERT_LT(r, rows.size()) << l.no;
        const Row& row = rows[r];
        EXPECT_EQ(row[97], l.type) << l.no;
        EXPECT_EQ(row[QtyX], l.qty) << l.no;
        const char* amounts[] = {l.cost, l.prior, l.ytd, l.init, l.acc, l.value};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(row[AmountX[i]], amounts[i]) << l.no << " column " << AmountX[i];
    }
    EXPECT_EQ(rows[0][83], "03/2004");
    const Row& totals = rows.back();
    ASSERT_EQ(totals[7], "COMPANY TOTALS");
    EXPECT_EQ(totals[QtyX], "7");
    const char* sums[] = {"3,533.33", "580.00", "162.00", "105.00", "830.00", "2,703.33"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(totals[AmountX[i]], sums[i]) << AmountX[i];
}

TEST_F(TaxValuePages, SummaryGivesTheSameTotalsAndPeriodTwelveTheWholeYear)
{
    print("d");
    const ReportValues detail = company;
    pages.clear();
    print("s");
    EXPECT_EQ(company.amounts, detail.amounts);
    EXPECT_EQ(company.quantity, detail.quantity);
    for (const Row& row : rows) EXPECT_NE(row[7], "T1");
    pages.clear();
    print("d", 12);
    // Period 12: both T5 sales are up to the period; YTD of T1 is 12 x 10.
    for (const Row& row : rows) {
        if (row[7] == "T1") {
            EXPECT_EQ(row[178], "120.00");
        }
    }
    EXPECT_EQ(title, "Tax Value Report as at End of February 2026");
}

}  // namespace
