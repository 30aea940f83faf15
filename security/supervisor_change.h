// A change of users, user groups, levels or rights, made by the Supervisor
// of an area's session.
//
// A session's level is read at login, and the rights of the windows rest on
// it for the rest of the session. A change of who may do what does not: it
// asks the store, inside the change's own transaction, whether the store
// still holds the session's user as a Supervisor of the area
// (storeHoldsSupervisor, sessions.h). So a Supervisor demoted, set to No
// Access or deleted from another station changes nothing more from the
// moment that station committed, and no station demotes him between the
// check and the commit: the transaction holds ds_Operators and ds_Access,
// which such a demotion writes.
//
//   SupervisorChange c(app)  -- LOGOUT(2, ds_Operators, ds_Access [, also])
//     started()? no  --> another station held the store: ERRORCODE() says why
//     allowed()? no  --> refused: nothing is written ("AccessRestricted" in
//                        a window: allowedOrTold)
//     writes; c.commit() (ERRORCODE() 0 when committed), else rolled back
//
// The writers that frame their transaction themselves (addOperator,
// RIUpdateOperators, RIRemoveOperators) ask storeHoldsSupervisor right
// after it started, the same way.
#pragma once

#include "security/security_open.h"

#include "platform/files/transaction.h"

#include <optional>

namespace security {

class SupervisorChange {
public:
    // alsoHeld: one more table the change writes (the number counters).
    explicit SupervisorChange(long app, platform::KeyedFile* alsoHeld = nullptr);
    SupervisorChange(const SupervisorChange&) = delete;
    SupervisorChange& operator=(const SupervisorChange&) = delete;

    // The transaction is open.
    bool started() const { return transaction_->ok(); }
    // Open, and the store holds the session's user as the area's Supervisor.
    bool allowed() const { return allowed_; }
    void commit() { transaction_->commit(); }
    // Commits when the change's writes succeeded: true when they did and
    // the commit did; false, rolled back when it goes, otherwise.
    bool commitWhen(bool written);
    // For a window: allowed(), else false with the message that says why:
    // "AccessRestricted" when refused (refused() then), the access write's
    // failure when another station held the store past the timeout.
    bool allowedOrTold() const;
    bool refused() const { return started() && !allowed_; }

private:
    SecurityUse operators_, access_;
    std::optional<platform::TransactionGuard> transaction_;
    bool allowed_ = false;
};

}  // namespace security
