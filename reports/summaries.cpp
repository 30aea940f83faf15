// The summary reports on the report run.
#include "reports/summaries.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"

namespace reports {

using namespace platform;

namespace {

// The fields one report works on: the book's or the tax's.
struct Fields {
    // When tax is true, each accessor uses the tax fields (TAX_COST, PR_YR_TAX, TAX(i)); otherwise
    // it uses the book fields (COST_PRICE, PR_YR_DEPR, DEPREC(i)). The add methods change whatever
    // record they are given, which here is always a local copy.
    bool tax = false;
    Decimal cost(const model::AssetMasterRecord& a) const { return tax ? a.TAX_COST().value() : a.COST_PRICE().value(); }
    void addCost(model::AssetMasterRecord& a, const Decimal& d) const
    {
        if (tax) a.TAX_COST() += d;
        else a.COST_PRICE() += d;
    }
    Decimal priorYear(const model::AssetMasterRecord& a) const
    {
        return tax ? a.PR_YR_TAX().value() : a.PR_YR_DEPR().value();
    }
    void addPriorYear(model::AssetMasterRecord& a, const Decimal& d) const
    {
        if (tax) a.PR_YR_TAX() += d;
        else a.PR_YR_DEPR() += d;
    }
    Decimal month(const model::AssetMasterRecord& a, int i) const
    {
        return tax ? a.TAX(i).value() : a.DEPREC(i).value();
    }
    void addMonth(model::AssetMasterRecord& a, int i, const Decimal& d) const
    {
        if (tax) a.TAX(i) += d;
        else a.DEPREC(i) += d;
    }
    // These read the current SAL record, which holds the sale that forEachSale is visiting; they
    // are called only from inside its callbacks.
    Decimal saleCost() const { return tax ? model::SAL().TAX_COST().value() : model::SAL().COST_PRICE().value(); }
    Decimal salePriorYear() const
    {
        return tax ? model::SAL().PR_YR_TAX().value() : model::SAL().PR_YR_DEPR().value();
    }
    Decimal saleMonth(int i) const { return tax ? model::SAL().TAX(i).value() : model::SAL().DEPREC(i).value(); }
};

// Works on a copy, so adding back later sales never changes as.asset. A sale in or before the
// period counts as a disposal. A later sale is added back to cost and quantity, so the asset
// stands as it did at the period's end. For example, with cost 1000 now and a 400 sale in period
// 3, a period-5 run gives disposals 400 and whole 1400. The same sale in period 7 makes the cost
// 1400 with no disposal.
void computeCost(const Fields& f, const AssetAsAt& as, const ReportPeriod& period, ReportValues& v)
{
    model::AssetMasterRecord ass = as.asset;
    Decimal disposals;
    if (ass.SAL_IND() == "S")
        forEachSale(ass, [&] {
            if (static_cast<int>(model::SAL().PERIOD()) <= period.period) {
                disposals = disposals + f.saleCost();
            } else {
                f.addCost(ass, f.saleCost());
                ass.QTY() += model::SAL().QTY().value();
            }
        });
    const Decimal whole = f.cost(ass) + disposals;
    // An asset bought on yearStart itself is not before it, so its whole cost counts as an
    // addition rather than as the opening balance.
    const bool boughtBefore = static_cast<DayNumber>(ass.BUYDATE()) < period.yearStart;
    v.quantity = ass.QTY().value();
    v.amounts[SumOpening] = boughtBefore ? whole : Decimal{};
    v.amounts[SumAdditions] = boughtBefore ? Decimal{} : whole;
    v.amounts[SumDisposals] = disposals;
    v.amounts[SumClosing] = v.amounts[SumOpening] + v.amounts[SumAdditions] - disposals;
}

// Splits the accumulated depreciation the same way. For each sale within the period, its months up
// to the sale period count as current disposals and its prior-year depreciation as prior-year
// disposals. A later sale's months, prior-year figure, cost and quantity are added back to the
// copy.
void computeDepreciation(const Fields& f, const AssetAsAt& as, const ReportPeriod& period, ReportValues& v)
{
    model::AssetMasterRecord ass = as.asset;
    Decimal disposedPriorYear, disposedCurrent;
    if (ass.SAL_IND() == "S")
        forEachSale(ass, [&] {
            // The sale period is capped at 12, so a sale recorded in period 13 reads months 1 to
            // 12 only.
            const int salePeriod = std::min(static_cast<int>(model::SAL().PERIOD()), 12);
            if (static_cast<int>(model::SAL().PERIOD()) <= period.period) {
                for (int i = 1; i <= salePeriod; ++i) disposedCurrent = disposedCurrent + f.saleMonth(i);
                disposedPriorYear = disposedPriorYear + f.salePriorYear();
            } else {
                for (int i = 1; i <= salePeriod; ++i) f.addMonth(ass, i, f.saleMonth(i));
                f.addPriorYear(ass, f.salePriorYear());
                f.addCost(ass, f.saleCost());
                ass.QTY() += model::SAL().QTY().value();
            }
        });
    // The opening balance includes the prior-year depreciation of what was disposed, because the
    // disposals column takes it out again.
    Decimal opening = f.priorYear(ass) + disposedPriorYear;
    Decimal current;
    // For tax only, the initial allowance is TAX_COST times INITRATE over 100, rounded to 2
    // places; 1000 at 20 gives 200.00. It counts as opening if the tax start is before the year
    // start, as current if the start falls within the year, and not at all if it is after the
    // year's end. TAX_COST already includes any sales added back.
    if (f.tax) {
        const Decimal allowance = (ass.TAX_COST().value() * ass.INITRATE().value() / Decimal(100)).roundTo(2);
        const DayNumber start = static_cast<DayNumber>(ass.TAXBEGDT());
        if (start < period.yearStart) opening = opening + allowance;
        else if (start <= period.yearEnd) current = allowance;
    }
    // The month sum is capped at 12 as well, whatever the period number.
    for (int i = 1; i <= std::min(period.period, 12); ++i) current = current + f.month(ass, i);
    current = current + disposedCurrent;
    // Both parts leave in disposals, so closing = opening + current - disposals keeps only the
    // depreciation of what remains at the period's end.
    const Decimal disposals = disposedPriorYear + disposedCurrent;
    v.quantity = ass.QTY().value();
    v.amounts[SumOpening] = opening;
    v.amounts[SumAdditions] = current;
    v.amounts[SumDisposals] = disposals;
    v.amounts[SumClosing] = opening + current - disposals;
    // The net is the remaining cost less the closing depreciation; it prints as "N.B.V." on the
    // book report and as "Tax Value" on the tax report.
    v.amounts[SumNet] = f.cost(ass) - v.amounts[SumClosing];
}

// Builds one of the four definitions. The tax and depreciation flags choose the title, the
// subtitle, the column layout and the compute function; only the depreciation layout has the
// SumNet column.
ReportDefinition summary(const char* name, bool tax, bool depreciation)
{
    ReportDefinition d;
    d.name = name;
    d.title = tax ? "Summary Report (Tax Values) as at End of " : "Summary Report (Book Values) as at End of ";
    d.titleWidth = 80;
    d.subtitle = depreciation ? "Depreciation" : "Cost";
    d.pageWidth = 277;
    d.ruleX = 2;
    d.ruleLength = 277;
    d.shortRuleX = depreciation && !tax ? 84 : 96;
    d.shortRuleLength = depreciation && !tax ? 195 : 183;
    d.header.headingY = 32;
    d.header.ruleY = 38;
    d.header.height = 40;
    d.header.dateX = 7;
    d.header.pageX = 263;
    d.header.pageValueX = 271;
    if (depreciation) {
        d.header.dateValueX = tax ? 15 : 13;
        d.header.timeX = tax ? 32 : 29;
        d.header.timeValueX = tax ? 40 : 37;
        d.columns = {
            {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
            {"Description", 29, 29, 60, "@s35", ColumnValue::Description},
            {"Qty", 95, 89, 11, "@n-7", ColumnValue::Quantity},
            {"Opening Bal", 106, 99, 0, "@n-18.2", ColumnValue::Amount, SumOpening},
            {"Current Depr", 144, 137, 0, "@n-18.2", ColumnValue::Amount, SumAdditions},
            {"Disposals", 186, 175, 0, "@n-18.2", ColumnValue::Amount, SumDisposals},
            {"Closing Bal", 221, tax ? 214.0 : 213.0, 0, "@n-18.2", ColumnValue::Amount, SumClosing},
            {tax ? "Tax Value" : "N.B.V.", 266, 251, 0, "@n-18.2", ColumnValue::Amount, SumNet},
        };
    } else {
        d.header.dateValueX = 15;
        d.header.timeX = tax ? 32 : 31;
        d.header.timeValueX = tax ? 40 : 39;
        d.columns = {
            {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
            {"Description", 29, 29, tax ? 60.0 : 55.0, "@s35", ColumnValue::Description},
            {"Qty", tax ? 94.0 : 95.0, 89, 11, "@n-7", ColumnValue::Quantity},
            {"Opening Bal", tax ? 106.0 : 99.0, 99, 0, "@n-18.2", ColumnValue::Amount, SumOpening},
            {"Additions", tax ? 161.0 : 149.0, 149, 0, "@n-18.2", ColumnValue::Amount, SumAdditions},
            {"Disposals", tax ? 211.0 : 200.0, 200, 0, "@n-18.2", ColumnValue::Amount, SumDisposals},
            {"Closing Bal", tax ? 259.0 : 251.0, 251, 0, "@n-18.2", ColumnValue::Amount, SumClosing},
        };
    }
    d.amountCount = SumAmountCount;
    d.files = valuationFiles();
    d.selection.quantityTest = false;
    d.selection.excludeOptionApplies = false;
    d.selection.boughtByPeriodEndOnly = true;
    // rebuildSales is off because computeCost and computeDepreciation visit the sales themselves
    // through forEachSale.
    d.selection.rebuildSales = false;
    // Fields is captured by value, so each definition keeps its own tax flag after summary
    // returns.
    const Fields f{tax};
    if (depreciation)
        d.compute = [f](const AssetAsAt& a, const ReportPeriod& p, ReportValues& v) { computeDepreciation(f, a, p, v); };
    else
        d.compute = [f](const AssetAsAt& a, const ReportPeriod& p, ReportValues& v) { computeCost(f, a, p, v); };
    return d;
}

}  // namespace

const ReportDefinition& bookCostSummaryDefinition()
{
    // Each definition is a function-local static, built once on the first call and shared by every
    // later call.
    static const ReportDefinition d = summary("BVSummaryCost", false, false);
    return d;
}
const ReportDefinition& taxCostSummaryDefinition()
{
    static const ReportDefinition d = summary("TVSummaryCost", true, false);
    return d;
}
const ReportDefinition& bookDeprSummaryDefinition()
{
    static const ReportDefinition d = summary("BVSummaryDepr", false, true);
    return d;
}
const ReportDefinition& taxDeprSummaryDefinition()
{
    static const ReportDefinition d = summary("TVSummaryDepr", true, true);
    return d;
}

// Each entry point runs its definition on the request kept for this thread.
void BVSummaryCost() { RunReport(bookCostSummaryDefinition(), threadReportRequest()); }
void TVSummaryCost() { RunReport(taxCostSummaryDefinition(), threadReportRequest()); }
void BVSummaryDepr() { RunReport(bookDeprSummaryDefinition(), threadReportRequest()); }
void TVSummaryDepr() { RunReport(taxDeprSummaryDefinition(), threadReportRequest()); }

}  // namespace reports
