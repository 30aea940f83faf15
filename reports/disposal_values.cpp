// The values of a disposal (see disposal_values.h).
#include "reports/disposal_values.h"

#include "engine/sale.h"

#include <algorithm>

namespace reports {

using platform::Decimal;

DisposalValues disposalValues(const model::SalesRecord& sale, const model::AssetMasterRecord& asset,
                              const std::string& salesIndicator, platform::DayNumber yearEnd)
{
    DisposalValues v;
    const int period = static_cast<int>(sale.PERIOD());
    // Indicator "E" counts the disposal's own period; any other indicator counts only the periods
    // before it. For example, period 5 gives 5 or 4 months, never outside 0 to 12.
    v.months = std::clamp(salesIndicator == "E" ? period : period - 1, 0, 12);
    for (int i = 1; i <= v.months; ++i) {
        v.dep += sale.DEPREC(i).value();
        v.taxDep += sale.TAX(i).value();
    }
    const Decimal proceeds = sale.PROCEEDS().value();
    v.accDepr = sale.PR_YR_DEPR().value() + v.dep;
    v.nbv = sale.COST_PRICE().value() - v.accDepr;
    v.profit = proceeds - v.nbv;

    const Decimal taxCost = sale.TAX_COST().value();
    v.allowance = engine::disposalAllowance(asset.INITRATE().value(), taxCost,
                                            static_cast<platform::DayNumber>(asset.TAXBEGDT()), yearEnd);
    v.accTax = sale.PR_YR_TAX().value() + v.taxDep;
    v.taxVal = taxCost - v.accTax - v.allowance;
    // Proceeds below the tax value, or not above the tax cost, are all recoupment, which is
    // negative below the tax value. Above the tax cost the excess is a capital gain: tax cost
    // 1000, tax value 400 and proceeds 1200 give recoupment 600 and gain 200.
    if (proceeds < v.taxVal || proceeds <= taxCost) {
        v.recoup = proceeds - v.taxVal;
    } else {
        v.recoup = taxCost - v.taxVal;
        v.capGain = proceeds - taxCost;
    }
    return v;
}

}  // namespace reports
