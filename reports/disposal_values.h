// The values of one disposal as the disposals reports print them: book
// (accumulated depreciation, net book value, profit) and tax (allowance, tax
// value, recoupment, capital gain).
#pragma once

#include "model/asset_master.h"
#include "model/movements.h"
#include "platform/values/dates.h"
#include "platform/values/decimal.h"

namespace reports {

struct DisposalValues {
    int months = 0;   // the months of the year the disposal carries
    platform::Decimal dep, accDepr, nbv, profit;
    platform::Decimal taxDep, allowance, accTax, taxVal, recoup, capGain;
};

// salesIndicator is CNT:SAL_IND ('E': the disposal carries its own period);
// the initial-allowance rate and tax start come from the asset record.
DisposalValues disposalValues(const model::SalesRecord& sale, const model::AssetMasterRecord& asset,
                              const std::string& salesIndicator, platform::DayNumber yearEnd);

}  // namespace reports
