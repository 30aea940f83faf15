// The monthly depreciation report on the report run.
#include "reports/monthly.h"

#include "model/asset_master.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "reports/report_options.h"
#include "reports/title_date.h"

namespace reports {

using namespace platform;

namespace {

// The period both the request and GLO_RepPeriod are set to when the monthly report runs, in place
// of the period the user chose.
constexpr int WholeYear = 13;
// Six x positions serve twelve months: month m uses position m % 6 on row m / 6. Months 1 to 6 go
// on the first row and 7 to 12 on the second.
constexpr double MonthX[] = {64, 86, 108, 130, 152, 173};
constexpr double HeadX[] = {68, 90, 112, 134, 156, 177};

}  // namespace

std::optional<AssetAsAt> monthlyAsset(const AssetQueueEntry& entry, const ReportPeriod& period,
                                      const AssetSelection& selection)
{
    if (!readQueueEntry(entry)) return std::nullopt;
    AssetAsAt out{model::ASS().snapshot(), Decimal{}, Decimal{}};
    model::AssetMasterRecord& ass = out.asset;
    // A record with indicator "T" is a history copy, kept for the place an asset stood in before a
    // transfer.
    const bool historyCopy = ass.INDICATOR() == "T";
    const int transferPeriod = static_cast<int>(ass.TRANSFER());
    // A current record transferred in a later period than the one reported is left out.
    if (!historyCopy && transferPeriod > period.period) return std::nullopt;
    // Disposed of before the year began. A record marked sold without any
    // Sales record is listed.
    if (ass.SAL_IND() == "S") {
        const auto date = firstSaleDate(ass);
        // Left out when first sold more than 365 days before the year end.
        if (date && *date < period.yearEnd - 365) return std::nullopt;
    }
    // The period from which a history copy stood where it stands.
    int firstPeriod = 0;
    if (historyCopy) {
        // Finds the last transfer whose period is not after the copy's TRANSFER; firstPeriod is
        // then the period of the transfer before it. With transfers at periods 3 and 8 and
        // TRANSFER 8, made is 1 and firstPeriod is 3, so the copy keeps months 3 to 7.
        const auto moves = transfersOf(ass);
        std::size_t made = moves.size();
        for (std::size_t i = 0; i < moves.size(); ++i)
            if (moves[i].period <= transferPeriod) made = i;
        if (made == moves.size()) return std::nullopt;
        // When the report is not sorted by asset, a copy is listed only if that transfer moved the
        // asset from the copy's own cost centre and department.
        if (!selection.sortedByAsset &&
            (moves[made].fromCc != ass.COSTCNTRNO() || moves[made].fromDep != ass.DEPTNO()))
            return std::nullopt;
        if (made > 0) firstPeriod = moves[made - 1].period;
    }
    const DayNumber cutOff = DATE(MONTH(period.yearEnd), 15, YEAR(period.yearEnd));
    // Left out only when both depreciation start and purchase fall after the 15th of the year-end
    // month.
    if (ass.DEPBEGDT() > cutOff && ass.BUYDATE() > cutOff) return std::nullopt;

    if (ass.SAL_IND() == "S")
        forEachSale(ass, [&] {
            auto sal = model::SAL();
            const int salePeriod = static_cast<int>(sal.PERIOD());
            // Sales from before this place's months are not added back to this record.
            if (historyCopy && salePeriod < firstPeriod) return;
            if (!historyCopy && transferPeriod != 0 && salePeriod < transferPeriod) return;
            // Adds back each sale's monthly depreciation up to its period, capped at month 12.
            for (int i = 1; i <= std::min(salePeriod, 12); ++i) ass.DEPREC(i) += sal.DEPREC(i).value();
        });
    // Each month at the place the asset stood in it; the month of a
    // transfer belongs to the new place.
    for (int i = 1; i <= 12; ++i) {
        // For a current record transferred in period 8, months 1 to 7 are cleared.
        const bool elsewhere = historyCopy ? (i < firstPeriod || i >= transferPeriod)
                                           : (transferPeriod != 0 && i < transferPeriod);
        if (elsewhere) ass.DEPREC(i) = Decimal{};
    }
    return out;
}

const ReportDefinition& monthlyDefinition()
{
    static const ReportDefinition d = [] {
        ReportDefinition d;
        d.name = "MonthlyDep";
        d.titleFor = [](const ReportPeriod& p, const ReportRequest&, const ReportSetting&) {
            return "Monthly Book Depreciation Report for year ending " + titleDate(p.yearEnd);
        };
        d.titleWidth = 80;
        d.orientation = Orientation::Portrait;
        d.pageWidth = 210;
        d.header.pageX = 181;
        d.header.pageValueX = 190;
        d.header.ruleY = 37;
        d.header.height = 39;
        d.ruleX = 2;
        d.ruleLength = 196;
        d.shortRuleX = 63;
        d.shortRuleLength = 135;
        d.lineRows = 2;
        d.columns = {
            {"Asset No.", 7, 7, 0, "@s14", ColumnValue::AssetNo},
            {"Description", 7, 7, 55, "@s35", ColumnValue::Description, 0, 1},
            {"", 0, 51, 11, "@n-7", ColumnValue::Quantity},
        };
        for (int m = 0; m < 12; ++m)
            d.columns.push_back({"", 0, MonthX[m % 6], 0, "@n-15.2", ColumnValue::Amount, m, m / 6});
        d.lineTexts = {{38, 0.4, "Quantity :"}};
        d.headingTexts = [](const ReportPeriod& p) {
            std::vector<PlacedText> heads;
            for (int m = 1; m <= 12; ++m)
                heads.push_back({HeadX[(m - 1) % 6], m <= 6 ? 27.0 : 31.5, periodMonthName(m, p.yearEnd)});
            return heads;
        };
        d.amountCount = 12;
        d.files = valuationFiles();
        d.select = monthlyAsset;
        d.compute = [](const AssetAsAt& a, const ReportPeriod&, ReportValues& v) {
            v.quantity = a.asset.QTY().value();
            for (int i = 1; i <= 12; ++i) {
                const Decimal month = a.asset.DEPREC(i).value();
                // Months below -999999.00 print as zero.
                v.amounts[std::size_t(i - 1)] = month < *Decimal::parse("-999999.00") ? Decimal{} : month;
            }
        };
        d.asPrinted = [](ReportValues& v) {
            // A negative quantity prints as zero.
            if (v.quantity < Decimal{}) v.quantity = Decimal{};
        };
        return d;
    }();
    return d;
}

void MonthlyDep()
{
    ReportRequest request = threadReportRequest();
    request.period = WholeYear;
    GLO_RepPeriod = WholeYear;
    RunReport(monthlyDefinition(), request);
}

}  // namespace reports
