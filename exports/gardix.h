/* The security subsystem's exported functions: who is logged in, the list
 * of users, adding, changing and deleting users, the login, the screen lock,
 * the change of user, the audit switches and the auto-login token, each
 * exported by name with C linkage from the shared library libgardix.so.
 *
 * The library is for programs built on the same runtime: it holds only
 * these entry points and calls the security code of the program that loads
 * it, which must export its symbols (CMake: ENABLE_EXPORTS) and link the
 * object library gardix_exports (so every member's code is linked in). The
 * program's own calls run the same code.
 *
 * Conventions:
 *  1. Text arguments are NUL-terminated strings, taken as they are (no
 *     conversion); a null pointer is an empty text.
 *  2. Every other argument and result is a 32-bit integer; the change of
 *     user's three flags are bytes.
 *  3. A text result points into a buffer of the calling thread that stays
 *     valid until that thread calls the same member again.
 *  4. The members that open a window (ds_login, ds_LoginOpt, ds_LockScreen,
 *     ds_ChangeLogin, ds_ChangeLoginEx) run modal on the caller's logical
 *     thread and must be called on one.
 *  5. Results, refusals and failures are those of the security code: an
 *     area without a completed login answers 0 or an empty text, and the
 *     members that change users need a Supervisor session of the area.
 *
 * A user list row of ds_Users (DS_USERS_ROW bytes):
 *
 *   OFFSET SIZE DESCRIPTION
 *        0   20 first name, blank-padded
 *       20   20 surname (a group's row: the group's number)
 *       40   12 login as typed (a group's: as stored, "UGP" and its number)
 *       52    4 user group, little-endian (-1 a group)
 *
 * A row of ds_UsersEx (DS_USERSEX_ROW bytes):
 *
 *   OFFSET SIZE DESCRIPTION
 *        0   40 first name, blank-padded
 *       40   40 surname
 *       80  128 login
 *      208    4 the user's group in the area (-1 for a group's row)
 *      212    4 operator number
 *      216    4 day number of the last password change
 *      220    4 0
 *      224   12 blank
 *      236   20 "0", blank-padded
 *
 * Worked row: the user Bea Boss, login "boss", no group, is "Bea" and 17
 * blanks, "Boss" and 16 blanks, "boss" and 8 blanks, then 00 00 00 00.
 */
#ifndef TARVEL_EXPORTS_GARDIX_H
#define TARVEL_EXPORTS_GARDIX_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DS_USERS_ROW 56
#define DS_USERSEX_ROW 256

/* The caller's user list: the members append rows after `count` while they
 * fit in `capacity`, and set `wanted` to the number of rows they had to
 * add, so a caller whose list was too small can grow it and ask again. */
typedef struct ds_UserList {
    unsigned char* rows;
    int32_t count;
    int32_t capacity;
    int32_t wanted;
} ds_UserList;

/* Queries about the user logged in to an application number. */
const char* ds_CurrentLogin(int32_t app);
int32_t ds_CurrentLevel(int32_t app);
const char* ds_CurrentName(int32_t app);
int32_t ds_CurrentOperatorNumber(int32_t app);
int32_t ds_CurrentLastPasswordChange(int32_t app);
const char* ds_CurrentUserGroup(int32_t app);
int32_t ds_CurrentWorkGroup(int32_t app);
int32_t ds_CurrentWorkGroupEx(int32_t app);
int32_t ds_GetWorkGroup(int32_t app, int32_t op);
int32_t ds_GetWorkGroupEx(int32_t app, int32_t op);

/* The users and groups, in file order, appended to the caller's list. */
void ds_Users(ds_UserList* list);
void ds_UsersEx(int32_t app, ds_UserList* list);

int32_t ds_InsertUser(const char* firstName, const char* surname, const char* login, int32_t app,
                      int32_t defaultAccessFlag, int32_t workGroup, int32_t level);
int32_t ds_InsertUserEx(const char* firstName, const char* surname, const char* login, int32_t app,
                        int32_t defaultAccessFlag, int32_t workGroup, int32_t level, int32_t userGroup);
int32_t ds_ChangeUser(const char* firstName, const char* surname, const char* login, int32_t app,
                      int32_t workGroup, int32_t level, int32_t userGroup);
int32_t ds_DeleteUser(const char* login, int32_t app);
void ds_InsertFirstUser(const char* area, const char* firstName, const char* surname, const char* login,
                        int32_t operatorNumber);
int32_t ds_CountUsers(const char* area);
int32_t ds_NumUsers(const char* area);
/* Needs a Supervisor session of some area of this program. */
void ds_SetSuperUser(const char* login);
const char* ds_Crypt(const char* text);

/* The login window: the area's application number, 0 when refused. */
int32_t ds_login(const char* area);
int32_t ds_LoginOpt(const char* area, int32_t options);
/* Ends the area's session: 0, or 1 when there was none. */
int32_t ds_Logout(int32_t app);
const char* ds_Run(int32_t app);

/* The screen lock: returns once the session user's password was typed. */
void ds_LockScreen(int32_t app);
/* The change of user: 0 changed (or closed without a failed attempt), 1 the
 * last attempt failed. ds_ChangeLogin always opens the window empty. */
int32_t ds_ChangeLoginEx(const char* login, const char* password, int32_t app, uint8_t blankLogin,
                         uint8_t blankPassword, int32_t giveUp, uint8_t ignoreGiveUp);
void ds_ChangeLogin(int32_t app);

/* The audit switches: 3 and 4 refused-access auditing on and off, 7 and 8
 * procedure-use auditing on and off; only a Supervisor session of the area
 * switches them. */
void ds_Security(int32_t app, int32_t switchValue);

#ifdef __cplusplus
}
#endif

#endif
