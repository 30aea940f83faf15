// The audit trail's exported functions that act for an area's session: they
// look the session up here, so that the trail (audit.cpp) needs nothing of
// the sessions, whose access checks record into it.
#include "security/audit.h"
#include "security/sessions.h"

#include <string>

namespace security {

void ds_Security(long app, long switchValue)
{
    if (!isSupervisorSession(app)) return;
    switchAuditing(switchValue);
}

void ds_AddAuditRecord(long app, long windowNumber, long action, std::string_view description)
{
    const auto s = sessionOf(app);
    addAuditRecordOf(app, s ? s->op : 0, s ? s->login : std::string(), windowNumber, action, description);
}

}  // namespace security
