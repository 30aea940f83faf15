// The values of a disposal: recoupment and capital gain across the
// proceeds, the months a disposal carries, and the initial allowance.
#include "reports/disposal_values.h"

#include "reports/asset_listing.h"

#include "platform/values/dates.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::DATE;
using platform::Decimal;

Decimal D(const char* text) { return *Decimal::parse(text); }

struct Disposal {
    model::SalesRecord sale;
    model::AssetMasterRecord asset;
    Disposal()
    {
        sale.PERIOD() = 3;
        sale.TAX_COST() = D("1000");
        sale.PR_YR_TAX() = D("200");
        sale.COST_PRICE() = D("1000");
        sale.PR_YR_DEPR() = D("300");
        for (int i = 1; i <= 3; ++i) {
            sale.TAX(i) = D("50");
            sale.DEPREC(i) = D("20");
        }
        asset.INITRATE() = D("10");
        asset.TAXBEGDT() = DATE(3, 1, 2025);
    }
};

const platform::DayNumber YearEnd = DATE(2, 28, 2026);

TEST(DisposalValues, RecoupAndCapitalGainAcrossTheProceeds)
{
    // Tax cost 1000, prior tax 200, TaxDep 100 (two months of 50), rate 10:
    // allowance 100, tax value 600.
    struct Case {
        const char *proceeds, *recoup, *capGain, *profit;
    } cases[] = {{"0", "-600", "0", "-660"},     {"500", "-100", "0", "-160"}, {"600", "0", "0", "-60"},
                 {"800", "200", "0", "140"},     {"1000", "400", "0", "340"},  {"1200", "400", "200", "540"}};
    for (const auto& c : cases) {
        Disposal d;
        d.sale.PROCEEDS() = D(c.proceeds);
        const auto v = reports::disposalValues(d.sale, d.asset, "B", YearEnd);
        EXPECT_EQ(v.months, 2);
        EXPECT_EQ(v.taxVal, D("600"));
        EXPECT_EQ(v.recoup, D(c.recoup)) << c.proceeds;
        EXPECT_EQ(v.capGain, D(c.capGain)) << c.proceeds;
        EXPECT_EQ(v.accDepr, D("340"));
        EXPECT_EQ(v.nbv, D("660"));
        EXPECT_EQ(v.profit, D(c.profit)) << c.proceeds;
    }
}

TEST(DisposalValues, MonthsAndAllowance)
{
    Disposal d;
    auto v = reports::disposalValues(d.sale, d.asset, "E", YearEnd);
    EXPECT_EQ(v.months, 3) << "'E': the disposal carries its own period";
    EXPECT_EQ(v.taxDep, D("150"));
    EXPECT_EQ(v.dep, D("60"));

    d.sale.PERIOD() = 1;
    v = reports::disposalValues(d.sale, d.asset, "B", YearEnd);
    EXPECT_EQ(v.months, 0);
    EXPECT_EQ(v.taxDep, D("0"));

    // A half cent of allowance rounds away from zero.
    d.sale.TAX_COST() = D("0.05");
    v = reports::disposalValues(d.sale, d.asset, "B", YearEnd);
    EXPECT_EQ(v.allowance, D("0.01"));

    // Tax start after the year end: no allowance; on it, or 0: allowance.
    d.sale.TAX_COST() = D("1000");
    d.asset.TAXBEGDT() = YearEnd + 1;
    EXPECT_EQ(reports::disposalValues(d.sale, d.asset, "B", YearEnd).allowance, D("0"));
    d.asset.TAXBEGDT() = YearEnd;
    EXPECT_EQ(reports::disposalValues(d.sale, d.asset, "B", YearEnd).allowance, D("100"));
    d.asset.TAXBEGDT() = 0;
    EXPECT_EQ(reports::disposalValues(d.sale, d.asset, "B", YearEnd).allowance, D("100"));
}

// The asset listing keeps its own disposal block values beside these: both
// in one program, each built, copied and destroyed as its own type.
TEST(DisposalValues, ListingBlockValuesLiveBesideThem)
{
    Disposal d;
    reports::ReportPeriod period;
    period.period = 3;
    period.yearEnd = YearEnd;
    std::vector<reports::ListingDisposal> blocks(3, reports::listingDisposal(d.asset, d.sale, period));
    std::vector<reports::DisposalValues> values(3, reports::disposalValues(d.sale, d.asset, "E", YearEnd));
    EXPECT_EQ(blocks.back().accDepr, D("360"));
    EXPECT_EQ(blocks.back().netBookValue, D("640"));
    EXPECT_EQ(values.back().dep, D("60"));
    EXPECT_EQ(values.back().months, 3);
}

}  // namespace
