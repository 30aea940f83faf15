// Disposals: the split, the posting and the removal.
#include "engine/sale.h"

#include "engine/depreciation.h"
#include "model/asset_master.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"

#include <utility>
#include <vector>

namespace engine {

using namespace platform;

namespace {

// A TAX_TYPE of 128 or more carries the transfer selection mark on top of the type; taking 128 off
// gives the type back, so 130 becomes 2.
constexpr long long TransferMark = 128;

// Index i names the i-th field in the order the header lists, and any index from 7 up falls to
// INS_VAL. The field comes back as a reference, so one table serves both reading and writing, for
// the AssetMaster view and the Sales view alike.
template <typename View> DecimalRef valueField(View v, int i)
{
    switch (i) {
    case 0: return v.COST_PRICE();
    case 1: return v.TAX_COST();
    case 2: return v.PR_YR_DEPR();
    case 3: return v.PR_YR_TAX();
    case 4: return v.RES_VALUE();
    case 5: return v.TAX_RVAL();
    case 6: return v.REP_VAL();
    default: return v.INS_VAL();
    }
}

// Reads the eight fields of the view, in index order, into a SplitValues.
template <typename View> SplitValues valuesOf(View v)
{
    SplitValues out;
    for (int i = 0; i < SplitFieldCount; ++i) out[std::size_t(i)] = valueField(v, i);
    return out;
}

// Writes each of the eight values back through its field reference; only the view's buffer
// changes, and no file is written.
template <typename View> void setValuesOf(View v, const SplitValues& values)
{
    for (int i = 0; i < SplitFieldCount; ++i) valueField(v, i) = values[std::size_t(i)];
}

// Every error after the transaction has opened comes here, so neither file keeps a partial change;
// the result carries no notices.
MovementResult failure(MovementResult::Outcome outcome, int error, const char* file)
{
    if (inTransaction()) ROLLBACK();
    return {outcome, error, file, {}};
}

// Opens the transaction over Sales and AssetMaster, waiting up to MovementWaitSeconds for another
// station. A locked file gives FileInUse and any other error gives Failed, both naming "Sales".
// Nothing is open on failure, so there is nothing to roll back. Success returns the default
// result, whose outcome is Done.
MovementResult startTransaction()
{
    LOGOUT(MovementWaitSeconds, {&model::Sales(), &model::AssetMaster()});
    if (const int code = ERRORCODE(); code != 0)
        return {code == err::FileLocked ? MovementResult::Outcome::FileInUse : MovementResult::Outcome::Failed, code,
                "Sales", {}};
    return {};
}

// A commit that reports an error goes through failure, which rolls back when the transaction is
// still open.
MovementResult commit()
{
    COMMIT();
    if (const int code = ERRORCODE(); code != 0) return failure(MovementResult::Outcome::Failed, code, "Sales");
    return {};
}

}  // namespace

// The four accessors work on whatever record the thread's buffer holds; setting changes only the
// buffer.
SplitValues assetValues() { return valuesOf(model::ASS()); }
void setAssetValues(const SplitValues& values) { setValuesOf(model::ASS(), values); }
SplitValues saleValues() { return valuesOf(model::SAL()); }
void setSaleValues(const SplitValues& values) { setValuesOf(model::SAL(), values); }

// The ratio is taken in Decimal and the share is rounded once at the end; the rest is v less the
// rounded share, so the two add back to v. Example: v 100.00 with 1 of 3 remaining gives 100 - 100
// x 0.333... = 66.666..., so share 66.67 and rest 33.33. A zero quantity returns before the
// division.
SplitShare splitValue(const Decimal& v, const Decimal& remaining, const Decimal& quantity)
{
    if (quantity.isZero()) return {Decimal(), v};
    const Decimal share = (v - v * (remaining / quantity)).roundTo(2);
    return {share, v - share};
}

// Uses month arithmetic only and ignores years. With the year end in March, today in May gives 5 -
// 3 = 2, today in January gives 12 - (3 - 1) = 10, and a day in March on or before the year end
// gives 12.
int currentSalePeriod(DayNumber today, DayNumber yearEnd)
{
    if (today > yearEnd) return 12;
    const int m = MONTH(today);
    const int y = MONTH(yearEnd);
    return m > y ? m - y : 12 - (y - m);
}

// With the year end in March, period 2 is month 5, and period 11 is 3 + 11 = 14, so month 2.
int disposalMonth(DayNumber yearEnd, int period)
{
    const int month = MONTH(yearEnd) + period;
    return month > 12 ? month - 12 : month;
}

// Period 4 gives 4 periods with 'E' and 3 with any other indicator.
int disposalPeriods(int period, char salesIndicator) { return salesIndicator == 'E' ? period : period - 1; }

// Changes only the buffer; the caller writes it.
bool clearTransferMarkInBuffer()
{
    auto ass = model::ASS();
    const long long type = ass.TAX_TYPE();
    if (type < TransferMark) return false;
    ass.TAX_TYPE() = type - TransferMark;
    return true;
}

// Order matters. The mark is cleared first, so the tax of the year is recalculated unmarked on the
// whole asset, and the period amounts below are copied from the asset as that calculation left it.
// The values are then split with the quantity still unchanged, and both depreciations are
// recalculated on the part kept.
SaleSplit splitAssetForSale(const Decimal& remaining)
{
    SaleSplit split;
    auto ass = model::ASS();
    // A marked asset gets no tax from the engine: its tax of the year is
    // taken unmarked, so that the part kept keeps its own share.
    if (clearTransferMarkInBuffer()) split.tax = CalcTaxDep();
    // Periods 1 to 12 go to indices 0 to 11, read before the recalculation below replaces them;
    // fillSoldPart subtracts the part kept from these.
    for (int i = 0; i < 12; ++i) {
        split.deprecBefore[std::size_t(i)] = ass.DEPREC(i + 1);
        split.taxBefore[std::size_t(i)] = ass.TAX(i + 1);
    }
    const Decimal quantity = ass.QTY();
    SplitValues rest = assetValues();
    for (int i = 0; i < SplitFieldCount; ++i) {
        const SplitShare s = splitValue(rest[std::size_t(i)], remaining, quantity);
        split.shares[std::size_t(i)] = s.share;
        rest[std::size_t(i)] = s.rest;
    }
    setAssetValues(rest);
    split.book = CalcBookDep();
    const CalcResult tax = CalcTaxDep();
    // The second tax result replaces the first only when it is not Calculated, so a failure of the
    // unmarked calculation is still reported when this one succeeds.
    if (tax != CalcResult::Calculated) split.tax = tax;
    return split;
}

// Passes each result to noteResult with the schedule file its calculation uses, book before tax.
Notices splitNotices(const SaleSplit& split)
{
    Notices notices;
    noteResult(notices, split.book, BookScheduleFile);
    noteResult(notices, split.tax, TaxScheduleFile);
    return notices;
}

// Must run while the AssetMaster buffer still holds the part kept as splitAssetForSale left it.
// Example: period 2 stood at 30.00 before and the part kept now has 20.00; with n of 3 the sale
// gets 10.00 for period 2 and 0 for period 5. An n of 0 charges no period, and any n of 12 or more
// charges all.
void fillSoldPart(const SaleSplit& split, int n)
{
    auto ass = model::ASS();
    auto sal = model::SAL();
    setSaleValues(split.shares);
    for (int i = 1; i <= 12; ++i) {
        const bool charged = i <= n;
        sal.DEPREC(i) = charged ? split.deprecBefore[std::size_t(i - 1)] - Decimal(ass.DEPREC(i)) : Decimal();
        sal.TAX(i) = charged ? split.taxBefore[std::size_t(i - 1)] - Decimal(ass.TAX(i)) : Decimal();
    }
}

Decimal disposalAllowance(const Decimal& initialRate, const Decimal& taxCost, DayNumber taxStart, DayNumber yearEnd)
{
    return taxStart <= yearEnd ? initialAllowance(initialRate, taxCost) : Decimal();
}

SaleSummary saleSummary(int n, const Decimal& initialRate, DayNumber taxStart, DayNumber yearEnd)
{
    auto sal = model::SAL();
    SaleSummary s;
    s.cost = sal.COST_PRICE();
    s.taxCost = sal.TAX_COST();
    s.accDepreciation = sal.PR_YR_DEPR();
    s.accTax = sal.PR_YR_TAX();
    for (int i = 1; i <= n && i <= 12; ++i) {
        s.accDepreciation += sal.DEPREC(i);
        s.accTax += sal.TAX(i);
    }
    s.netBookValue = s.cost - s.accDepreciation;
    s.taxValue = s.taxCost - disposalAllowance(initialRate, s.taxCost, taxStart, yearEnd) - s.accTax;
    return s;
}

// The split image and its memos are copied first, because the GET inside the transaction loads the
// stored asset over the buffer.
MovementResult postSale(const std::string& asRead, const Decimal& remaining)
{
    KeyedFile& assets = model::AssetMaster();
    KeyedFile& sales = model::Sales();
    const std::string split = assets.record();
    const std::vector<std::string> splitMemos = assets.buffer().memos;

    if (MovementResult r = startTransaction(); r.outcome != MovementResult::Outcome::Done) return r;
    // The key is built from the split asset in the buffer, which has the same code as the stored
    // one.
    assets.GET(assets.KEY("ASS:ASS_NO"));
    if (const int code = ERRORCODE(); code != 0) {
        // Gone since it was read: as changed, the buffer shows what is stored (nothing).
        ROLLBACK();
        assets.CLEAR();
        return {MovementResult::Outcome::Changed, err::RecordChanged, "AssetMaster", {}};
    }
    // Only the record image is compared. A difference means the stored asset is not the one read
    // before the split, and the rollback leaves the stored copy in the buffer.
    if (assets.record() != asRead) {
        ROLLBACK();
        return {MovementResult::Outcome::Changed, err::RecordChanged, "AssetMaster", {}};
    }
    // The split asset goes back over the copy just read, before it is written.
    assets.record() = split;
    assets.buffer().memos = splitMemos;
    auto ass = model::ASS();
    // Clears the mark if the buffer still carries it, so the asset is stored unmarked.
    clearTransferMarkInBuffer();
    ass.SAL_IND() = "S";
    ass.QTY() = remaining;
    assets.PUT();
    if (const int code = ERRORCODE(); code != 0)
        return failure(MovementResult::Outcome::Failed, code, "AssetMaster");
    // Adds the disposal the caller filled in the Sales buffer; a failure here rolls back the
    // asset's write too.
    sales.ADD();
    if (const int code = ERRORCODE(); code != 0) return failure(MovementResult::Outcome::Failed, code, "Sales");
    return commit();
}

// The position and image are taken before the transaction, so the disposal can be read again
// inside it and checked for a change by another station.
MovementResult removeSale()
{
    KeyedFile& assets = model::AssetMaster();
    KeyedFile& sales = model::Sales();
    const std::string position = sales.POSITION();
    if (const int code = ERRORCODE(); code != 0) return {MovementResult::Outcome::Failed, code, "Sales", {}};
    const std::string saved = sales.record();

    // Every way out leaves the removed disposal in the buffer.
    auto fail = [&](MovementResult::Outcome outcome, int error, const char* file) {
        MovementResult r = failure(outcome, error, file);
        sales.record() = saved;
        return r;
    };
    // On a failed start nothing has been read, so the buffer still holds the disposal.
    if (MovementResult r = startTransaction(); r.outcome != MovementResult::Outcome::Done) return r;
    sales.GET(position);
    if (const int code = ERRORCODE(); code != 0) return fail(MovementResult::Outcome::Failed, code, "Sales");
    if (sales.record() != saved) return fail(MovementResult::Outcome::Changed, err::RecordChanged, "Sales");
    sales.DELETE();
    if (const int code = ERRORCODE(); code != 0) return fail(MovementResult::Outcome::Failed, code, "Sales");

    // After DELETE the buffer still holds the removed disposal. Its asset, period, quantity and
    // values are taken now, before the walks below load other records.
    auto sal = model::SAL();
    const std::string code13 = sal.ASSET_NUM().str();
    const long long period = sal.PERIOD();
    const Decimal quantity = sal.QTY();
    const SplitValues values = saleValues();

    // Another disposal of the asset keeps it marked as disposed of.
    bool otherDisposal = false;
    // The walk starts from the removed disposal's key values, and only the first record reached
    // counts: the same asset there means another disposal remains. Reaching the end of the file
    // leaves RecordNotAvailable, which is not a failure.
    sales.SET(sales.KEY("SAL:KEYASSETNUMBER"), sales.KEY("SAL:KEYASSETNUMBER"));
    for (sales.NEXT(); ERRORCODE() == 0; sales.NEXT()) {
        if (model::SAL().ASSET_NUM().str() != code13) break;
        otherDisposal = true;
        break;
    }
    if (const int code = ERRORCODE(); code != 0 && code != err::RecordNotAvailable)
        return fail(MovementResult::Outcome::Failed, code, "Sales");

    // The records to restore, collected before any is written.
    std::vector<std::string> positions;
    Notices notices;
    // Walks the asset's records by ASS_NO from the key of its active record. Deleted records are
    // skipped, and so are transfer copies from the disposal's period or before. With the disposal
    // in period 4, a copy with TRANSFER 3 stays as it is, and one with TRANSFER 6 gets its share
    // back.
    assets.CLEAR();
    auto ass = model::ASS();
    ass.ASSET_NUM() = code13;
    ass.INDICATOR() = " ";
    const KeyId byCode = assets.KEY("ASS:ASS_NO");
    assets.SET(byCode, byCode);
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
        if (ass.ASSET_NUM().str() != code13) break;
        const std::string indicator = ass.INDICATOR().str();
        if (indicator == "D") continue;
        if (indicator == "T" && static_cast<long long>(ass.TRANSFER()) <= period) continue;
        positions.push_back(assets.POSITION());
    }
    if (const int code = ERRORCODE(); code != 0 && code != err::RecordNotAvailable)
        return fail(MovementResult::Outcome::Failed, code, "AssetMaster");

    // Each record gets the disposal's quantity and values added back, and both depreciations are
    // recalculated. Example: a quantity of 1 plus the 2 disposed of gives 3, and a cost of 33.33
    // plus the disposal's 66.67 gives 100.00.
    for (const std::string& at : positions) {
        assets.GET(at);
        if (const int code = ERRORCODE(); code != 0)
            return fail(MovementResult::Outcome::Failed, code, "AssetMaster");
        ass.SAL_IND() = otherDisposal ? "S" : " ";
        ass.QTY() = Decimal(ass.QTY()) + quantity;
        SplitValues restored = assetValues();
        for (int i = 0; i < SplitFieldCount; ++i) restored[std::size_t(i)] += values[std::size_t(i)];
        setAssetValues(restored);
        noteResult(notices, CalcBookDep(), BookScheduleFile);
        noteResult(notices, CalcTaxDep(), TaxScheduleFile);
        assets.PUT();
        if (const int code = ERRORCODE(); code != 0)
            return fail(MovementResult::Outcome::Failed, code, "AssetMaster");
    }
    // The Sales walk above loaded other records, so the removed disposal is put back before the
    // commit, as on every failure.
    sales.record() = saved;
    MovementResult done = commit();
    // Notices are handed on only after a successful commit.
    if (done.outcome == MovementResult::Outcome::Done) done.notices = std::move(notices);
    return done;
}

}  // namespace engine
