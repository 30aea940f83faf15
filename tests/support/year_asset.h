// An active asset of the year to 30 June 2024, for tests whose subject is a
// run over the register (a year end, a reset, a recalculation) rather than
// the asset itself: one machine bought on 1 July 2023 for 1,200.00, book 20 %
// and tax 25 % straight line, of group 1, cost centre 1 and department 1,
// its year's figures worked out. Added on the calling thread, whose asset
// file is open.
#pragma once

#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/record_buffer.h"
#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "platform/values/errors.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

inline void addYearAsset(const std::string& code)
{
    const auto amount = [](const char* text) { return *platform::Decimal::parse(text); };
    model::AssetMaster().CLEAR();
    auto a = model::ASS();
    a.ASSETNO() = code;
    a.INDICATOR() = " ";
    a.SAL_IND() = " ";
    a.DESC() = "Machine";
    a.QTY() = 1;
    a.GROUP() = 1;
    a.COSTCNTRNO() = 1;
    a.DEPTNO() = 1;
    a.DEP_TYPE() = 1;
    a.DEP_RATE() = amount("20");
    a.TAX_TYPE() = 1;
    a.TAX_RATE() = amount("25");
    a.COST_PRICE() = amount("1200.00");
    a.TAX_COST() = amount("1200.00");
    a.BUYDATE() = platform::DATE(7, 1, 2023);
    a.DEPBEGDT() = platform::DATE(7, 1, 2023);
    a.TAXBEGDT() = platform::DATE(7, 1, 2023);
    (void)engine::CalcBookDep();
    (void)engine::CalcTaxDep();
    model::AssetMaster().ADD();
    EXPECT_EQ(platform::ERRORCODE(), 0) << platform::ERROR();
}

}  // namespace testsupport
