// Opening the security tables, their use counters, and the two routines
// that save and remove an operator record inside a transaction.
//
// Guarantees:
//  1. ds_OpenSecurityFile returns only with the table open (shared), or ends
//     the program: a missing table (ds_Names too) shows the NoFile message
//     and ends with status 200; a wrong declaration, a refused key rebuild or another error
//     ends through the numbered warnings (1, 2, 3, 30 and "Disk Error").
//  2. Each table has one process-wide use counter: the first user opens it,
//     the last closes it; a counter never goes below 0, and ds_OpenNamesFile
//     raises its counter only after an open that succeeded.
//  3. keepOpen opens a table once for the rest of the run (the access checks
//     rely on ds_Access, ds_Names and ds_Sequences staying open).
//  4. RIUpdateOperators and RIRemoveOperators change ds_Operators only inside
//     a transaction (2 seconds to obtain it): all or nothing. Removing an
//     operator removes every access record of its number in the same
//     transaction, so no right outlives its user or group.
//  5. Both change nothing unless the store, inside their transaction, still
//     holds the area's session user as its Supervisor (storeHoldsSupervisor):
//     else "AccessRestricted" and RIResult::Refused. Their transaction is a
//     SupervisorChange (supervisor_change.h).
//  6. Neither leaves an area without a user who may log in as its
//     Supervisor: the rule (keepsAWayIn, keepsAWayInWithout, users.h) is
//     asked inside the transaction, after another station's hand-over has
//     committed or before it can start; else "KeepLastSupervisor" and
//     RIResult::LastSupervisor. A check before a question or a wait is only
//     a courtesy.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {
class KeyedFile;
struct FileBuffer;
}

namespace security {

inline constexpr int NoFileExitStatus = 200;

void ds_OpenSecurityFile(platform::KeyedFile& table);
void ds_OpenNamesFile();
long& securityUseCount(const platform::KeyedFile& table);
void releaseSecurityFile(platform::KeyedFile& table);
void keepOpen(platform::KeyedFile& table);

// Counts one use of a table for its life (opening it for its first user).
class SecurityUse {
public:
    explicit SecurityUse(platform::KeyedFile& table);
    ~SecurityUse();
    SecurityUse(const SecurityUse&) = delete;
    SecurityUse& operator=(const SecurityUse&) = delete;

private:
    platform::KeyedFile* table_;
};

// Puts the record buffers of ds_Operators and ds_Access (records, positions,
// watched reads) back as they were when it goes: for a check asked in the
// middle of a change, whose caller's records stay where they stood.
class OperatorBuffersKept {
public:
    OperatorBuffersKept();
    ~OperatorBuffersKept();
    OperatorBuffersKept(const OperatorBuffersKept&) = delete;
    OperatorBuffersKept& operator=(const OperatorBuffersKept&) = delete;

private:
    std::unique_ptr<platform::FileBuffer> operators_, access_;
};

// Results of RIUpdateOperators and RIRemoveOperators (Changed: the update
// only). Every result but Saved writes nothing.
namespace RIResult {
inline constexpr int Saved = 0;
inline constexpr int Failed = 1;
inline constexpr int Changed = 2;          // another station changed it: the buffer holds the stored record
inline constexpr int Refused = 3;          // the store no longer holds the session's user as Supervisor of app
inline constexpr int LastSupervisor = 4;   // an area would lose the last user who may log in as its Supervisor
}  // namespace RIResult

// Writes the ds_Operators buffer back over its current record (only when
// it differs from the record as read), then alsoWrite (the access values
// that go with it), in one transaction on ds_Operators and ds_Access, for
// the Supervisor of app. levelAfter: the operator's level in app once
// written (what the last-Supervisor rule is asked of).
int RIUpdateOperators(long app, bool showLongConflict, long levelAfter, const std::function<bool()>& alsoWrite = {});
// Deletes the current ds_Operators record and its access records, for the
// Supervisor of app.
int RIRemoveOperators(long app);

// Removes every access record of an operator number (every area), inside
// the caller's transaction on ds_Access. False on a failed read or delete.
bool removeAccessRecords(long number);

// The numbered warnings (the application's catalogue); the button's value.
int ds_FileWarning(int number, const std::string& text1, const std::string& text2);
int ds_ShowFileWarning(int number, const std::string& fileName);

}  // namespace security
