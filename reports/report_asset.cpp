// Rebuilding an asset as at the end of the report period.
#include "reports/report_asset.h"

#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace reports {

using namespace platform;

// A year ending in December starts on 1 January of the same year; any other starts on the first of
// the month after the end month, a year earlier. For example, a year ending June 2025 starts on 1
// July 2024.
DayNumber financialYearStart(DayNumber yearEnd)
{
    const int month = MONTH(yearEnd), year = YEAR(yearEnd);
    return month == 12 ? DATE(1, 1, year) : DATE(month + 1, 1, year - 1);
}

ReportPeriod reportPeriod(DayNumber yearEnd, int period, Decimal taxRate)
{
    ReportPeriod p;
    p.yearEnd = yearEnd;
    p.taxRate = taxRate;
    p.yearStart = financialYearStart(yearEnd);
    p.period = period;
    const int endMonth = MONTH(yearEnd);
    // Periods count on from the month after the year end. For example, a June year end with period
    // 8 gives month 14, which wraps to 2, February.
    p.month = endMonth + period;
    while (p.month > 12) p.month -= 12;   // a whole-year report runs as period 13
    // Periods past the calendar year's remaining months fall in the year-end year. With a June
    // year end, period 8 (8 > 6) is February 2025, and period 3 is September 2024.
    p.year = period > 12 - endMonth ? YEAR(yearEnd) : YEAR(yearEnd) - 1;
    p.text = CLIP(model::MonthNames[std::size_t(p.month)]) + " " + std::to_string(p.year);
    p.cutOff = DATE(p.month, 15, p.year);
    p.nextPeriodMonth = p.month + 1;
    int nextYear = p.year;
    // A December period rolls its next period over to 1 January of the following year.
    if (p.nextPeriodMonth == 13) {
        p.nextPeriodMonth = 1;
        ++nextYear;
    }
    p.nextPeriodStart = DATE(p.nextPeriodMonth, 1, nextYear);
    return p;
}

namespace {

bool sameAsset(std::string_view number, std::string_view subCode, std::string_view otherNumber,
               std::string_view otherSubCode)
{
    // Only number and sub-code are compared, ignoring case. The indicator is not compared, so an
    // asset's history copy and its active record match alike.
    return compareTextNoCase(number, otherNumber) == 0 && compareTextNoCase(subCode, otherSubCode) == 0;
}

}  // namespace

bool readQueueEntry(const AssetQueueEntry& entry)
{
    KeyedFile& assets = model::AssetMaster();
    // With no position, the buffer is cleared, filled with the key fields and read by ASS:ASS_NO.
    // Success then rests on the read alone.
    if (entry.POSITION.empty()) {
        assets.CLEAR();
        model::ASS().ASSETNO() = entry.NO.view();
        model::ASS().SUBCODE() = entry.SCODE.view();
        model::ASS().INDICATOR() = entry.IND.view();
        assets.GET(assets.KEY("ASS:ASS_NO"));
        return ERRORCODE() == 0;
    }
    assets.GET(entry.POSITION);
    // A read by position can find another record at that spot, so the buffer is checked against
    // the entry's number, sub-code and indicator.
    return ERRORCODE() == 0 && bufferHoldsAsset(entry.NO, entry.SCODE, entry.IND);
}

bool bufferHoldsAsset(std::string_view number, std::string_view subCode, std::string_view indicator)
{
    auto ass = model::ASS();
    return sameText(ass.ASSETNO().str(), number) && sameText(ass.SUBCODE().str(), subCode) &&
           sameText(ass.INDICATOR().str(), indicator);
}

std::vector<TransferMove> transfersOf(const model::AssetMasterRecord& ass)
{
    std::vector<TransferMove> moves;
    KeyedFile& transfers = model::Transfer();
    const KeyId key = transfers.KEY("TRN:ASSET_KEY");
    transfers.CLEAR();
    auto trn = model::TRN();
    trn.ASSETNO() = ass.ASSETNO().str();
    trn.SUBCODE() = ass.SUBCODE().str();
    // Positions the file at the asset's first key. The loop then reads forward until a record of
    // another asset, or the end of the file, stops it.
    transfers.SET(key, key);
    for (transfers.NEXT(); ERRORCODE() == 0; transfers.NEXT()) {
        if (!sameAsset(trn.ASSETNO().str(), trn.SUBCODE().str(), ass.ASSETNO().str(), ass.SUBCODE().str()))
            break;
        moves.push_back({static_cast<int>(trn.PERIOD()), trn.TIME(), trn.FROM_CC(), trn.FROM_DEP()});
    }
    // Clears the end-of-file or read error that ended the loop, so the caller's next ERRORCODE
    // test does not see it.
    clearError();
    return moves;
}

namespace {

// A history copy stands for the asset at the period only when it is the
// copy its transfer left behind and no earlier transfer of the year came
// after the period.
bool historyCopyStands(const model::AssetMasterRecord& ass, int period)
{
    const int transferPeriod = static_cast<int>(ass.TRANSFER());
    // A copy cannot stand for a period at or after its own transfer; from then on the active
    // record does.
    if (period >= transferPeriod) return false;
    const auto moves = transfersOf(ass);
    std::size_t first = 0;
    while (first < moves.size() && moves[first].period < transferPeriod) ++first;
    // The first move at or after the copy's transfer period must be in exactly that period;
    // otherwise no transfer left this copy behind.
    if (first == moves.size() || moves[first].period != transferPeriod) return false;
    const TransferMove& move = moves[first];
    // The move must have come from the copy's own cost centre and department.
    if (move.fromCc != ass.COSTCNTRNO() || move.fromDep != ass.DEPTNO()) return false;
    // Only the move just before is checked. With moves in periods 3 and 7 and a copy from period
    // 7, period 5 stands, but period 2 does not.
    if (first > 0 && period < moves[first - 1].period) return false;
    return true;
}

// Adds back the parts disposed of after the period and collects the
// depreciation of those disposed of up to it.
void rebuildDisposals(AssetAsAt& out, int period)
{
    model::AssetMasterRecord& ass = out.asset;
    forEachSale(ass, [&] {
        auto sal = model::SAL();
        const int salePeriod = static_cast<int>(sal.PERIOD());
        // Per-period amounts exist only for periods 1 to 12, so a sale in period 13 contributes
        // twelve of them.
        const int last = std::min(salePeriod, 12);
        if (salePeriod > period) {
            addBackDisposal(ass, sal);
        } else {
            for (int i = 1; i <= last; ++i) {
                const Decimal d = sal.DEPREC(i);
                ass.DEPREC(i) += d;
                out.soldDepr += d;
                const Decimal t = sal.TAX(i);
                ass.TAX(i) += t;
                out.taxSoldDepr += t;
            }
        }
    });
}

}  // namespace

void addBackDisposal(model::AssetMasterRecord& ass, model::SalesRecord::View sal)
{
    ass.COST_PRICE() += sal.COST_PRICE().value();
    ass.TAX_COST() += sal.TAX_COST().value();
    ass.PR_YR_DEPR() += sal.PR_YR_DEPR().value();
    ass.PR_YR_TAX() += sal.PR_YR_TAX().value();
    ass.RES_VALUE() += sal.RES_VALUE().value();
    ass.TAX_RVAL() += sal.TAX_RVAL().value();
    ass.REP_VAL() += sal.REP_VAL().value();
    ass.INS_VAL() += sal.INS_VAL().value();
    ass.QTY() += sal.QTY().value();
    const int last = std::min(static_cast<int>(sal.PERIOD()), 12);
    for (int i = 1; i <= last; ++i) {
        ass.DEPREC(i) += sal.DEPREC(i).value();
        ass.TAX(i) += sal.TAX(i).value();
    }
}

std::optional<DayNumber> firstSaleDate(const model::AssetMasterRecord& ass)
{
    KeyedFile& sales = model::Sales();
    const KeyId key = sales.KEY("SAL:KEYASSETNUMBER");
    sales.CLEAR();
    auto sal = model::SAL();
    sal.ASSETNO() = ass.ASSETNO().str();
    sal.SUBCODE() = ass.SUBCODE().str();
    sales.SET(key, key);
    sales.NEXT();
    std::optional<DayNumber> date;
    if (ERRORCODE() == 0 && sameText(sal.ASSETNO().str(), ass.ASSETNO().str()) &&
        sameText(sal.SUBCODE().str(), ass.SUBCODE().str()))
        date = static_cast<DayNumber>(sal.DATE());
    clearError();
    return date;
}

void forEachSale(const model::AssetMasterRecord& ass, const std::function<void()>& visit)
{
    // A history copy is marked by the indicator "T". Its sales from its transfer period on belong
    // to the active record and are skipped.
    const bool historyCopy = ass.INDICATOR() == "T";
    const int transferPeriod = static_cast<int>(ass.TRANSFER());
    const std::string number = ass.ASSETNO().str(), subCode = ass.SUBCODE().str();
    KeyedFile& sales = model::Sales();
    const KeyId key = sales.KEY("SAL:ASSET_KEY");
    sales.CLEAR();
    auto sal = model::SAL();
    sal.ASSETNO() = number;
    sal.SUBCODE() = subCode;
    sales.SET(key, key);
    for (sales.NEXT(); ERRORCODE() == 0; sales.NEXT()) {
        if (!sameAsset(sal.ASSETNO().str(), sal.SUBCODE().str(), number, subCode)) break;
        // The visit reads the Sales buffer. It must not move the file, or the next NEXT would
        // continue from elsewhere.
        if (historyCopy && static_cast<int>(sal.PERIOD()) >= transferPeriod) continue;
        visit();
    }
    clearError();
}

std::optional<AssetAsAt> assetAsAt(const AssetQueueEntry& entry, const ReportPeriod& period,
                                   const AssetSelection& selection)
{
    if (!readQueueEntry(entry)) return std::nullopt;
    return bufferAsAt(period, selection);
}

std::optional<AssetAsAt> bufferAsAt(const ReportPeriod& period, const AssetSelection& selection)
{
    // Works on a snapshot, so the rebuild leaves the AssetMaster buffer unchanged.
    AssetAsAt out{model::ASS().snapshot(), Decimal{}, Decimal{}};
    model::AssetMasterRecord& ass = out.asset;
    const int p = period.period;
    const bool historyCopy = ass.INDICATOR() == "T";
    if (selection.boughtByPeriodEndOnly && ass.BUYDATE() >= period.nextPeriodStart) return std::nullopt;

    // Moved away after the period: its history copy stands for it.
    if (!historyCopy && ass.TRANSFER() > p) return std::nullopt;
    // Tested on the values as the file holds them, before any disposal is added back.
    if (selection.excludeFullyDepreciated &&
        ass.PR_YR_DEPR().value() + ass.RES_VALUE().value() >= ass.COST_PRICE().value())
        return std::nullopt;
    if (historyCopy && !historyCopyStands(ass, p)) return std::nullopt;

    // Leaving out sold assets takes precedence. Disposals are rebuilt only when the asset is kept
    // and the report asks for it.
    if (selection.leaveOutSoldAssets) {
        if (ass.SAL_IND() == "S") return std::nullopt;
    } else if (ass.SAL_IND() == "S" && selection.rebuildSales) {
        rebuildDisposals(out, p);
    }
    // The quantity held at the period: parts disposed of after it are back.
    // An asset disposed of whole up to the period still carries this year's
    // depreciation up to its disposal: it stays, so the year to date has it.
    if (selection.quantityTest && ass.QTY().value().isZero() && out.soldDepr.isZero() && out.taxSoldDepr.isZero())
        return std::nullopt;

    // Bought after the period.
    if (selection.exportRules) {
        // For example, with period February 2025 (last day 28 February), an asset is dropped only
        // when it was bought and also starts depreciating in March or later.
        if (ass.DEPBEGDT() > period.end() && ass.BUYDATE() > period.end()) return std::nullopt;
        return out;
    }
    // This rule's only date test has already run at the top.
    if (selection.boughtByPeriodEndOnly) return out;
    if (selection.buyDateAgainstCutOff) {
        if (ass.DEPBEGDT() > period.cutOff && ass.BUYDATE() > period.cutOff) return std::nullopt;
        return out;
    }
    // Default rule, with cut-off 15 February and next start 1 March. An asset bought 20 February
    // and depreciating from 1 March stays, while one bought 3 March with a later depreciation
    // start is left out.
    if (ass.DEPBEGDT() > period.cutOff && ass.BUYDATE() >= period.nextPeriodStart) return std::nullopt;
    return out;
}

}  // namespace reports
