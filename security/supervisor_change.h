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
//   SupervisorChange c(app)  -- LOGOUT(2, ds_Operators, ds_Access [, also...])
//     started()? no  --> another station held the store: ERRORCODE() says why
//     allowed()? no  --> refused: nothing is written ("AccessRestricted" in
//                        a window: allowedOrTold, told after the rollback)
//     a change that can take a user out of the Supervisors asks the last-
//     Supervisor rule here (keepsAWayIn / keepsAWayInWithout, users.h)
//     writes; c.commit() (ERRORCODE() 0 when committed), else rolled back
//
// addOperator frames its transaction itself (it holds the number counters)
// and asks storeHoldsSupervisor right after it started, the same way.
#pragma once

#include "security/security_open.h"

#include "platform/files/transaction.h"

#include <initializer_list>
#include <optional>

namespace security {

class SupervisorChange {
public:
    // alsoHeld: the other tables the change writes (the number counters,
    // the procedure names).
    explicit SupervisorChange(long app, std::initializer_list<platform::KeyedFile*> alsoHeld = {});
    SupervisorChange(const SupervisorChange&) = delete;
    SupervisorChange& operator=(const SupervisorChange&) = delete;

    // The transaction was opened.
    bool started() const { return started_; }
    // Open, and the store holds the session's user as the area's Supervisor.
    bool allowed() const { return allowed_; }
    void commit()
    {
        if (transaction_) transaction_->commit();
    }
    // Commits when the change's writes succeeded: true when they did and
    // the commit did; false, rolled back when it goes, otherwise.
    bool commitWhen(bool written);
    // Ends the change, writing nothing: before a message, so that no other
    // station waits on the store while the message does.
    void rollback() { transaction_.reset(); }
    // For a window: allowed(), else false, rolled back, with the message
    // that says why: "AccessRestricted" when refused (refused() then), the
    // access write's failure when another station held the store past the
    // timeout.
    bool allowedOrTold();
    bool refused() const { return started_ && !allowed_; }

private:
    SecurityUse operators_, access_;
    std::optional<platform::TransactionGuard> transaction_;
    bool started_ = false;
    bool allowed_ = false;
};

}  // namespace security
