// Sessions, security areas, procedure keys and access values: the access
// model that every secured window asks through ds_Allowed.
//
// An access value is ACC:ACCESS of (application, operator, kind) in
// ds_Access. Kinds: 0 level, -1 default access, -9 user group, -10 work
// group, 1 and up a procedure key's rights mask (bit 0: may use the window).
//
// Invariants (fail closed):
//  1. A session exists only for an area whose login completed, for a user
//     (never a group) whose level there is not 0. Every function that asks
//     for operator 0 ("the session's operator") or for the session answers
//     0, "" or "not allowed" for an application number without a session.
//  2. A missing level is 0 (No Access); a missing procedure value is derived
//     from the default access (missing or 0: 0, 3: all access, other values
//     as they are) and written back; group and work group default to 0.
//  3. Any failed read in a rights check answers "not allowed" (0).
//  4. Area numbers are drawn at random (never 0, which a refused login
//     returns), procedure and operator numbers from counters in the store,
//     each inside a transaction, so two stations never draw the same number
//     and a number once given is never given again.
//  5. The functions that change access data (ds_SetAccessEx, ds_CopyAccess,
//     ds_SetPin) and draw operator numbers (DS_GETNEWOPENUMBER) require a
//     Supervisor session of the area whose user the store still holds as
//     its Supervisor, asked inside the change's transaction
//     (supervisor_change.h).
//  6. A session's level is the one read at login: the rights of the windows
//     rest on it. Only the changes of users, groups, levels and rights, and
//     the opening of the user browse, ask the store (storeHoldsSupervisor).
//
// The tables are process-wide; the program's logical threads switch only
// while a window waits for input, so each call runs whole on its thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace security {

namespace Level {
inline constexpr long NoAccess = 0;
inline constexpr long Inquirer = 1;
inline constexpr long Operator = 2;
inline constexpr long Supervisor = 3;
}  // namespace Level

namespace Kind {
inline constexpr long UserLevel = 0;
inline constexpr long DefaultAccess = -1;
inline constexpr long UserGroup = -9;
inline constexpr long WorkGroup = -10;
}  // namespace Kind

// The mask of a Supervisor and of "All Access" (bits 0 to 30).
inline constexpr long AllAccess = 2147483647;
// The default-access value that means all access.
inline constexpr long DefaultAllAccess = 3;
// The operator number of the record that holds an area's PIN.
inline constexpr long PinOperator = -1;
// The largest number a SHORT field can carry that the store hands out.
inline constexpr long HighestNumber = 32000;

struct Session {
    long app = 0;
    long op = 0;             // operator number of the logged-in user
    long level = 0;          // the user's level, read at login
    long loginOptions = 0;
    std::string login;       // as typed (stored plainly)
};

// The session of an area, when its login completed.
std::optional<Session> sessionOf(long app);
bool isSupervisorSession(long app);
// Whether the area's session is a Supervisor's and the store holds its
// user, now, as a Supervisor of the area: his record is still a user's (not
// a group's, not gone) and his stored level there is Supervisor. (A level
// is lost the moment the store loses it; one gained needs a new login.)
// Inside a transaction on ds_Operators and ds_Access the answer holds until
// it ends. False without a session or when the store could not be read.
// The record buffers of ds_Operators and ds_Access are as they were.
bool storeHoldsSupervisor(long app);
// The areas that have a session now, in number order.
std::vector<long> sessionAreas();
// The login starts: any session of the area goes (no provisional session).
void beginLogin(long app);
// The login succeeded for operatorNumber: the session is made when the
// operator is a user (not a group) whose level in the area is not 0.
bool completeLogin(long app, long operatorNumber, long loginOptions);
// Removes the area's session: 0, or 1 when there was none.
int ds_Logout(long app);

// An access value (operator 0: the session's operator; kind 0 of operator
// 0: the session's level). Missing values as invariant 2; 0 on any error.
long ds_GetAccessValue(long app, long op, long kind);
// The same, with no value (nullopt) when a read or write failed.
std::optional<long> readAccessValue(long app, long op, long kind);
// Writes a value (never for operator 0); false when it was not stored.
bool ds_PutAccessValue(long app, long op, long kind, long value);

// The number of a procedure key of the area (added when new); 0 when it
// could not be read or added.
long procedureNumber(long app, std::string_view key);
// The same for a window that changes rights: a key the store has not met is
// added only inside a change of the area's Supervisor as the store holds him
// (supervisor_change.h), so a Supervisor demoted meanwhile names none; 0
// then, or when it could not be read or added.
long procedureNumberForChange(long app, std::string_view key);
// The rights mask of a procedure key for the area's session. Flag bit 0:
// only a Supervisor may use it.
long ds_Allowed(std::string_view key, long app, long flags);
// A check of the access seam's shape for one area, for the login to install.
std::function<long(const std::string& procedureKey, long flags)> accessCheckFor(long app);

// "LEVEL" (any case): the level; else the operator's own procedure value.
// Operator 0 is the session's; another operator's values need a Supervisor
// session of the area. 0 without a session.
long ds_GetAccessEx(std::string_view key, long app, long op);
bool ds_SetAccessEx(std::string_view key, long app, long op, long value);
// Copies the source's values the target lacks (kinds -10, -9, -1, 0, then
// procedures), inside one transaction.
bool ds_CopyAccess(long app, long target, long source);
// The same without the Supervisor check, inside a transaction on ds_Access
// that the caller holds (and has checked).
bool copyValuesInTransaction(long app, long target, long source);

// A new operator number from the store's counter, drawn by the area's
// Supervisor (0 when none is left, the store cannot be written, or the
// store no longer holds the session's user as Supervisor).
long DS_GETNEWOPENUMBER(long app);
// The next number of a counter, inside a transaction the caller holds on
// ds_Sequences; `highestInUse` is asked only for a counter not yet stored.
long nextNumber(std::string_view counter, const std::function<long()>& highestInUse);
long highestOperatorNumber();

bool ds_SetPin(std::string_view area, long pin);
void ds_UsePin(std::string_view area, long pin);
struct PinEntry {
    std::string area;
    long pin = 0;
    long app = 0;
};
std::optional<PinEntry> firstPin();
// The stored PIN of an area (0 when none).
long storedPin(long app);

long ds_AppNumberFromName(std::string_view name);
std::string ds_AppNameFromNumber(long number);

struct UserGroupEntry {
    std::string name;
    long number = 0;
};
void ds_LoadUserGroups();
const std::vector<UserGroupEntry>& userGroups();
// "None" for 0, the group's name (cut to width) or "Unknown".
std::string userGroupName(long number, int width = 20);

}  // namespace security
