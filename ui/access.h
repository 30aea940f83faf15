// The one place windows ask whether the logged-in user may use a procedure:
// the rights mask of a procedure key, as the security subsystem's
// ds_Allowed answers it. Frames, tips and menus call allowed(); the security
// subsystem installs its check with setAccessCheck once a login exists.
//
// Until a check is installed every procedure has all rights (AllRights).
// Bits of the mask: 0 use the window, then Select, Ok, Insert, Change and
// Delete. Flag bit 0 (SupervisorOnly) asks for a procedure that only a
// Supervisor may use.
#pragma once

#include <functional>
#include <string>

namespace ui {

inline constexpr long AllRights = 2147483647;
inline constexpr long SupervisorOnly = 1;

using AccessCheck = std::function<long(const std::string& procedureKey, long flags)>;

// The rights mask of `procedureKey` for the logged-in user.
long allowed(const std::string& procedureKey, long flags = 0);
// Installs the check (nullptr: all rights again).
void setAccessCheck(AccessCheck check);

}  // namespace ui
