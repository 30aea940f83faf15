// The audit trail: who did what, in which area, on which machine and when.
//
// Two switches, off at the start of a run, record the access checks:
// refused-access auditing (action 4, on with ds_Security 3, off with 4) and
// procedure-use auditing (action 5, on with 7, off with 8). Logins, failed
// logins and password changes are always recorded (actions 7, 8 and 9).
//
// Guarantees:
//  1. Every record carries the operator number and login it is about (the
//     session's; for a failed login the user's when the login named one,
//     else "unknown": never the text typed, never a password), the
//     application number, the machine's name, the date and the time.
//  2. The switches change only for a Supervisor session of the area; a
//     switch-off without its switch-on changes nothing (the log's use
//     counter never goes below what the switches hold).
//  3. A failed add is shown ("Error adding to Audit Trail :") and does not
//     stop the check or window that caused it.
//  4. A login's record, and a failed login's, are written before the login
//     goes on or is answered. Where their add waits for a backup and its
//     user gives the wait up, nothing is shown: the add answers GivenUp and
//     the login gives up the attempt itself (login_windows.h). The other
//     records' callers go on whatever happens, so for them a given-up wait
//     is shown as any failed add.
#pragma once

#include <string_view>

namespace platform {
class KeyedFile;
}

namespace security {

namespace Action {
inline constexpr long Refused = 4;
inline constexpr long Used = 5;
inline constexpr long AccessChanged = 6;
inline constexpr long Login = 7;
inline constexpr long FailedLogin = 8;
inline constexpr long PasswordChanged = 9;
}  // namespace Action

// The exported switch and add act for an area's session, which they look
// up (audit_session.cpp); the trail itself knows no sessions, so that the
// sessions' access checks may record into it without a cycle.
void ds_Security(long app, long switchValue);
bool refusedAccessAuditing();
bool procedureUseAuditing();

// Adds one record for the area's session (or no operator when none).
void ds_AddAuditRecord(long app, long windowNumber, long action, std::string_view description);

// What the two above do once the session is known: switch (for a
// Supervisor session), and add a record for an operator and his login.
void switchAuditing(long switchValue);
void addAuditRecordOf(long app, long op, std::string_view login, long windowNumber, long action,
                      std::string_view description);

// How a login's record was added: Failed was shown and its caller goes on;
// GivenUp (its user gave up a backup's wait) was not.
enum class AuditAdd { Added, Failed, GivenUp };
// A login of the user `op` (his stored login), before his session exists.
AuditAdd auditLogin(long app, long op, std::string_view login);
// A failed attempt. With a user (op not 0) his number and stored login are
// recorded; otherwise the login is recorded as UnknownLogin, never the text
// typed, which may be a password typed in the login's place.
inline constexpr std::string_view UnknownLogin = "unknown";
AuditAdd auditFailedLogin(long app, long op, std::string_view login);
// A stored new password, naming its user (also before his session exists,
// as in the change forced at his first login).
void auditPasswordChange(long app, long op, std::string_view login);

// The log held open (by its use counter) for as long as the object lives:
// a caller that adds records inside a transaction of its own opens the log
// before the transaction begins.
class AuditLogUse {
public:
    AuditLogUse();
    ~AuditLogUse();
    AuditLogUse(const AuditLogUse&) = delete;
    AuditLogUse& operator=(const AuditLogUse&) = delete;
    bool open() const;
    platform::KeyedFile& log() const;
};
// A login's records added inside its caller's transaction (the password
// its forced change stored, when `passwordChanged`, then the login itself
// when `loggedIn`), shown nowhere: false when an add failed, and the
// caller's transaction then stores none of it.
bool addLoginRecordInTransaction(long app, long op, std::string_view login, bool passwordChanged, bool loggedIn);

}  // namespace security
