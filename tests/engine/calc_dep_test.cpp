// The engine on real register files: CalcBookDep and CalcTaxDep on the
// thread's buffer, LoadFinancialYear and the settings read afresh.
#include "register_fixture.h"

#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace engine_test;

namespace {

using CalcDep = RegisterFixture;

TEST_F(CalcDep, WorksOnTheBufferAndReadsSettingsAfresh)
{
    onThread([this] {
    EXPECT_EQ(model::GLO_YearStart, DATE(7, 1, 2023));
    addAsset("A1", " ", DATE(9, 20, 2023));
    EXPECT_EQ(engine::CalcBookDep(), engine::CalcResult::Calculated);
    auto ass = model::ASS();
    EXPECT_EQ(Decimal(ass.DEPREC(3)), Decimal{});
    EXPECT_EQ(Decimal(ass.DEPREC(4)), D("100.46"));
    EXPECT_EQ(Decimal(ass.DEPREC(12)), D("100.48"));
    EXPECT_EQ(static_cast<long long>(ass.DEPBEGDT()), DATE(9, 20, 2023)) << "start date given back";

    // The settings record is read on every call: a full first year now.
    model::Control().SET();
    model::Control().NEXT();
    model::CNT().DEPR_IND() = "Y";
    model::Control().PUT();
    readAsset("A1");
    EXPECT_EQ(engine::CalcBookDep(), engine::CalcResult::Calculated);
    EXPECT_EQ(Decimal(model::ASS().DEPREC(4)), D("133.95"));
    });
}

TEST_F(CalcDep, TaxOverrideListAndMissingSchedule)
{
    onThread([this] {
    addAsset("A2", " ", DATE(10, 20, 2023));
    auto ovr = model::OVR();
    model::TaxOverides().CLEAR();
    ovr.ASSETNO() = "A2";
    ovr.INDICATOR() = " ";
    model::TaxOverides().ADD();
    ASSERT_EQ(ERRORCODE(), 0);

    readAsset("A2");
    EXPECT_EQ(engine::CalcTaxDep(), engine::CalcResult::Calculated);
    EXPECT_EQ(Decimal(model::ASS().TAX(3)), Decimal{});
    EXPECT_EQ(Decimal(model::ASS().TAX(4)), D("200.00")) << "listed: full year from period 4";
    });

    // A variable write-off asset without its schedule: reported, no amounts.
    onThread([this] {
        readAsset("A2");
        model::ASS().TAX_TYPE() = 3;
        EXPECT_EQ(engine::CalcTaxDep(), engine::CalcResult::ScheduleMissing);
        EXPECT_EQ(Decimal(model::ASS().TAX(4)), Decimal{});
    });
}

// Another station's year end moves CNT:YEAR_END on: the next calculation
// derives the financial year from it before working, so an asset started
// last year gets a whole year, not a second first year.
TEST_F(CalcDep, FollowsAYearEndMovedByAnotherStation)
{
    onThread([this] {
        addAsset("A3", " ", DATE(9, 20, 2023));
        model::ASS().PR_YR_DEPR() = D("904.16");
        model::AssetMaster().PUT();
        ASSERT_EQ(ERRORCODE(), 0);

        model::Control().SET();
        model::Control().NEXT();
        model::CNT().YEAR_END() = DATE(12, 31, 2024);   // written elsewhere: the globals are not told
        model::Control().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
        ASSERT_EQ(model::GLO_YearStart, DATE(7, 1, 2023));

        readAsset("A3");
        EXPECT_EQ(engine::CalcBookDep(), engine::CalcResult::Calculated);
        EXPECT_EQ(model::GLO_YearStart, DATE(1, 1, 2024));
        EXPECT_EQ(model::GLO_YearEndMonth, 12);
        EXPECT_EQ(model::GLO_PrevYearEndYear, 2023);
        // Started before the year (1 January 2024): a whole year from period 1.
        EXPECT_EQ(Decimal(model::ASS().DEPREC(1)), D("100.46"));
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.49"));
    });
}

}  // namespace
