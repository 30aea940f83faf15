/* The security subsystem's exported functions: who is logged in, the list
 * of users, adding, changing and deleting users, rights and access values,
 * the login, the password change and its windows, the screen lock, the
 * change of user, the user browse, the access editor, the users running
 * now, the texts and the look of the windows, the audit switches and the
 * auto-login token; and the data-file upgrade's entries. Each is exported
 * by name with C linkage from the shared library libgardix.so.
 *
 * The library stands alone: it holds the security code, the upgrade code
 * and the runtime they need, and depends only on libraries of the system (C and C++, OpenSSL's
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
 *     ds_SetOwner, ds_SetLanguage, ds_SetLogo, ds_SetDatabase,
 *     ds_SetDefaultFont, ds_GarDixVestique, ds_GarDixVestiqueEx and
 *     ds_GardixVersion may come before it. The upgrade entries (at the end) do not use the security
 *     store: they need neither ds_SetPath nor a login.
 *  2. Text arguments are NUL-terminated strings, taken as they are (no
 *     conversion); a null pointer is an empty text.
 *  3. Every other argument and result is a 32-bit integer; the change of
 *     user's three flags and ds_SetUPGPath's flag are bytes. The members
 *     that take one of the program's objects take its C form instead: a
 *     list of fixed rows (ds_UserList), a call back for the styling
 *     (ds_StyleWindow, ds_StyleWindowEx), a data file's name and
 *     declaration (ds_File).
 *  4. A text result points into a buffer of the calling thread that stays
 *     valid until that thread calls the same member again.
 *  5. Threads: call every member from one thread, always the same one. In a
 *     host with a Qt application (QApplication) that is its GUI thread; in a
 *     host without one, the library makes its own Qt application on the
 *     thread of the first member that opens a window, and that thread must
 *     make every later call.
 *  6. The members that open a window (ds_login, ds_LoginOpt, ds_LoginText,
 *     ds_LockScreen, ds_ChangeLogin, ds_ChangeLoginEx, ds_operatorbrowse,
 *     ds_ChangePasswordEx without flag bit 0, ds_changepassword,
 *     ds_ForcePasswordChange, ds_SetAccess, ds_GarDixMessage,
 *     ds_CurrentlyLoggedIn unless it answers at once, ds_SetDefaultFont
 *     with all four arguments omitted; and the upgrade entries that may
 *     show a stop box or their wait window: ds_UsingFile, ds_SetUPGPath,
 *     ds_UpgradeFile, ds_UpgradeFileEx, ds_MakeTPE, ds_UpgradeLocalMachine)
 *     show it on the host's display and return once it has closed: modal,
 *     the host's own windows wait. With no display (no $DISPLAY that
 *     answers, no Wayland session and no QT_QPA_PLATFORM that needs none)
 *     they return their failure result at once and do nothing. Abort in a
 *     stop box ends the member's call, never the host: it answers its
 *     failure result.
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
 *     ds_SetAccessEx, ds_CopyAccess, ds_SetPin, DS_GETNEWOPENUMBER),
 *     ds_operatorbrowse and ds_SetAccess ask the store instead, inside the
 *     change's transaction: once another station has demoted the session's
 *     user, set him to No Access, made a group of him or deleted him, they
 *     write nothing and answer their refusal (-1 where they have a result),
 *     though ds_CurrentLevel still says 3. A level gained meanwhile needs a
 *     new login.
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
/* Makes the tables of a new store in the directory ds_SetPath named (which
 * ds_SetPath does itself): only where none of them is there and the site
 * is new (see the README); an existing store is left as it is. */
void ds_CreSec(void);
/* A language file of the settings directory, by its plain name. Before
 * ds_SetPath it is remembered (no file touched, no directory settled). */
void ds_SetLanguage(const char* fileName);
/* The logo of the windows: a picture name, "" hides it; option -1: no About. */
void ds_SetLogo(const char* picture, int32_t option);
void ds_SetDatabase(const char* name);
/* 25. */
int32_t ds_GardixVersion(void);

/* The texts and the look of the windows. */
/* Shows the message of a key (compared without regard to case) in a box
 * titled "Security" with the information icon and OK; its text comes from
 * the language file, and a key the library does not know is its own text
 * ("|" breaks a line). */
void ds_GarDixMessage(const char* key);
/* The windows' font. Each argument whose omit flag is 0 replaces its
 * setting: the typeface (up to 20 characters; blank: Arial), the size in
 * points, the colour (a Windows colour value, blue in the high byte) and
 * the style (the weight, 400 normal or 700 bold, plus 8192 underlined).
 * With all four omitted the font dialog "Choose Font" asks for them (a
 * window, convention 6); cancelled, nothing changes. */
void ds_SetDefaultFont(const char* typeface, int32_t omitTypeface, int32_t size, int32_t omitSize, int32_t colour,
                       int32_t omitColour, int32_t style, int32_t omitStyle);
/* The styling of the windows, the C form of the program's styling object:
 * the library calls `style` once each of its windows is open, with
 * `context`, the window as the toolkit holds it (its QWidget, so that a
 * host with Qt styles it as it styles its own; null where the window has
 * no widget) and its window type: 1 the user and user-group browses, 2
 * their forms, 4 every other window. A null `style`: the windows keep
 * their own look. Called on the thread that calls the members. */
typedef void (*ds_StyleWindow)(void* context, void* window, int32_t windowType);
void ds_GarDixVestique(ds_StyleWindow style, void* context);
/* The same styling for a host that is no Qt program: `style` gets, beside
 * the widget and the window type, the window's native id on the display,
 * which any client of the display can use: on X11 the X window id of the
 * window's top-level window (an xcb_window_t, or Xlib's Window); 0 on a
 * display without such ids (offscreen, Wayland) or for a window without a
 * widget. One styling is held: each call of ds_GarDixVestique or
 * ds_GarDixVestiqueEx replaces the one before. */
typedef void (*ds_StyleWindowEx)(void* context, void* window, uint32_t nativeWindow, int32_t windowType);
void ds_GarDixVestiqueEx(ds_StyleWindowEx style, void* context);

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

/* The users running a program on this security directory now, at every
 * station: this program's user first, then the others'; the text is their
 * names joined by ", ". Only for a program with a session (a login of any
 * area that completed and has not ended): without one the text is empty
 * and nobody is listed.
 * ds_CurrentlyLoggedInEx empties the list (count 0), then adds one row per
 * user, sorted by name: the name, blank-padded to DS_LOGGEDIN_ROW bytes.
 * ds_CurrentlyLoggedIn shows them in the "System Monitor Window" (a window,
 * convention 6), refreshed every few seconds, and answers the text of its
 * last refresh once it closes; with option bit 0x8000 and show 0 it
 * answers at once, without the window. */
#define DS_LOGGEDIN_ROW 255
const char* ds_CurrentlyLoggedInEx(ds_UserList* list);
const char* ds_CurrentlyLoggedIn(int32_t options, int32_t show);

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
/* The access editor "Set User Access": who of the area's Operators and user
 * groups has which right of a procedure key. `rights` names up to 32 rights
 * separated by "|" (name n is bit n-1 of the rights mask; a blank name is
 * no right); each change is stored at once. Only for a Supervisor session
 * whose user the store still holds as the area's Supervisor (convention 8):
 * below Supervisor nothing opens, and a session demoted meanwhile is told
 * "Your access to this part of the program has been restricted.". */
void ds_SetAccess(const char* rights, const char* procedureKey, int32_t app);

/* The login window: the area's application number, 0 when refused. The
 * password is compared without regard to letter case (convention 9). With
 * option 0x100 (and a login) ds_LoginText tries the login and password
 * given first; 0x8000 then refuses at once when they are wrong, and
 * 0x10000 shows no message. Every failure is counted against the login. */
int32_t ds_LoginText(const char* area, const char* login, const char* password, int32_t options);
int32_t ds_login(const char* area);
int32_t ds_LoginOpt(const char* area, int32_t options);
/* Ends the area's session: 0, or 1 when there was none. Once this program
 * has no session left, it is no longer among the users running. */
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
/* The same change in the window "Change User Password", checked as the user
 * types; stored only when OK passes the checks of ds_ChangePasswordEx.
 * Without a session of the area it says "Incorrect Old Password". */
void ds_changepassword(int32_t app);
/* "Password Change Required", whose OK opens "Change User Password"; with
 * no session of the area nothing opens. */
void ds_ForcePasswordChange(int32_t app);

/* The user browse (a Supervisor session of the area): 1 when the user
 * pressed Select, 2 otherwise. */
int32_t ds_operatorbrowse(int32_t app);

/* The audit switches: 3 and 4 refused-access auditing on and off, 7 and 8
 * procedure-use auditing on and off; only a Supervisor session of the area
 * switches them. */
void ds_Security(int32_t app, int32_t switchValue);

/* ---- The upgrade entries ----
 *
 * A program keeps its data files openable across its versions: it
 * registers each file with a label, its record prefix and the version of
 * its declaration, and the library keeps every version's declaration in a
 * structure history ("Upg.Tps" in the history directory). A file that no
 * longer opens under its current declaration (written under an older one,
 * or missing under its name) is converted from the version it was written
 * with. These entries need neither ds_SetPath nor a login: like the program
 * at its start, they act on the host's own files with the host's rights.
 * The files are the library's keyed data files (the store TARVEL keeps its
 * data in).
 *
 * A data file (ds_File) is its name on disk and its declaration as a stored
 * structure: the bytes the history keeps. Integers are little-endian;
 * "text + 0" is a text followed by a zero byte:
 *
 *   OFFSET SIZE DESCRIPTION
 *        0    1 "1"
 *        1    3 the driver, as ds_AddDriver registered it ("Qln")
 *        4  n+1 driver options + 0
 *           m+1 owner password + 0 (empty: none)
 *             1 attributes: 0x01 owner, 0x02 encrypted, 0x04 create,
 *               0x08 reclaim, 0x10 thread, 0x20 OEM
 *             1 keys K (at most 64)
 *             1 memos M (at most 128)
 *             4 record length
 *   K times:  1 components j; 4 key flags (0x01 duplicates, 0x02 optional,
 *               0x04 no case, 0x10 primary, 0x4000 an index); NAME + 0;
 *               label + 0 ("ITM:BY_CODE"); j x 4 the 1-based number of the
 *               field in the record layout, negative for descending
 *   M times:  1 memo flags (0x01, | 0x02 binary, | 0x04 blob); 4 size;
 *               NAME + 0; label + 0
 *   the record layout: 16 00, 4 record length, 4 fields F, 4 the layout's
 *   length (these 14 bytes included), then F entries: 1 type (0x01 BYTE,
 *   0x02 SHORT, 0x03 USHORT, 0x04 DATE, 0x05 TIME, 0x06 LONG, 0x07 ULONG,
 *   0x08 SREAL, 0x09 REAL, 0x0A DECIMAL, 0x0B PDECIMAL, 0x12 STRING,
 *   0x13 CSTRING, 0x14 PSTRING, 0x16 GROUP), 1 attributes (0x02, | 0x04
 *   with a picture), then for a text its size (one byte below 0x20; 20+hi
 *   lo below 0x2000; else 40 hi lo), for a decimal its bytes and places;
 *   [picture + 0]; label + 0. A field lies after the one before it.
 *
 * The record prefix is the text before ":" of the labels. Worked example:
 * the file of prefix ITM, a code STRING(10) and a name STRING(20), keyed
 * on the code without regard to case, made when missing, one record
 * buffer per thread, is 73 bytes:
 *
 *   31 51 6C 6E 00 00 14 01 00 1E 00 00 00          "1Qln", 0x14, 1 key, 30
 *   01 04 00 00 00 00 49 54 4D 3A 42 59 5F 43 4F    the key ITM:BY_CODE,
 *   44 45 00 01 00 00 00                            on field 1
 *   16 00 1E 00 00 00 02 00 00 00 26 00 00 00       2 fields, 38 bytes
 *   12 02 0A 49 54 4D 3A 43 4F 44 45 00             STRING(10) ITM:CODE
 *   12 02 14 49 54 4D 3A 4E 41 4D 45 00             STRING(20) ITM:NAME
 *
 * A ds_File whose bytes are not a stored structure, or that names no file,
 * is no file: the member does nothing (ds_MakeTPE answers ""). The
 * declarations are kept from the first call that names them to the end of
 * the run. A file with an owner password is upgraded only under a label
 * whose owner password the station's settings hold (TARVEL's own files).
 */
typedef struct ds_File {
    const char* name;                /* the file's name on disk */
    const unsigned char* structure;  /* its declaration, as above */
    int32_t length;                  /* the bytes of the declaration */
} ds_File;

/* Registers a data file under its label, record prefix and structure
 * version, and stores its declaration in the history when that version is
 * new there. A prefix is registered once a run: a later call with it does
 * nothing. A declaration changed without a new version is told (a stop
 * box), and the history keeps the one it had. */
void ds_UsingFile(const ds_File* file, int32_t version, const char* label, const char* prefix);
/* The history's directory: `path`, or the current directory when
 * useCurrentDirectory is non-zero. Every file registered so far is
 * registered there too. Until it is set, the program's own directory. */
void ds_SetUPGPath(const char* path, uint8_t useCurrentDirectory);
/* Registers a file driver under a name of three letters. `driver` is the
 * driver as a declaration names it (bytes 1 to 3 of its stored structure),
 * in place of a stub file that would name it: TARVEL registers "Qln" (its
 * data files) and "Tps" (the multi-table files) under their own names. */
void ds_AddDriver(const char* driver, const char* name);
/* A file once named oldName is taken over by the file named newFileName (a
 * disk name without directory, with or without its extension) when the
 * file is upgraded; the old file stays where it is. */
void ds_AlternateFileName(const char* newFileName, const char* oldName);
/* "backup": non-zero keeps the old copy of an upgraded file; "badfile" and
 * "usebadfile" are kept and change nothing; any other option is ignored.
 * The value is the number its text begins with (0 without one). */
void ds_SetOption(const char* option, const char* value);
/* The host program's file name without its directory. */
const char* ds_AppName(void);
/* The station's program copy following a copy on the network (the netpath
 * and localpath of `section` in the INI file `iniFile`; see the README):
 * 1 when the update program was started, and the caller must end; else 0,
 * also when the network copy was refused (a box says why). */
int32_t ds_UpgradeLocalMachine(const char* section, const char* iniFile);
/* Converts a data file that does not open under its declaration from the
 * registered version it was written with (options bit 0: a refresh, which
 * rewrites a file that opens). The caller must not have the file open. No
 * result: the file on disk says what happened; when no stored version
 * opens it, it is left exactly as it was. */
void ds_UpgradeFile(const ds_File* file);
void ds_UpgradeFileEx(const ds_File* file, int32_t options);
/* An empty example of a file of the driver registered as "Tps", for its
 * repair: the example's name (the file's name in lower case, ".tpe" in
 * place of ".tps"), the file made there; or "1" the declaration cannot be
 * stored, "2" not such a file, "3" the example was not made. */
const char* ds_MakeTPE(const ds_File* file);

#ifdef __cplusplus
}
#endif

#endif
