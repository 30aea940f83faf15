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

// The security message for a key ("AccessRestricted" when a window may not
// be used), and the access editor a supervisor opens with Ctrl+F8 on a
// secured window (its rights string, its procedure key). Both are modal to
// the caller. The security subsystem installs them with its check; until
// then the message is a plain box and the editor opens nothing.
using AccessMessage = std::function<void(const std::string& messageKey)>;
using AccessEditor = std::function<void(const std::string& rightsString, const std::string& procedureKey)>;
void accessMessage(const std::string& messageKey);
void editAccess(const std::string& rightsString, const std::string& procedureKey);
void setAccessMessage(AccessMessage message);
void setAccessEditor(AccessEditor editor);

// A rights string: `count` names joined by "|", padded with empty names to 32.
inline std::string paddedRights(const std::string& names, int count)
{
    return names + std::string(static_cast<std::size_t>(32 - count), '|');
}

}  // namespace ui
