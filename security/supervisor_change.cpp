// The transaction of a Supervisor's change (see supervisor_change.h).
#include "security/supervisor_change.h"

#include "security/security_files.h"
#include "security/sessions.h"
#include "security/texts.h"

#include "platform/values/errors.h"
#include "platform/windows/message_box.h"

#include <vector>

namespace security {

SupervisorChange::SupervisorChange(long app, std::initializer_list<platform::KeyedFile*> alsoHeld)
    : operators_(ds_Operators()), access_(ds_Access())
{
    std::vector<platform::KeyedFile*> files{&ds_Operators(), &ds_Access()};
    for (platform::KeyedFile* table : alsoHeld) {
        keepOpen(*table);
        files.push_back(table);
    }
    transaction_.emplace(2, files);
    started_ = transaction_->ok();
    // The Supervisor check runs only after the transaction holds ds_Operators and ds_Access, so no
    // other station can demote him before the commit.
    allowed_ = started_ && storeHoldsSupervisor(app);
}

bool SupervisorChange::commitWhen(bool written)
{
    // Nothing is committed after a failed write or after rollback() emptied transaction_; the
    // guard rolls back when the change goes.
    if (!written || !transaction_) return false;   // rolled back: nothing to commit
    commit();
    return platform::ERRORCODE() == 0;
}

bool SupervisorChange::allowedOrTold()
{
    if (allowed_) return true;
    // Rolled back before the message, so no other station waits on the store while the window
    // shows it.
    rollback();
    // When the transaction never started, no Supervisor check ran, so ERROR() reports the failure
    // to open the store.
    if (refused()) ds_GarDixMessage("AccessRestricted");
    else
        platform::MESSAGE("Unable to write modified access : " + platform::ERROR(), "Security",
                          platform::Icon::Exclamation);
    return false;
}

}  // namespace security
