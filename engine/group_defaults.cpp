// The group-defaults reset, in one transaction across its steps.
#include "engine/group_defaults.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/record_buffer.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"

#include <algorithm>

namespace engine {

using namespace platform;

namespace {

// How long LOGOUT waits for Group and AssetMaster before start() gives up.
constexpr int TransactionWaitSeconds = 5;

// Drops trailing blanks only, so the account fields are stored without padding; leading blanks
// stay.
std::string clip(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

// Returns an empty string when every rate is within 100, else the message of the first check that
// fails; exactly 100 passes.
std::string checkRates(const GroupDefaults& v)
{
    const Decimal hundred(100);
    if (v.bookRate > hundred || v.taxRate > hundred) return "Depreciation Rates may not exceed 100 %";
    if (v.initialRate > hundred) return "Initial Allowance may not exceed 100 %";
    if (v.investmentRate > hundred) return "Investment Allowance may not exceed 100 %";
    return {};
}

GroupResetRun::GroupResetRun(int groupCode, GroupDefaults values) : group_(groupCode), values_(std::move(values)) {}

// Only a run still in Writing has an open transaction, so abandoning it mid-way undoes every
// write; a committed, failed or cancelled run is left alone.
GroupResetRun::~GroupResetRun()
{
    if (state_ == State::Writing) ROLLBACK();
}

// With no assets the run commits inside start(), so 100 means done; otherwise, for example 3 of 8
// done gives 300 / 8 = 37.
int GroupResetRun::percent() const
{
    if (positions_.empty()) return state_ == State::Committed ? 100 : 0;
    return static_cast<int>(std::min<long>(100, done_ * 100 / total()));
}

// Returns the new state so each caller can end with return fail(...); the rollback runs only while
// a transaction is open.
GroupResetRun::State GroupResetRun::fail(int error, const char* file)
{
    if (inTransaction()) ROLLBACK();
    failure_.error = error;
    failure_.file = file;
    state_ = State::Failed;
    return state_;
}

GroupResetRun::State GroupResetRun::start()
{
    KeyedFile& groups = model::Group();
    KeyedFile& assets = model::AssetMaster();
    LOGOUT(TransactionWaitSeconds, {&groups, &assets});
    if (const int code = ERRORCODE(); code != 0) {
        // Lets the caller tell a file held by another station from any other error.
        failure_.fileInUse = code == err::FileLocked;
        return fail(code, "Group");
    }
    // Set once the transaction is open, so that later failures and the destructor roll it back.
    state_ = State::Writing;
    groups.CLEAR();
    auto grp = model::GRP();
    grp.GRP_CODE() = group_;
    // Looks the group up by the code just placed in the buffer; a missing group fails the whole
    // run.
    groups.GET(groups.KEY("GRP:GRP_NO"));
    if (const int code = ERRORCODE(); code != 0) return fail(code, "Group");
    grp.D_TYPE() = values_.bookType;
    grp.D_RATE() = values_.bookRate;
    grp.T_TYPE() = values_.taxType;
    grp.T_RATE() = values_.taxRate;
    grp.NO_YEARS() = values_.years;
    grp.INIT_RATE() = values_.initialRate;
    grp.INVST_RATE() = values_.investmentRate;
    grp.INS_INDEX() = values_.insuranceIndex;
    grp.REP_INDEX() = values_.replacementIndex;
    grp.DEPR_AC() = clip(values_.depreciationAccount);
    grp.ACC_DEP_AC() = clip(values_.accumulatedAccount);
    groups.PUT();
    if (const int code = ERRORCODE(); code != 0) return fail(code, "Group");

    // The group's records, found before any is written (a write moves
    // nothing in this key, but the list keeps the walk plain).
    assets.CLEAR();
    auto ass = model::ASS();
    ass.GROUP() = group_;
    const KeyId byGroup = assets.KEY("ASS:GRP_NO");
    // Positions at the first asset whose group key matches the buffer; the loop stops at the first
    // record of another group.
    assets.SET(byGroup, byGroup);
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
        if (static_cast<long long>(ass.GROUP()) != group_) break;
        positions_.push_back(assets.POSITION());
    }
    // RecordNotAvailable only marks the end of the file, not a failure.
    if (const int code = ERRORCODE(); code != 0 && code != err::RecordNotAvailable) return fail(code, "AssetMaster");
    // A group without assets still has its group record written, so it commits at once.
    if (positions_.empty()) return step(0);
    return state_;
}

GroupResetRun::State GroupResetRun::step(int count)
{
    if (state_ != State::Writing) return state_;
    KeyedFile& assets = model::AssetMaster();
    auto ass = model::ASS();
    // Writes at most `count` assets per call; the caller keeps calling step() until the state
    // leaves Writing.
    for (int i = 0; i < count && done_ < total(); ++i) {
        assets.GET(positions_[std::size_t(done_)]);
        if (const int code = ERRORCODE(); code != 0) return fail(code, "AssetMaster");
        ass.DEP_TYPE() = values_.bookType;
        ass.DEP_RATE() = values_.bookRate;
        ass.TAX_TYPE() = values_.taxType;
        ass.TAX_RATE() = values_.taxRate;
        ass.INITRATE() = values_.initialRate;
        ass.INVSTRATE() = values_.investmentRate;
        ass.INSINDEX() = values_.insuranceIndex;
        ass.REPINDEX() = values_.replacementIndex;
        ass.NO_YEARS() = values_.years;
        assets.PUT();
        if (const int code = ERRORCODE(); code != 0) {
            failure_.asset = ass.ASSET_NUM().str();
            return fail(code, "AssetMaster");
        }
        ++done_;
    }
    // The commit waits until every collected position has been written.
    if (done_ < total()) return state_;
    COMMIT();
    if (const int code = ERRORCODE(); code != 0) return fail(code, "AssetMaster");
    state_ = State::Committed;
    return state_;
}

void GroupResetRun::cancel()
{
    if (state_ != State::Writing) return;
    ROLLBACK();
    state_ = State::Cancelled;
}

}  // namespace engine
