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
inline constexpr long AccessRight = 1;   // bit 0: use the window
inline constexpr long OkRight = 2;       // bit 1 of a form or wizard: its Ok (Finish)
inline constexpr long SupervisorOnly = 1;

using AccessCheck = std::function<long(const std::string& procedureKey, long flags)>;

// The rights mask of `procedureKey` for the logged-in user. With flags 0
// the key is a secured window's and must be one that the table of secured
// windows names (ui/secured_windows.h): a key it lacks is a programming
// error (std::invalid_argument), so that no secured window is left out of
// the table and of what the table promises (its access editor on Ctrl+F8).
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

// The access of a secured window: its procedure key (empty: not secured)
// and its rights string for the access editor. A secured window takes it
// from the table of secured windows (ui::securedAs).
struct Secured {
    std::string procedureKey;
    std::string rightsString;
    bool secured() const { return !procedureKey.empty(); }
};

// The rights mask of a window now: AllRights when it is not secured.
long allowed(const Secured& window);

// A rights string: `count` names joined by "|", padded with empty names to 32.
inline std::string paddedRights(const std::string& names, int count)
{
    return names + std::string(static_cast<std::size_t>(32 - count), '|');
}

}  // namespace ui
