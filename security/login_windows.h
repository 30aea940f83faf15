// The doors of the program: the login, the password change, the screen
// lock, the change of user, the access editor and the About window. Each
// window runs modal on its caller's logical thread, inside that thread's own
// event loop.
//
// Guarantees (fail closed):
//  1. A session exists only after a login completed: a refused or cancelled
//     login, or a correct password of a user with No Access, leaves none.
//  2. An unknown login, a user group's login and a wrong password give one
//     message and take the same time (an unknown login is checked against a
//     hash of its own).
//  3. After 3 failed attempts in a row for one typed login (known or not),
//     each further attempt at the login, the change of user or the screen
//     lock first waits 2^(n-3) seconds, at most 60, with OK disabled: a
//     window timer, never a sleep. The count is kept in the security store
//     under a slow digest of the login typed (never its text), so every
//     station sees it; a success clears it. Every failure is in the audit
//     trail, naming the user when the login named one, else "unknown":
//     what was typed may be a password typed in the wrong field.
//     A wrong password is counted and audited before it is answered, and a
//     login recorded in the audit trail before the session is made. Where
//     those writes wait for a backup's hold, the wait is told (backup_wait.h)
//     and its Cancel gives up the attempt itself: no answer, the window as
//     typed, nobody logged in.
//  4. A user whose password was never chosen by himself changes it before
//     his login completes; a cancelled change refuses the login.
//  5. A password change is reported done only when it was stored; a
//     password is compared whole at every entry, and one longer than
//     PasswordMaxLength is refused, never cut.
//  6. The screen lock always opens for the session user's right password.
//  7. The access editor shows a right as changed only once it is stored.
//  8. An area nobody may log in to gets its first Supervisor (an existing
//     user through the picker, or a new one through the user form) only on
//     a new site, or once a Supervisor of another area has proved it here
//     with his password; the login then goes on as usual. Anywhere else it
//     is refused and the security files are to be restored.
//  9. A station remembers its site (site_memory.h): the login refuses a
//     store that is not the one this station used in that directory, with
//     the restore message, before reading anything of it; a successful
//     login records the site.
// 10. The change of user refuses a right password of a user with No Access
//     in the area with "AccessRestricted"; the session stays as it was.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace security {

namespace LoginOption {
inline constexpr long NoUsersOpen = 0x01;
inline constexpr long NoUsersOpen2 = 0x04;
inline constexpr long IgnoreCase = 0x20;
inline constexpr long ThreeAttempts = 0x40;
inline constexpr long AutoLogin = 0x80;
inline constexpr long Preset = 0x100;
inline constexpr long SimplePasswords = 0x400;
inline constexpr long ForceAfter30Days = 0x800;
inline constexpr long HiddenFailureRefuses = 0x8000;
inline constexpr long Quiet = 0x10000;
}  // namespace LoginOption

// The area's application number when the login succeeded, else 0.
long ds_LoginText(std::string_view area, std::string_view login, std::string_view password, long options);

// How the last login of this run ended: the program ends with a failure
// status when the store refused it, and says why after three failures.
enum class LoginEnd {
    None,              // no login yet
    Succeeded,
    Refused,           // cancelled, a wrong password, no access
    TooManyAttempts,   // the third failed attempt with the three-attempt option
    StoreRefused,      // nobody may log in (and not a new site), or a wrong PIN
};
LoginEnd lastLoginEnd();

// Password change results: 0 to 6 as the change window's messages, and:
inline constexpr int PasswordTooLong = 7;
inline constexpr int PasswordNotStored = 8;
// Passwords are kept only as hashes, so their length is not the stored
// field's: the entries take the whole text and a longer one is refused.
inline constexpr int PasswordMaxLength = 128;
int ds_ChangePasswordEx(std::string_view oldPassword, std::string_view newPassword, std::string_view again,
                        long app, long flags);
// The change window for the session user; true when a new password was stored.
bool ds_changepassword(long app);
// The notice, then the change window; true when a new password was stored.
bool ds_ForcePasswordChange(long app);
bool simplePasswordRule();

// Returns once the session user's password was typed; at once, with no
// window, when the area has no session.
void ds_LockScreen(long app);
// 0 changed (or closed without a failed attempt), 1 the last attempt failed.
long ds_ChangeLoginEx(std::string_view login, std::string_view password, long app, int blankLogin,
                      int blankPassword, long giveUp, int ignoreGiveUp);
void ds_ChangeLogin(long app);

void ds_SetAccess(std::string_view rights, std::string_view procedureKey, long app);
void ds_AboutWindow();

// Failed attempts in a row for a typed login, and the wait they cost.
long failedAttempts(std::string_view login);
// How an attempt's trace in the store ended: left (or nothing to change),
// failed (the store could not be written: the attempt goes on), or given
// up by its user at a backup's wait (the attempt does not happen).
enum class Trace { Left, Failed, GivenUp };
// Counts a failed attempt, or clears the count after a success.
Trace recordAttempt(std::string_view login, bool failed);
int backoffSeconds(long failures);
// Earlier versions named a failure counter "FAIL " and the login typed,
// which may have been a password typed in the wrong field: opening a store
// removes them all.
inline constexpr std::string_view OldFailureCounterPrefix = "FAIL ";
void removeOldFailureCounters();

}  // namespace security
