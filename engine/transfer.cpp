// Transfers: the split, the run over the from department and the records
// each move writes, in one transaction.
#include "engine/transfer.h"

#include "model/asset_master.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <utility>
#include <vector>

namespace engine {

using namespace platform;

namespace {

using Outcome = MovementResult::Outcome;

// Codes are brought to width 13 with padTo, both the order's codes and those in the messages.
std::string code13(const std::string& code) { return padTo(code, 13); }

// The run of one posting; every failure rolls the transaction back.
class TransferRun {
public:
    // Holds a reference to the order, so the order must outlive the run; postTransfer hands it a
    // local copy that lives through run().
    explicit TransferRun(const TransferOrder& order) : order_(order) {}
    TransferResult run();

private:
    // Records the failure in result_ and returns false, so each step can end with return fail(...)
    // and run() returns result_ as it stands.
    bool fail(Outcome outcome, int error, const char* file, std::string asset);
    // Fails with the error the file layer reports at the moment of the call.
    bool failHere(const char* file, const std::string& asset)
    {
        return fail(Outcome::Failed, ERRORCODE(), file, asset);
    }
    bool unmarkChosen();
    bool split();
    bool collect(std::vector<std::string>& positions);
    bool moveOne(const std::string& position);
    // Free lets the move go ahead, Conflict skips the record with a message, and Failed has
    // already rolled the run back.
    enum class Disposals { Free, Conflict, Failed };
    Disposals disposalConflict(const std::string& code);
    bool postOne();
    long long stampFor(const std::string& code);

    const TransferOrder& order_;
    TransferResult result_;
    KeyedFile& assets_ = model::AssetMaster();
    KeyedFile& transfers_ = model::Transfer();
    KeyedFile& sales_ = model::Sales();
    // Set by run() before collect. It is the new code when a part is split off, so only that part
    // moves; otherwise it is the from code.
    std::string moveCode_;   // the code the single run moves
};

// Everything posted so far is rolled back, so the count, conflicts and notices are cleared to
// match. errorText stays empty when the error given is not the current one.
bool TransferRun::fail(Outcome outcome, int error, const char* file, std::string asset)
{
    // The error's text, taken before the rollback can replace it.
    result_.errorText = error == ERRORCODE() ? ERROR() : std::string();
    if (inTransaction()) ROLLBACK();
    result_.outcome = outcome;
    result_.error = error;
    result_.file = file;
    result_.asset = std::move(asset);
    result_.moved = 0;
    result_.conflicts.clear();
    result_.notices.clear();
    return false;
}

// One asset: the chosen asset loses its selection mark.
bool TransferRun::unmarkChosen()
{
    // Reads the active record of the from code. A missing record, or one without the mark, needs
    // no write; only a failed write stops the run. It runs before split, so split reads the asset
    // unmarked.
    assets_.CLEAR();
    auto ass = model::ASS();
    ass.ASSET_NUM() = order_.fromCode;
    ass.INDICATOR() = " ";
    assets_.GET(assets_.KEY("ASS:ASS_NO"));
    if (ERRORCODE() != 0) return true;   // nothing to unmark; the run finds nothing either
    if (!clearTransferMarkInBuffer()) return true;
    assets_.PUT();
    if (ERRORCODE() != 0) return failHere("AssetMaster", order_.fromCode);
    return true;
}

// The part under the new code: a record of its own beside the rest.
bool TransferRun::split()
{
    // The from asset must still be there and keep at least one item. With 5 on hand the quantity
    // may be 1 to 4; anything else gives Changed. The moved part is later added from this same
    // buffer, so it keeps every other field of the asset.
    const std::string& from = order_.fromCode;
    assets_.CLEAR();
    auto ass = model::ASS();
    ass.ASSET_NUM() = from;
    ass.INDICATOR() = " ";
    assets_.GET(assets_.KEY("ASS:ASS_NO"));
    if (ERRORCODE() != 0) return fail(Outcome::Changed, err::RecordChanged, "AssetMaster", from);
    const Decimal onHand = ass.QTY();
    if (order_.quantity < 1 || order_.quantity >= onHand)
        return fail(Outcome::Changed, err::RecordChanged, "AssetMaster", from);

    // The new code must still be free (no active record, no history copy).
    const FileBuffer asset = assets_.buffer();
    // Both the active and the transfer-copy indicator are tried, and finding either gives Changed.
    // The asset's buffer is saved around these look-ups, which load other records into it.
    for (const char* indicator : {" ", "T"}) {
        ass.ASSET_NUM() = order_.newCode;
        ass.INDICATOR() = indicator;
        assets_.GET(assets_.KEY("ASS:ASS_NO"));
        if (ERRORCODE() == 0) return fail(Outcome::Changed, err::RecordChanged, "AssetMaster", order_.newCode);
    }
    assets_.buffer() = asset;

    const Decimal remaining = onHand - order_.quantity;
    SplitValues rest = assetValues();
    SplitValues moved;
    for (int i = 0; i < SplitFieldCount; ++i) {
        const SplitShare s = splitValue(rest[std::size_t(i)], remaining, onHand);
        moved[std::size_t(i)] = s.share;
        rest[std::size_t(i)] = s.rest;
    }
    // The quantity is set before the values and the recalculations, so both work on the reduced
    // asset; the notices from both parts collect in the result.
    ass.QTY() = remaining;
    setAssetValues(rest);
    noteResult(result_.notices, CalcBookDep(), BookScheduleFile);
    noteResult(result_.notices, CalcTaxDep(), TaxScheduleFile);
    assets_.PUT();
    if (ERRORCODE() != 0) return failHere("AssetMaster", from);

    // The same buffer becomes the new record: new code, active, not disposed of, with the moved
    // quantity and shares.
    ass.ASSET_NUM() = order_.newCode;
    ass.INDICATOR() = " ";
    ass.SAL_IND() = " ";
    ass.QTY() = order_.quantity;
    setAssetValues(moved);
    noteResult(result_.notices, CalcBookDep(), BookScheduleFile);
    noteResult(result_.notices, CalcTaxDep(), TaxScheduleFile);
    assets_.ADD();
    if (ERRORCODE() != 0) return failHere("AssetMaster", order_.newCode);
    return true;
}

// The records the run reaches, collected before any is written: the run
// adds records to the key it walks and changes the ones it has passed.
bool TransferRun::collect(std::vector<std::string>& positions)
{
    // In a single move the walk starts at the code within the from department; a range starts at
    // the department's first record and takes only marked ones. Either way the walk stops at the
    // first record of another department.
    auto ass = model::ASS();
    assets_.CLEAR();
    ass.DEPTNO() = order_.fromDepartment;
    if (!order_.range) {
        ass.ASSET_NUM() = moveCode_;
        ass.INDICATOR() = " ";
    }
    const KeyId byDepartment = assets_.KEY("ASS:DEP_NO");
    assets_.SET(byDepartment, byDepartment);
    for (assets_.NEXT(); ERRORCODE() == 0; assets_.NEXT()) {
        if (static_cast<long long>(ass.DEPTNO()) != order_.fromDepartment) break;
        if (order_.range) {
            if (isTransferMarked(ass.TAX_TYPE())) positions.push_back(assets_.POSITION());
            continue;
        }
        // The key orders codes without case: past the code, nothing more is it.
        const std::string code = ass.ASSET_NUM().str();
        // The comparison without case ends the walk once past the code; the exact comparison keeps
        // only records whose code matches in case too.
        if (compareTextNoCase(code, moveCode_) > 0) break;
        if (sameText(code, moveCode_)) positions.push_back(assets_.POSITION());
    }
    if (const int code = ERRORCODE(); code != 0 && code != err::RecordNotAvailable)
        return fail(Outcome::Failed, code, "AssetMaster", moveCode_);
    return true;
}

// A disposal of the asset in the transfer period or later blocks it.
TransferRun::Disposals TransferRun::disposalConflict(const std::string& code)
{
    // Walks the asset's disposals from date 0. Earlier periods do not block; the first disposal in
    // the transfer period or later adds its message and ends the walk. A failed read rolls the run
    // back through fail().
    sales_.CLEAR();
    auto sal = model::SAL();
    sal.ASSET_NUM() = code;
    sal.DATE() = 0;
    const KeyId byAsset = sales_.KEY("SAL:ASSET_KEY");
    sales_.SET(byAsset, byAsset);
    for (sales_.NEXT(); ERRORCODE() == 0; sales_.NEXT()) {
        if (compareTextNoCase(sal.ASSET_NUM().str(), code) != 0) break;
        if (!sameText(sal.ASSET_NUM().str(), code)) continue;   // another asset, its code in other case
        const long long period = sal.PERIOD();
        if (period == order_.period) {
            result_.conflicts.push_back(disposalInPeriodMessage(code, order_.period));
            return Disposals::Conflict;
        }
        if (period > order_.period) {
            result_.conflicts.push_back(disposalAfterPeriodMessage(code, order_.period));
            return Disposals::Conflict;
        }
    }
    if (const int error = ERRORCODE(); error != 0 && error != err::RecordNotAvailable) {
        fail(Outcome::Failed, error, "Sales", code);
        return Disposals::Failed;
    }
    return Disposals::Free;
}

// A stamp above every earlier transfer of the code in the period, so that
// the key keeps a period's transfers in the order they were made.
long long TransferRun::stampFor(const std::string& code)
{
    // Starts from transferStamp and lifts the value past every TIME already stored for the code in
    // the period. Example: a base of 5000 with stored 5000 and 5003 becomes 5001, then 5004. The
    // walk's final error code is left for postOne to check.
    long long stamp = transferStamp(order_.today, order_.clock);
    transfers_.CLEAR();
    auto trn = model::TRN();
    trn.ASSET_NUM() = code;
    trn.PERIOD() = order_.period;
    trn.TIME() = 0;
    const KeyId byAsset = transfers_.KEY("TRN:ASSET_KEY");
    transfers_.SET(byAsset, byAsset);
    for (transfers_.NEXT(); ERRORCODE() == 0; transfers_.NEXT()) {
        if (compareTextNoCase(trn.ASSET_NUM().str(), code) != 0 || static_cast<long long>(trn.PERIOD()) != order_.period)
            break;
        const long long time = trn.TIME();
        if (time >= stamp) stamp = time + 1;
    }
    return stamp;
}

// The record in the buffer: its history copy, its new active record and
// the Transfer record.
bool TransferRun::postOne()
{
    // The record is first rewritten in place as the history copy, marked T with the period, so the
    // copy keeps the old department and cost centre. The same buffer is then added as the new
    // active record at the new place and keeps TRANSFER, so an active record's TRANSFER holds the
    // period of its last move. A blank new location keeps the old one.
    auto ass = model::ASS();
    const std::string code = ass.ASSET_NUM().str();
    ass.INDICATOR() = "T";
    ass.TRANSFER() = order_.period;
    assets_.PUT();
    if (ERRORCODE() != 0) return failHere("AssetMaster", code);

    ass.INDICATOR() = " ";
    ass.DEPTNO() = order_.toDepartment;
    ass.COSTCNTRNO() = order_.toCostCentre;
    if (!CLIP(order_.newLocation).empty()) ass.LOCATION() = order_.newLocation;
    assets_.ADD();
    if (ERRORCODE() != 0) return failHere("AssetMaster", code);

    const long long stamp = stampFor(code);
    if (const int error = ERRORCODE(); error != 0 && error != err::RecordNotAvailable)
        return fail(Outcome::Failed, error, "Transfer", code);
    transfers_.CLEAR();
    auto trn = model::TRN();
    trn.ASSET_NUM() = code;
    trn.PERIOD() = order_.period;
    trn.TIME() = stamp;
    trn.FROM_CC() = order_.fromCostCentre;
    trn.FROM_DEP() = order_.fromDepartment;
    trn.TO_CC() = order_.toCostCentre;
    trn.TO_DEP() = order_.toDepartment;
    // FRM_ASSET names the source asset only when a part was split off under a new code.
    if (!CLIP(order_.newCode).empty()) trn.FRM_ASSET() = order_.fromCode;
    transfers_.ADD();
    if (ERRORCODE() != 0) return failHere("Transfer", code);
    ++result_.moved;
    return true;
}

// Each collected record is read again by its position before it is judged.
bool TransferRun::moveOne(const std::string& position)
{
    assets_.GET(position);
    if (ERRORCODE() != 0) return failHere("AssetMaster", moveCode_);
    auto ass = model::ASS();
    const std::string code = ass.ASSET_NUM().str();
    bool unmarked = false;
    if (order_.range) {
        // Every marked record the run reaches loses its mark, moved or not.
        if (!isTransferMarked(ass.TAX_TYPE())) return true;
        ass.TAX_TYPE() = static_cast<long long>(ass.TAX_TYPE()) - TransferMarkValue;
        unmarked = true;
    }
    // A record unmarked but not moved still has its cleared mark written; in a single move nothing
    // changed, so nothing is written. A moved record carries the cleared mark through postOne's
    // writes.
    const auto keepUnmarked = [&] {
        if (!unmarked) return true;
        assets_.PUT();
        return ERRORCODE() == 0 || failHere("AssetMaster", code);
    };
    // Only an active record moves, and only when it is not wholly disposed of (S with quantity 0),
    // was last moved in the transfer period or earlier, and is in the from cost centre. With the
    // order in period 5, a record with TRANSFER 7 stays.
    const bool wanted = ass.INDICATOR().str() == " " &&
                        !(ass.SAL_IND().str() == "S" && Decimal(ass.QTY()).isZero()) &&
                        static_cast<long long>(ass.TRANSFER()) <= order_.period &&
                        static_cast<long long>(ass.COSTCNTRNO()) == order_.fromCostCentre;
    if (!wanted) return keepUnmarked();
    // Only an asset marked as disposed of is checked against Sales; the asset buffer is kept
    // across the check and restored.
    if (ass.SAL_IND().str() == "S") {
        const FileBuffer record = assets_.buffer();
        const Disposals disposals = disposalConflict(code);
        if (disposals == Disposals::Failed) return false;
        assets_.buffer() = record;
        if (disposals == Disposals::Conflict) return keepUnmarked();
    }
    return postOne();
}

// Opens one transaction over Sales, AssetMaster and Transfer, with the same wait as a disposal. A
// single move unmarks the chosen asset, splits it when a new code is given, and then walks; a
// range only walks. Whatever the steps write reaches the disk together at the commit.
TransferResult TransferRun::run()
{
    LOGOUT(MovementWaitSeconds, {&model::Sales(), &model::AssetMaster(), &model::Transfer()});
    if (const int code = ERRORCODE(); code != 0) {
        fail(code == err::FileLocked ? Outcome::FileInUse : Outcome::Failed, code, "AssetMaster", order_.fromCode);
        return result_;
    }
    const bool splitting = !order_.range && !CLIP(order_.newCode).empty();
    moveCode_ = splitting ? code13(order_.newCode) : code13(order_.fromCode);
    if (!order_.range && !unmarkChosen()) return result_;
    if (splitting && !split()) return result_;

    // Nothing to move when the places are the same.
    std::vector<std::string> positions;
    // With the same department and cost centre nothing is collected. A single move then commits
    // only the unmarking, and a split is undone below.
    const bool samePlace =
        order_.toDepartment == order_.fromDepartment && order_.toCostCentre == order_.fromCostCentre;
    if (!samePlace && !collect(positions)) return result_;
    for (const std::string& at : positions)
        if (!moveOne(at)) return result_;
    if (splitting && result_.moved == 0) {
        // A part split off and then not moved is not kept.
        ROLLBACK();
        result_.splitUndone = true;
        result_.notices.clear();   // the part was not kept
        return result_;
    }
    COMMIT();
    // A failed commit goes through fail, which clears the result's counts.
    if (const int code = ERRORCODE(); code != 0) fail(Outcome::Failed, code, "AssetMaster", moveCode_);
    return result_;
}

}  // namespace

// Both codes are padded on a copy. A blank new code stays blank, and that tells run() there is no
// split.
TransferResult postTransfer(const TransferOrder& order)
{
    TransferOrder padded = order;
    padded.fromCode = code13(order.fromCode);
    if (!CLIP(order.newCode).empty()) padded.newCode = code13(order.newCode);
    return TransferRun(padded).run();
}

// Integer division: today 80000 with a clock of 123456 gives 80000 + 123 = 80123.
long long transferStamp(DayNumber today, long long clock) { return static_cast<long long>(today) + clock / 1000; }

// The message is built in '|'-separated pieces around the code at width 13 and the period.
std::string disposalInPeriodMessage(const std::string& code, int period)
{
    return "  Asset " + code13(code) + " has one or more|" + "disposals in period " + std::to_string(period) +
           " in the current|" + "department / cost centre. As a result|" + "it cannot be transferred during this|" +
           "period.|" + " |" + "Either redo the transfer for this |" + "asset and increase the transfer period |" +
           "by 1, or delete the disposal(s), |" + "transfer the asset and then re-enter |" + "the disposal.";
}

// Built the same way as the message above, for disposals after the period.
std::string disposalAfterPeriodMessage(const std::string& code, int period)
{
    return "  Asset " + code13(code) + " has one or more|" + "disposals after period " + std::to_string(period) +
           " and cannot,|" + "therefore, be transferred.|" + " |" + "To transfer the asset successfully you |" +
           "will need to delete the disposal(s), |" + "transfer the asset and then re-enter |" + "the disposal(s).";
}

}  // namespace engine
