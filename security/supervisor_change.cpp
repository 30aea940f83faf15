// The transaction of a Supervisor's change (see supervisor_change.h).
#include "security/supervisor_change.h"

#include "security/security_files.h"
#include "security/sessions.h"
#include "security/texts.h"

#include "platform/values/errors.h"
#include "platform/windows/message_box.h"

namespace security {

SupervisorChange::SupervisorChange(long app, platform::KeyedFile* alsoHeld)
    : operators_(ds_Operators()), access_(ds_Access())
{
    using Files = std::initializer_list<platform::KeyedFile*>;
    if (alsoHeld) {
        keepOpen(*alsoHeld);
        transaction_.emplace(2, Files{&ds_Operators(), &ds_Access(), alsoHeld});
    } else {
        transaction_.emplace(2, Files{&ds_Operators(), &ds_Access()});
    }
    allowed_ = transaction_->ok() && storeHoldsSupervisor(app);
}

bool SupervisorChange::commitWhen(bool written)
{
    if (!written) return false;
    commit();
    return platform::ERRORCODE() == 0;
}

bool SupervisorChange::allowedOrTold() const
{
    if (allowed_) return true;
    if (refused()) ds_GarDixMessage("AccessRestricted");
    else
        platform::MESSAGE("Unable to write modified access : " + platform::ERROR(), "Security",
                          platform::Icon::Exclamation);
    return false;
}

}  // namespace security
