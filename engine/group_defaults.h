// The group-defaults reset: a group's new methods, rates, allowances,
// indices and accounts written onto the group and all its asset records
// (active, deleted and transfer copies alike), a step at a time.
//
// The run keeps its own copy of the group code and the new values, taken
// when it is made. The group and every record of it are written in one
// transaction, opened by start() and kept across the steps: all of them
// reach the disk together at the last step, or none does (cancel, a failed
// read or write, a crash). The run shows nothing; the caller tells the user
// once the transaction has ended, and recalculates the register after a
// committed run.
//
//   new --start--> Writing --step...--> Committed
//          |          \--cancel()--> Cancelled
//          '--> Failed (file in use, group missing, a read or write failed)
#pragma once

#include "platform/values/decimal.h"

#include <string>
#include <vector>

namespace engine {

struct GroupDefaults {
    int bookType = 0;                  // GRP:D_TYPE, ASS:DEP_TYPE
    platform::Decimal bookRate;        // GRP:D_RATE, ASS:DEP_RATE
    int taxType = 0;                   // GRP:T_TYPE, ASS:TAX_TYPE
    platform::Decimal taxRate;         // GRP:T_RATE, ASS:TAX_RATE
    int years = 0;                     // GRP:NO_YEARS, ASS:NO_YEARS
    platform::Decimal initialRate;     // GRP:INIT_RATE, ASS:INITRATE
    platform::Decimal investmentRate;  // GRP:INVST_RATE, ASS:INVSTRATE
    platform::Decimal insuranceIndex;  // GRP:INS_INDEX, ASS:INSINDEX
    platform::Decimal replacementIndex;// GRP:REP_INDEX, ASS:REPINDEX
    std::string depreciationAccount;   // GRP:DEPR_AC (group only)
    std::string accumulatedAccount;    // GRP:ACC_DEP_AC (group only)
};

// The group form's checks of rates and allowances: the message of the
// first value refused, empty when all may be stored.
std::string checkRates(const GroupDefaults& values);

class GroupResetRun {
public:
    enum class State { Idle, Writing, Committed, Cancelled, Failed };
    struct Failure {
        int error = 0;
        std::string file;      // "Group" or "AssetMaster"
        std::string asset;     // the asset being written, when one
        bool fileInUse = false;
    };

    GroupResetRun(int groupCode, GroupDefaults values);
    ~GroupResetRun();   // a run still open is rolled back
    GroupResetRun(const GroupResetRun&) = delete;
    GroupResetRun& operator=(const GroupResetRun&) = delete;

    // Opens the transaction over Group and AssetMaster, writes the group and
    // finds its records; commits at once when it has none.
    State start();
    // Writes up to `count` records; after the last one commits.
    State step(int count);
    void cancel();

    State state() const { return state_; }
    const Failure& failure() const { return failure_; }
    long total() const { return static_cast<long>(positions_.size()); }
    long processed() const { return done_; }
    // Whole percent of the group's records written, at most 100.
    int percent() const;

private:
    State fail(int error, const char* file);

    int group_;
    GroupDefaults values_;
    std::vector<std::string> positions_;
    long done_ = 0;
    State state_ = State::Idle;
    Failure failure_;
};

}  // namespace engine
