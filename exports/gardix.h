/* The security subsystem's exported functions: who is logged in, the list
 * of users, adding, changing and deleting users, rights and access values,
 * the login, the password change, the screen lock, the change of user, the
 * user browse, the audit switches and the auto-login token, each exported
 * by name with C linkage from the shared library libgardix.so.
 *
 * The library stands alone: it holds the security code and the runtime it
 * needs, and depends only on libraries of the system (C and C++, OpenSSL's
 * libcrypto, libsodium, GMP, Boost.Context) and on Qt 6. Any program may
 * load it (dlopen, or link -lgardix); it exports these members and nothing
 * else. TARVEL runs the same code.
 *
 * Conventions:
 *  1. Set-up first: ds_SetPath names the security directory (and makes the
 *     tables of a new store there). Before it every member answers its
 *     "nothing there" result (0, an empty text, -1 refused for the members
 *     that change users, 1 for ds_Logout, ds_ChangeLoginEx and
 *     ds_ChangePasswordEx, 2 for ds_operatorbrowse) and touches nothing.
 *     ds_SetOwner, ds_SetLanguage, ds_SetLogo, ds_SetDatabase and
 *     ds_GardixVersion may come before it.
 *  2. Text arguments are NUL-terminated strings, taken as they are (no
 *     conversion); a null pointer is an empty text.
 *  3. Every other argument and result is a 32-bit integer; the change of
 *     user's three flags are bytes.
 *  4. A text result points into a buffer of the calling thread that stays
 *     valid until that thread calls the same member again.
 *  5. Threads: call every member from one thread, always the same one. In a
 *     host with a Qt application (QApplication) that is its GUI thread; in a
 *     host without one, the library makes its own Qt application on the
 *     thread of the first member that opens a window, and that thread must
 *     make every later call.
 *  6. The members that open a window (ds_login, ds_LoginOpt, ds_LoginText,
 *     ds_LockScreen, ds_ChangeLogin, ds_ChangeLoginEx, ds_operatorbrowse and
 *     ds_ChangePasswordEx without flag bit 0) show it on the host's display
 *     and return once it has closed: modal, the host's own windows wait.
 *     With no display (no $DISPLAY that answers, no Wayland session and no
 *     QT_QPA_PLATFORM that needs none) they return their failure result at
 *     once.
 *  7. Results, refusals and failures are those of the security code: an
 *     area without a completed login answers 0 or an empty text; the
 *     members that change users or rights need a Supervisor session of the
 *     area (the two that name none, ds_SetSuperUser and DS_GETNEWOPENUMBER:
 *     below); every
 *     refusal of the program holds, and a failure answers the member's
 *     "nothing there" result.
 *  8. A session's level is the one read at login, and the rights of
 *     ds_Allowed and the queries rest on it. The members that change users,
 *     groups, levels or rights (ds_InsertUser, ds_InsertUserEx,
 *     ds_ChangeUser, ds_DeleteUser, ds_InsertFirstUser, ds_SetSuperUser,
 *     ds_SetAccessEx, ds_CopyAccess, ds_SetPin, DS_GETNEWOPENUMBER) and
 *     ds_operatorbrowse ask the store instead, inside the change's
 *     transaction: once another station has demoted the session's user, set
 *     him to No Access, made a group of him or deleted him, they write
 *     nothing and answer their refusal (-1 where they have a result), though
 *     ds_CurrentLevel still says 3. A level gained meanwhile needs a new
 *     login.
 *  9. Passwords are compared without regard to letter case, whatever the
 *     login options say: the store keeps one hash of the password in upper
 *     case, so "Secret" and "SECRET" are one password with option 0x20 or
 *     without it.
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

/* Set-up (convention 1). Each omit flag non-zero leaves its argument out. */
void ds_SetPath(const char* path, const char* languageFile, const char* languagePath, int32_t omitPath,
                int32_t omitLanguageFile, int32_t omitLanguagePath);
/* Only before ds_SetPath: the owner passwords, while they are unset. */
void ds_SetOwner(const char* owner1, const char* owner2);
/* Rebuilds the keys of the users, names and access tables. */
void ds_BuildKeys(const char* environmentFile, int32_t omitEnvironmentFile);
/* A language file of the settings directory, by its plain name. Before
 * ds_SetPath it is remembered (no file touched, no directory settled). */
void ds_SetLanguage(const char* fileName);
/* The logo of the windows: a picture name, "" hides it; option -1: no About. */
void ds_SetLogo(const char* picture, int32_t option);
void ds_SetDatabase(const char* name);
/* 25. */
int32_t ds_GardixVersion(void);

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

/* Results of the members that add, change and delete users, besides their
 * own codes below. DS_NOT_ALLOWED: no Supervisor session of the area, or
 * the store no longer holds its user as the area's Supervisor (convention
 * 8). DS_NO_NUMBER_LEFT: the operator numbers are used up.
 * DS_LAST_SUPERVISOR: the area would lose its last Supervisor.
 * DS_UNKNOWN_USER_GROUP: a user's group is neither 0 (none) nor the number
 * of a user group (-1, which would make the user a group; a user's number; a
 * number nobody has). Nothing is written on any of them. */
#define DS_NOT_ALLOWED (-1)
#define DS_NO_NUMBER_LEFT (-2)
#define DS_LAST_SUPERVISOR (-3)
#define DS_UNKNOWN_USER_GROUP (-5)

/* 0 added, 1 invalid arguments, 3 login used, DS_NOT_ALLOWED,
 * DS_NO_NUMBER_LEFT, or the store's error code of a failed add (40: the
 * first name and surname exist). */
int32_t ds_InsertUser(const char* firstName, const char* surname, const char* login, int32_t app,
                      int32_t defaultAccessFlag, int32_t workGroup, int32_t level);
/* The results of ds_InsertUser, and DS_UNKNOWN_USER_GROUP. User group -1
 * adds a user group: its login is "UGP" and its number, its name the first
 * name, and its surname a blank and that name, as Browse User Groups makes
 * them (the surname given must not be empty, and is not kept). */
int32_t ds_InsertUserEx(const char* firstName, const char* surname, const char* login, int32_t app,
                        int32_t defaultAccessFlag, int32_t workGroup, int32_t level, int32_t userGroup);
/* 0 changed, 1 not found, 2 not written, DS_NOT_ALLOWED, DS_LAST_SUPERVISOR,
 * DS_UNKNOWN_USER_GROUP. A user group's own record takes no group: the
 * argument is not used for it, nor is the surname (a blank and the group's
 * name, as ds_InsertUserEx). */
int32_t ds_ChangeUser(const char* firstName, const char* surname, const char* login, int32_t app,
                      int32_t workGroup, int32_t level, int32_t userGroup);
/* 0 deleted, 1 not found, 2 the last Supervisor of an area, 3 a level in
 * another area, 4 not deleted, 5 a super user, DS_NOT_ALLOWED. */
int32_t ds_DeleteUser(const char* login, int32_t app);
void ds_InsertFirstUser(const char* area, const char* firstName, const char* surname, const char* login,
                        int32_t operatorNumber);
int32_t ds_CountUsers(const char* area);
int32_t ds_NumUsers(const char* area);
/* The mark keeps the user from deletion and fixes his level at Supervisor
 * in every area's user form: it needs, in every area where the user has a
 * level, a Supervisor session of this program whose user the store still
 * holds as that area's Supervisor. */
void ds_SetSuperUser(const char* login);
const char* ds_Crypt(const char* text);

/* Rights and access values. ds_Allowed: the rights mask of a procedure key
 * for the area's session (flag bit 0: Supervisors only), 0 without one.
 * ds_GetAccessEx: "LEVEL" the level, else the operator's own value of the
 * procedure; operator 0 is the session's, another operator needs a
 * Supervisor session of the area. The writers need a Supervisor session. */
int32_t ds_Allowed(const char* procedureKey, int32_t app, int32_t flags);
int32_t ds_GetAccessEx(const char* key, int32_t app, int32_t op);
void ds_SetAccessEx(const char* procedureKey, int32_t app, int32_t op, int32_t value);
void ds_CopyAccess(int32_t app, int32_t target, int32_t source);
/* A new operator number, drawn for a Supervisor session of this program
 * whose user the store still holds as its area's Supervisor (the sessions
 * are tried in turn); 0 when none is left or there is no such session. */
int32_t DS_GETNEWOPENUMBER(void);
/* Stores the area's PIN (a Supervisor of the area); declares the PIN that
 * this program expects of the store for that area. */
void ds_SetPin(const char* area, int32_t pin);
void ds_UsePin(const char* area, int32_t pin);

/* The login window: the area's application number, 0 when refused. The
 * password is compared without regard to letter case (convention 9). With
 * option 0x100 (and a login) ds_LoginText tries the login and password
 * given first; 0x8000 then refuses at once when they are wrong, and
 * 0x10000 shows no message. Every failure is counted against the login. */
int32_t ds_LoginText(const char* area, const char* login, const char* password, int32_t options);
int32_t ds_login(const char* area);
int32_t ds_LoginOpt(const char* area, int32_t options);
/* Ends the area's session: 0, or 1 when there was none. */
int32_t ds_Logout(int32_t app);
const char* ds_Run(int32_t app);

/* The screen lock: returns once the session user's password was typed; at
 * once, with no window, when the area has no session. */
void ds_LockScreen(int32_t app);
/* The change of user: 0 changed (or closed without a failed attempt), 1 the
 * last attempt failed. ds_ChangeLogin always opens the window empty. */
int32_t ds_ChangeLoginEx(const char* login, const char* password, int32_t app, uint8_t blankLogin,
                         uint8_t blankPassword, int32_t giveUp, uint8_t ignoreGiveUp);
void ds_ChangeLogin(int32_t app);

/* The session user's password change: 0 stored, 1 wrong old password (or no
 * session), 2 and 5 the same as the old, 3 the two differ, 4 blank, 6 too
 * simple, 7 too long, 8 not stored. Flag bit 0: no messages (no window). */
int32_t ds_ChangePasswordEx(const char* oldPassword, const char* newPassword, const char* again, int32_t app,
                            int32_t flags);

/* The user browse (a Supervisor session of the area): 1 when the user
 * pressed Select, 2 otherwise. */
int32_t ds_operatorbrowse(int32_t app);

/* The audit switches: 3 and 4 refused-access auditing on and off, 7 and 8
 * procedure-use auditing on and off; only a Supervisor session of the area
 * switches them. */
void ds_Security(int32_t app, int32_t switchValue);

#ifdef __cplusplus
}
#endif

#endif
