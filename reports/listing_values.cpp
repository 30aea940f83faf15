// The replacement and insurance and the last years values reports.
#include "reports/listing_values.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "reports/report_request.h"

namespace reports {

using namespace platform;

namespace {

// The entry's record when it is an active asset; an entry whose asset can
// no longer be read is passed over.
std::optional<AssetAsAt> activeAsset(const AssetQueueEntry& entry)
{
    if (!readQueueEntry(entry)) return std::nullopt;
    // The amounts of the pair start at zero. Any later changes to the values are made on
    // out.asset.
    AssetAsAt out{model::ASS().snapshot(), Decimal{}, Decimal{}};
    // An asset with any indicator set is not active and is left out.
    if (!CLIP(out.asset.INDICATOR().str()).empty()) return std::nullopt;
    return out;
}

std::optional<AssetAsAt> replacementAsset(const AssetQueueEntry& entry, const ReportPeriod&, const AssetSelection&)
{
    auto out = activeAsset(entry);
    // Left out only when it is marked "S" and no quantity is left. A partly sold asset that still
    // holds something stays in.
    if (out && out->asset.SAL_IND() == "S" && out->asset.QTY().value().isZero()) return std::nullopt;
    return out;
}

// The same month and day, one year earlier.
DayNumber lastYearEnd(DayNumber yearEnd) { return DATE(MONTH(yearEnd), DAY(yearEnd), YEAR(yearEnd) - 1); }

std::optional<AssetAsAt> lastYearsAsset(const AssetQueueEntry& entry, const ReportPeriod& period,
                                        const AssetSelection&)
{
    auto out = activeAsset(entry);
    if (!out) return out;
    model::AssetMasterRecord& ass = out->asset;
    const DayNumber last = lastYearEnd(period.yearEnd);
    // Bought after the last year end, so it carried nothing into this year.
    if (static_cast<DayNumber>(ass.BUYDATE()) > last) return std::nullopt;
    if (CLIP(ass.SAL_IND().str()).empty()) return out;
    const auto sold = firstSaleDate(ass);
    // Marked as disposed but with no sale date found, it is listed as the file holds it.
    if (!sold) return out;
    // Disposed of before the last year end is left out. Disposed of on that day or later is kept.
    if (*sold < last) return std::nullopt;
    // Each sale's cost, tax cost, prior depreciation, prior tax and quantity are added back, so
    // the values are those held at the last year end, before this year's disposals.
    if (ass.SAL_IND() == "S")
        forEachSale(ass, [&] {
            auto sal = model::SAL();
            ass.COST_PRICE() += sal.COST_PRICE().value();
            ass.TAX_COST() += sal.TAX_COST().value();
            ass.PR_YR_DEPR() += sal.PR_YR_DEPR().value();
            ass.PR_YR_TAX() += sal.PR_YR_TAX().value();
            ass.QTY() += sal.QTY().value();
        });
    return out;
}

void computeLastYears(const AssetAsAt& a, const ReportPeriod& period, ReportValues& v)
{
    const model::AssetMasterRecord& ass = a.asset;
    Decimal priorTax = ass.PR_YR_TAX().value();
    // When tax allowances began before this year, the initial allowance is counted as prior tax,
    // rounded to 2 places. With INITRATE 50 and a tax cost of 1000.00, 500.00 is added, and the
    // tax value falls by the same amount.
    if (static_cast<DayNumber>(ass.TAXBEGDT()) < period.yearStart)
        priorTax = priorTax + (ass.INITRATE().value() / Decimal(100) * ass.TAX_COST().value()).roundTo(2);
    v.quantity = ass.QTY().value();
    v.amounts[LyCost] = ass.COST_PRICE().value();
    v.amounts[LyPriorYear] = ass.PR_YR_DEPR().value();
    v.amounts[LyNetBookValue] = ass.COST_PRICE().value() - ass.PR_YR_DEPR().value();
    v.amounts[LyTaxCost] = ass.TAX_COST().value();
    v.amounts[LyPriorTax] = priorTax;
    v.amounts[LyTaxValue] = ass.TAX_COST().value() - priorTax;
}

// Builds one of the two variants; the two differ only in the figure the Cost column shows.
ReportDefinition replacement(bool byTaxCost)
{
    ReportDefinition d;
    d.name = "ReplacementRep";
    // Ends with "End of " so the period's month and year can follow. titleWidth is sized for that.
    d.title = "Replacement / Insurance Report as at End of ";
    d.titleWidth = 60;   // the longest month and the year fit
    d.orientation = Orientation::Portrait;
    d.pageWidth = 212;
    d.header.dateValueX = 15;
    d.header.timeValueX = 40;
    d.header.pageX = 181;
    d.header.pageValueX = 189;
    d.ruleX = 2;
    d.ruleLength = 196;
    d.shortRuleX = 129;
    d.shortRuleLength = 68;
    d.points = 7;
    d.headingPoints = 10;
    d.columns = {
        {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
        {"Description", 26, 26, 0, "@s35", ColumnValue::Description},
        {"Supplier", 68, 68, 48, "@s40", ColumnValue::Text},
        {"Purch.", 119, 115, 0, "@d6B", ColumnValue::Date},
        {"Qty", 132, 129, 0, "@n-7", ColumnValue::Quantity},
        {"Cost", 149, 137, 0, "@n-15.2", ColumnValue::Amount, RpCost},
        {"Replacement", 157, 158, 0, "@n-15.2", ColumnValue::Amount, RpReplacement},
        {"Insurance", 180, 176, 0, "@n-15.2", ColumnValue::Amount, RpInsurance},
    };
    d.amountCount = RpAmountCount;
    d.files = {&model::AssetMaster, &model::Control, &model::CostCentre, &model::Department, &model::Group};
    d.select = replacementAsset;
    d.lineText = [](const model::AssetMasterRecord& ass) {
        // Supplier and capital authority number on one text, cut to 40 characters to match the
        // column's "@s40" picture.
        return (CLIP(ass.SUPPLIER().str()) + " " + CLIP(ass.CAPAUTHNO().str())).substr(0, 40);
    };
    // byTaxCost is captured, so each built definition keeps its own cost choice.
    d.compute = [byTaxCost](const AssetAsAt& a, const ReportPeriod&, ReportValues& v) {
        v.quantity = a.asset.QTY().value();
        v.amounts[RpCost] = byTaxCost ? a.asset.TAX_COST().value() : a.asset.COST_PRICE().value();
        v.amounts[RpReplacement] = a.asset.REP_VAL().value();
        v.amounts[RpInsurance] = a.asset.INS_VAL().value();
    };
    return d;
}

}  // namespace

const ReportDefinition& replacementDefinition(bool byTaxCost)
{
    // Both variants are built on the first call and kept; later calls only pick one.
    static const ReportDefinition actual = replacement(false), tax = replacement(true);
    return byTaxCost ? tax : actual;
}

const ReportDefinition& lastYearsValuesDefinition()
{
    // Built once, on first use, by the immediately called lambda.
    static const ReportDefinition d = [] {
        ReportDefinition d;
        d.name = "LastYrsValuesMove";
        d.titleFor = [](const ReportPeriod&, const ReportRequest&, const ReportSetting&) { return std::string("Last Years Values Report"); };
        d.pageWidth = 277;
        d.header.dateValueX = 15;
        d.header.timeX = 33;
        d.header.timeValueX = 41;
        d.header.pageX = 260;
        d.header.pageValueX = 271;
        d.ruleX = 2;
        d.ruleLength = 277;
        d.shortRuleX = 96;
        d.shortRuleLength = 183;
        d.lineHeight = 5;
        d.columns = {
            {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
            {"Description", 29, 29, 55, "@s35", ColumnValue::Description},
            {"Purch.", 84, 83, 0, "@d6B", ColumnValue::Date},
            {"Qty", 103, 97, 11, "@n-7", ColumnValue::Quantity},
            {"Cost", 123, 108, 0, "@n-15.2", ColumnValue::Amount, LyCost},
            {"Pr Yr Depr.", 142, 138, 0, "@n-15.2", ColumnValue::Amount, LyPriorYear},
            {"Net Bk Val", 172, 167, 0, "@n-15.2", ColumnValue::Amount, LyNetBookValue},
            {"Tax Cost", 204, 196, 0, "@n-15.2", ColumnValue::Amount, LyTaxCost},
            {"Pr Yr Tax", 233, 226, 0, "@n-15.2", ColumnValue::Amount, LyPriorTax},
            {"Tax Val", 265, 255, 0, "@n-15.2", ColumnValue::Amount, LyTaxValue, 0, 26},
        };
        d.amountCount = LyAmountCount;
        d.files = valuationFiles();
        d.select = lastYearsAsset;
        d.compute = computeLastYears;
        return d;
    }();
    return d;
}

// The cost choice is read at each run, so a change to GLO_CostPriceByte takes effect on the next
// report.
void ReplacementRep() { RunReport(replacementDefinition(GLO_CostPriceByte == 2), threadReportRequest()); }
void LastYrsValuesMove() { RunReport(lastYearsValuesDefinition(), threadReportRequest()); }

}  // namespace reports
