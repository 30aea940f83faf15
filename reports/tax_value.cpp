// The tax value report on the report run.
#include "reports/tax_value.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

namespace reports {

using namespace platform;

// The 128 mark is removed first, so 129 reads as 1 and gives, say, "SL 20%". Code 3 looks up the
// TaxVariation record by asset number and subcode and shows its years only if the lookup
// succeeded.
std::string taxMethodText(const model::AssetMasterRecord& ass)
{
    int code = static_cast<int>(ass.TAX_TYPE());
    if (code >= 128) code -= 128;
    std::string text;
    switch (code) {
    case 1: text = "SL " + numberToText(ass.TAX_RATE().value()) + "%"; break;
    case 2: text = "RB " + numberToText(ass.TAX_RATE().value()) + "%"; break;
    case 3: {
        KeyedFile& variation = model::TaxVariation();
        variation.CLEAR();
        model::TXV().ASSETNO() = ass.ASSETNO().str();
        model::TXV().SUBCODE() = ass.SUBCODE().str();
        variation.GET(variation.KEY("TXV:ASSET_KEY"));
        if (ERRORCODE() == 0) text = "VAR " + std::to_string(static_cast<int>(model::TXV().YEARS())) + "YR";
        // The error is cleared on both outcomes, so a missing variation record leaves no error
        // behind for later file calls.
        clearError();
        break;
    }
    case 4: text = "IMM W/O"; break;
    case 5: text = "W/O YEND"; break;
    default: break;
    }
    // Longer texts are cut to 12 characters, the width of the "@s12" Type column.
    return text.substr(0, 12);
}

// ytd sums TAX(1) up to TAX(period). The initial allowance goes to initAllow when the tax start
// falls within the year, is added to priorYear when it is earlier, and counts nowhere when it is
// later. Tax depreciation of sold units is taken off the total. Cost 1000 at INITRATE 20, a start
// within the year, prior year 0, ytd 150 and nothing sold give accumulated 350 and tax value 650.
void computeTaxValue(const AssetAsAt& a, const ReportPeriod& period, ReportValues& v)
{
    const model::AssetMasterRecord& ass = a.asset;
    Decimal ytd;
    for (int i = 1; i <= period.period; ++i) ytd = ytd + ass.TAX(i).value();
    const Decimal cost = ass.TAX_COST().value();
    const Decimal allowance = (cost * ass.INITRATE().value() / Decimal(100)).roundTo(2);
    const DayNumber start = static_cast<DayNumber>(ass.TAXBEGDT());
    // The year start is derived from the period's year end, not taken from the period.
    const DayNumber yearStart = financialYearStart(period.yearEnd);
    const Decimal initAllow = start >= yearStart && start <= period.yearEnd ? allowance : Decimal{};
    Decimal priorYear = ass.PR_YR_TAX().value();
    if (start < yearStart) priorYear = priorYear + allowance;
    const Decimal accumulated = priorYear + ytd + initAllow - a.taxSoldDepr;
    v.quantity = ass.QTY().value();
    v.amounts[TvCost] = cost;
    v.amounts[TvPriorYear] = priorYear;
    v.amounts[TvYtd] = ytd;
    v.amounts[TvInitAllow] = initAllow;
    v.amounts[TvAccumulated] = accumulated;
    v.amounts[TvTaxValue] = cost - accumulated;
}

const ReportDefinition& taxValueDefinition()
{
    // The lambda runs once, when the static is first initialised, and every later call returns
    // that same definition.
    static const ReportDefinition d = [] {
        ReportDefinition d;
        d.name = "TaxValueDep";
        d.title = "Tax Value Report as at End of ";
        d.titleWidth = 50;
        d.columns = {
            {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
            {"Description", 29, 29, 55, "@s35", ColumnValue::Description},
            {"Purch.", 85, 83, 13, "@d14B", ColumnValue::Date},
            {"Type", 101, 97, 20, "@s12", ColumnValue::Method},
            {"Qty", 120, 116, 0, "@n-7", ColumnValue::Quantity},
            {"Cost", 148, 127, 0, "@n-15.2", ColumnValue::Amount, TvCost},
            {"Pr Yr Depr.", 162, 153, 0, "@n-15.2", ColumnValue::Amount, TvPriorYear},
            {"YTD Depr.", 186, 178, 0, "@n-15.2", ColumnValue::Amount, TvYtd},
            {"Init Allow", 210, 204, 0, "@n-15.2", ColumnValue::Amount, TvInitAllow},
            {"Acc Depr", 237, 229, 0, "@n-15.2", ColumnValue::Amount, TvAccumulated},
            {"Tax Value", 262, 255, 0, "@n-15.2", ColumnValue::Amount, TvTaxValue},
        };
        d.amountCount = TvAmountCount;
        d.files = valuationFiles();
        // Every asset is listed, with or without a quantity left, fully
        // depreciated or not.
        d.selection.quantityTest = false;
        d.selection.excludeOptionApplies = false;
        // The Type column takes its text from taxMethodText.
        d.methodText = taxMethodText;
        d.compute = computeTaxValue;
        return d;
    }();
    return d;
}

void TaxValueDep() { RunReport(taxValueDefinition(), threadReportRequest()); }

}  // namespace reports
