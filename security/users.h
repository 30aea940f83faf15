// The user functions: who is logged in, the list of users, and adding,
// changing and deleting users and user groups.
//
// Guarantees:
//  1. The session queries answer 0 or "" for an area without a session.
//  2. Adding, changing and deleting users, and marking a super user, need a
//     Supervisor session of the area whose user the store still holds as
//     its Supervisor, asked inside the change's transaction (result
//     NotAllowed otherwise, nothing written; supervisor_change.h); only the
//     first Supervisor of a new site, or of an area nobody may log in to, is
//     added without one, through the login's doors (AddedBy::FirstAccess).
//  3. A user or group is written once, whole (number, login, password hash,
//     names, group mark) with its access values, inside one transaction: a
//     failure or a crash leaves nothing of it. Its number comes from the
//     store's counter in the same transaction and is never given again.
//  4. A new user's password is his login, to be changed at his first login
//     (LASTPASSWORDCHANGEDATE 0); a user group has no password.
//  5. Deleting removes the operator's access records of every area in the
//     same transaction; a super user is never deleted.
//  6. An area always keeps a way in: no user is deleted, demoted or set to
//     No Access when he is the last user (groups never log in) who may log
//     in to an area as its Supervisor (keepsAWayIn). The Supervisor hands
//     over by making another Supervisor first. Every window and function
//     that removes a user or changes a level asks it inside the change's
//     transaction (ds_ChangeUser, ds_DeleteUser, RIUpdateOperators,
//     RIRemoveOperators): two Supervisors who step down at once from two
//     stations cannot both pass it.
//  7. A user's group is 0 (none) or the number of a user group of the
//     store: -1 would make the user a group, another user's or an unknown
//     number a group that is none (UnknownUserGroup, nothing written).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace security {

// Results of the functions that change users, besides their own codes.
inline constexpr int NotAllowed = -1;     // no Supervisor session of the area
inline constexpr int NoNumberLeft = -2;   // the operator numbers are used up
inline constexpr int LastSupervisor = -3; // ds_ChangeUser: the area would lose its last Supervisor
inline constexpr int AreaHasUsers = -4;   // ds_InsertFirstUser: the area has users, nobody added
inline constexpr int UnknownUserGroup = -5;   // a user's group is neither 0 nor a user group (users.h 7)

std::string ds_CurrentLogin(long app);
long ds_CurrentLevel(long app);
std::string ds_CurrentName(long app);
long ds_CurrentOperatorNumber(long app);
long ds_CurrentLastPasswordChange(long app);
std::string ds_CurrentUserGroup(long app);
long ds_CurrentWorkGroup(long app);
long ds_CurrentWorkGroupEx(long app);
long ds_GetWorkGroup(long app, long op);
long ds_GetWorkGroupEx(long app, long op);

// A row of the caller's user list.
struct UserRow {
    std::string firstName;   // 20
    std::string surname;     // 20; a group's row: the group's number
    std::string login;       // 12
    long userGroup = 0;
};
struct UserRowEx {
    std::string firstName;   // 40
    std::string surname;     // 40
    std::string login;       // 128
    long userGroup = 0;      // the user's group in the area; -1 for a group
    long number = 0;
    long lastPasswordChange = 0;
};
// Appends one row per user and group, in file order.
void ds_Users(std::vector<UserRow>& list);
void ds_UsersEx(long app, std::vector<UserRowEx>& list);

// 0 added, 1 invalid arguments, 3 login used, NotAllowed, NoNumberLeft,
// UnknownUserGroup (ds_InsertUserEx), or the error code of a failed write
// (40: first name and surname exist). userGroup -1 adds a user group: its
// name is the first name, its surname groupSurname's (the surname given
// must not be empty, and is not kept).
int ds_InsertUser(std::string_view firstName, std::string_view surname, std::string_view login, long app,
                  long defaultAccessFlag, long workGroup, long level);
int ds_InsertUserEx(std::string_view firstName, std::string_view surname, std::string_view login, long app,
                    long defaultAccessFlag, long workGroup, long level, long userGroup);
// 0 changed, 1 not found, 2 not written, LastSupervisor, NotAllowed,
// UnknownUserGroup (a group's own record takes no group: the argument is
// not used for it; nor is the surname, which stays groupSurname's).
int ds_ChangeUser(std::string_view firstName, std::string_view surname, std::string_view login, long app,
                  long workGroup, long level, long userGroup);
// A user group's surname: a blank and its name. Every way of adding or
// renaming a group writes it so (OPE:KEY then finds a group by its name
// alone, as the group form does, and no two groups share a name).
std::string groupSurname(std::string_view name);
// 0 deleted, 1 not found, 2 the last Supervisor of an area,
// 3 a level in another area, 4 not deleted, 5 a super user, NotAllowed.
int ds_DeleteUser(std::string_view login, long app);
// The first Supervisor of a new store (operatorNumber 0: a new user; else
// that user becomes Supervisor). The result of the add or write;
// AreaHasUsers when the area has users already (nobody is added).
int ds_InsertFirstUser(std::string_view area, std::string_view firstName, std::string_view surname,
                       std::string_view login, long operatorNumber);
// True on the first start of a new site: this station never logged in to
// the security directory (site_memory.h), no user of the store may log in
// to any area (none has a level other than No Access), and the first-user
// gate says the site holds no data yet. The login's add path, and nothing
// else, may then add the first Supervisor without a session. A first start
// that was cancelled or died before the Supervisor was stored is therefore
// still a first start at the next run.
bool firstStart();
// Whether the store holds any user (a group is none); true when it could
// not be read.
bool storeHasUsers();
// The users who are Supervisor of an area other than app (none when the
// store could not be read): who may grant the first access to app.
std::vector<long> supervisorsOutside(long app);
// The data a new Supervisor would be handed, if any: empty when the site
// holds none, else what was found (the program: a register file on disk,
// named, so that an administrator can remove a planted one). Without a
// gate, none is assumed.
void setFirstUserGate(std::function<std::string()> dataFound);
// What the gate finds now; empty: the site holds no data (or no gate).
std::string siteDataFound();
// What the login shows, and then refuses, when the store cannot be used:
// why, and how to restore the store (its files and directory).
enum class StoreRefusal {
    NoUsers,      // no user may log in and it is not the first start
    OtherStore,   // not the store this station used here before
};
void reportStoreRefused(StoreRefusal why);
// Whether the area keeps a user who may log in as its Supervisor when the
// operator's level in app becomes newLevel; false when it would not, or
// the store could not be read.
bool keepsAWayIn(long op, long app, long newLevel);
// The same when the operator is removed (from every area).
bool keepsAWayInWithout(long op);
long ds_CountUsers(std::string_view area);
long ds_NumUsers(std::string_view area);
// Marks the user with that login as a super user: 0 done, 1 not found,
// 2 not written, NotAllowed. The mark keeps the user from deletion and
// fixes his level at Supervisor in every area's user form, so it acts in
// every area where he has a level: the store must hold this program's
// session user as Supervisor of each of them (app's session included),
// asked inside the change's transaction.
int ds_SetSuperUser(std::string_view login, long app);
// The scrambler with the export key (Tarvel.ini [owners] CryptKey).
std::string ds_Crypt(std::string_view text);

// Who adds an operator: the area's Supervisor, whom the store must still
// hold as such; or the login's first-access doors, which open only on a new
// site or for an area nobody may log in to, and have no session.
enum class AddedBy { Supervisor, FirstAccess };
// Writes a whole new operator (a user, or a group when userGroup is -1) and
// its four access values in one transaction; the number drawn comes back in
// number. Results as ds_InsertUserEx. With copyFrom, that operator's values
// in the area are copied instead of writing the default access.
int addOperator(AddedBy by, std::string_view firstName, std::string_view surname, std::string_view login, long app,
                long defaultAccess, long workGroup, long level, long userGroup, long& number, long copyFrom = 0);

}  // namespace security
