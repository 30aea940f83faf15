// The deferred tax report on the report run.
#include "reports/deferred_tax.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/write_offs.h"

namespace reports {

using namespace platform;

void settleDeferredTax(ReportValues& v, const Decimal& taxRate)
{
    auto& a = v.amounts;
    // The difference is book less tax for the year to date. For example, 1000 - 1500 = -500, and
    // at a rate of 28 the move is -140.00, rounded to cents.
    a[DtDifference] = a[DtYtdDepr] - a[DtYtdTax];
    a[DtMove] = (a[DtDifference] * taxRate / Decimal(100)).roundTo(2);
    // The timing difference is the net book value less the tax value, turned into the balance the
    // same way as the move.
    a[DtTiming] = a[DtNetBookValue] - a[DtTaxValue];
    a[DtBalance] = (a[DtTiming] * taxRate / Decimal(100)).roundTo(2);
}

void computeDeferredTax(const AssetAsAt& as, const ReportPeriod& period, ReportValues& v)
{
    const model::AssetMasterRecord& ass = as.asset;
    Decimal ytdDepr, ytdTax;
    // Both sums run over periods 1 to the report period, with none of the start-date filtering
    // that ComputeMtdYtd applies.
    for (int i = 1; i <= period.period; ++i) {
        ytdDepr = ytdDepr + ass.DEPREC(i).value();
        ytdTax = ytdTax + ass.TAX(i).value();
    }
    // The year to date keeps the depreciation of the parts disposed of; the
    // values at the period are of the parts still held.
    const Decimal nbv = ass.COST_PRICE().value() - ytdDepr - ass.PR_YR_DEPR().value() + as.soldDepr;
    const DayNumber start = static_cast<DayNumber>(ass.TAXBEGDT());
    // The initial allowance is the rate times the tax cost over 100, rounded. It counts only when
    // tax depreciation has started by the year end; for example, 50 and 1000 give 500.00.
    const Decimal allowance = start <= period.yearEnd
                                  ? (ass.INITRATE().value() * ass.TAX_COST().value() / Decimal(100)).roundTo(2)
                                  : Decimal{};
    Decimal taxValue;
    // A tax start before this year's start puts the allowance in an earlier year: it lowers the
    // tax value but stays out of this year's tax.
    if (start < period.yearStart) {
        taxValue = ass.TAX_COST().value() - ytdTax - ass.PR_YR_TAX().value() - allowance;
    } else {
        // When tax depreciation started this year, the allowance is part of this year's tax, and
        // so also part of the difference column.
        ytdTax = ytdTax + allowance;
        taxValue = ass.TAX_COST().value() - ytdTax - ass.PR_YR_TAX().value();
    }
    taxValue = taxValue + as.taxSoldDepr;
    v.quantity = ass.QTY().value();
    v.amounts[DtYtdDepr] = ytdDepr;
    v.amounts[DtYtdTax] = ytdTax;
    v.amounts[DtNetBookValue] = nbv;
    v.amounts[DtTaxValue] = taxValue;
    // The move and balance are worked from the values just set, so this call must come last.
    settleDeferredTax(v, period.taxRate);
}

const ReportDefinition& deferredTaxDefinition()
{
    static const ReportDefinition d = [] {
        ReportDefinition d;
        d.name = "DefferredTaxDep";
        d.title = "Deferred Tax Report as at End of ";
        d.pageWidth = 286;
        d.ruleX = 3;
        d.ruleLength = 277;
        d.shortRuleX = 82;
        d.shortRuleLength = 197;
        d.columns = {
            {"Asset No.", 4, 4, 0, "@s14", ColumnValue::AssetNo},
            {"Description", 27, 27, 55, "@s35", ColumnValue::Description},
            {"YTD Depr.", 90, 82, 0, "@n-15.2", ColumnValue::Amount, DtYtdDepr},
            {"YTD Tax", 117, 107, 0, "@n-15.2", ColumnValue::Amount, DtYtdTax},
            {"Difference", 139, 132, 0, "@n-15.2", ColumnValue::Amount, DtDifference},
            {"Def Tax Move", 161, 156, 0, "@n-15.2", ColumnValue::Amount, DtMove},
            {"Net Bk Val", 188, 181, 0, "@n-15.2", ColumnValue::Amount, DtNetBookValue},
            {"Tax Val", 216, 206, 0, "@n-15.2", ColumnValue::Amount, DtTaxValue},
            {"Timing Diff", 237, 230, 0, "@n-15.2", ColumnValue::Amount, DtTiming},
            {"Def Tax Bal", 262, 255, 0, "@n-15.2", ColumnValue::Amount, DtBalance},
        };
        d.amountCount = DtAmountCount;
        d.files = valuationFiles();
        // The quantity held at the period is tested; no fully-depreciated
        // test; bought after the cut-off day itself: left out.
        d.selection.excludeOptionApplies = false;
        d.selection.buyDateAgainstCutOff = true;
        d.compute = computeDeferredTax;
        // At the third level the summed difference columns are replaced by ones worked from the
        // summed inputs.
        d.settleLevelThree = [](ReportValues& v, const ReportPeriod& p) { settleDeferredTax(v, p.taxRate); };
        return d;
    }();
    return d;
}

// Runs the shared report run with this definition and the request kept for this thread.
void DefferredTaxDep() { RunReport(deferredTaxDefinition(), threadReportRequest()); }

}  // namespace reports
