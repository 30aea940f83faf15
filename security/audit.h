// The audit trail: who did what, in which area, on which machine and when.
//
// Two switches, off at the start of a run, record the access checks:
// refused-access auditing (action 4, on with ds_Security 3, off with 4) and
// procedure-use auditing (action 5, on with 7, off with 8). Logins, failed
// logins and password changes are always recorded (actions 7, 8 and 9).
//
// Guarantees:
//  1. Every record carries the session's operator number and login (for a
//     failed login: the login typed, never a password), the application
//     number, the machine's name, the date and the time.
//  2. The switches change only for a Supervisor session of the area; a
//     switch-off without its switch-on changes nothing (the log's use
//     counter never goes below what the switches hold).
//  3. A failed add is shown ("Error adding to Audit Trail :") and does not
//     stop the check or window that caused it.
#pragma once

#include <string_view>

namespace security {

namespace Action {
inline constexpr long Refused = 4;
inline constexpr long Used = 5;
inline constexpr long AccessChanged = 6;
inline constexpr long Login = 7;
inline constexpr long FailedLogin = 8;
inline constexpr long PasswordChanged = 9;
}  // namespace Action

void ds_Security(long app, long switchValue);
bool refusedAccessAuditing();
bool procedureUseAuditing();

// Adds one record for the area's session (or no operator when none).
void ds_AddAuditRecord(long app, long windowNumber, long action, std::string_view description);
void auditLogin(long app);
void auditFailedLogin(long app, std::string_view typedLogin);
void auditPasswordChange(long app);

}  // namespace security
