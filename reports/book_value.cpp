// The book value reports on the report run.
#include "reports/book_value.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/write_offs.h"

namespace reports {

using namespace platform;

// The month's figure is the period's own depreciation slot, taken whatever the start date; only
// the year to date is filtered by the start.
void ComputeMtdYtd(const model::AssetMasterRecord& ass, const ReportPeriod& period, Decimal& mtd, Decimal& ytd)
{
    const DayNumber yearEnd = period.yearEnd;
    mtd = ass.DEPREC(period.period).value();
    ytd = Decimal{};
    const DayNumber start = static_cast<DayNumber>(ass.DEPBEGDT());
    // A start of 0, or one at least 365 days before the year end, counts every period. A start
    // after the year end also counts as recent, since the difference is negative.
    const bool recent = start != 0 && yearEnd - start < 365;
    // The year a start may not follow is the report period's own, never the
    // computer clock's: the same report printed later gives the same figures.
    for (int i = 1; i <= period.period; ++i) {
        // Example: with the year end in February (month 2) and a start in May (5), only periods
        // with 2 + i >= 5, that is from 3 on, are counted. No period counts if the start's year is
        // after period.year.
        if (recent && !(MONTH(yearEnd) + i >= MONTH(start) && YEAR(start) <= period.year)) continue;
        ytd = ytd + ass.DEPREC(i).value();
    }
}

namespace {

void computeBookValue(const AssetAsAt& a, const ReportPeriod& period, ReportValues& v)
{
    const model::AssetMasterRecord& ass = a.asset;
    Decimal mtd, ytd;
    ComputeMtdYtd(ass, period, mtd, ytd);
    // Prior years plus the year to date, less what this year's disposals took with them. For
    // example, 200 + 100 - 50 gives 250, and with a cost of 1000 the net book value is 750.
    const Decimal accumulated = ass.PR_YR_DEPR().value() + ytd - a.soldDepr;
    v.quantity = ass.QTY().value();
    v.amounts[BvCost] = ass.COST_PRICE().value();
    v.amounts[BvPriorYear] = ass.PR_YR_DEPR().value();
    v.amounts[BvMtd] = mtd;
    v.amounts[BvYtd] = ytd;
    v.amounts[BvAccumulated] = accumulated;
    v.amounts[BvNetBookValue] = ass.COST_PRICE().value() - accumulated;
}

ReportDefinition bookValue(const char* name, const char* title, int titleWidth, AssetSelection selection)
{
    ReportDefinition d;
    d.name = name;
    d.title = title;
    d.titleWidth = titleWidth;
    d.columns = {
        {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
        {"Description", 30, 30, 55, "@s35", ColumnValue::Description},
        {"Purch.", 90, 85, 15, "@d6B", ColumnValue::Date},
        {"Type", 106, 101, 0, "@s12", ColumnValue::Method},
        {"Qty", 126, 120, 12, "@n-7", ColumnValue::Quantity},
        {"Cost", 148, 133, 0, "@n-15.2", ColumnValue::Amount, BvCost},
        {"Pr Yr Depr.", 162, 157, 0, "@n-15.2", ColumnValue::Amount, BvPriorYear},
        {"MTD Depr.", 186, 182, 0, "@n-15.2", ColumnValue::Amount, BvMtd},
        {"YTD Depr.", 212, 206, 0, "@n-15.2", ColumnValue::Amount, BvYtd},
        {"Acc Depr.", 237, 230, 0, "@n-15.2", ColumnValue::Amount, BvAccumulated},
        {"N.B.V.", 266, 255, 0, "@n-15.2", ColumnValue::Amount, BvNetBookValue},
    };
    d.amountCount = BvAmountCount;
    d.files = valuationFiles();
    d.selection = selection;
    d.methodText = bookMethodText;
    // The year end is the settings record's, read when the run starts.
    d.compute = computeBookValue;
    return d;
}

}  // namespace

const ReportDefinition& bookValueDefinition()
{
    // Built once, on first use; later calls return the same definition.
    static const ReportDefinition d =
        bookValue("BookValueDep", "Book Value Report as at End of ", 50, AssetSelection{});
    return d;
}

const ReportDefinition& bookValueNoSalesDefinition()
{
    AssetSelection s;
    s.leaveOutSoldAssets = true;
    s.quantityTest = false;
    static const ReportDefinition d =
        bookValue("BookValueDepNoSales", "Book Value Report (Excluding Sales) as at End of ", 65, s);
    return d;
}

// Both reports hand their definition and the request kept for this thread to the shared report
// run.
void BookValueDep() { RunReport(bookValueDefinition(), threadReportRequest()); }
void BookValueDepNoSales() { RunReport(bookValueNoSalesDefinition(), threadReportRequest()); }

}  // namespace reports
