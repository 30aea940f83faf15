// The exported security functions (see gardix.h): each member converts its
// C arguments, calls the security code and converts the result back.
// Nothing here decides anything of its own beyond the library's walls
// (member_calls.h): before the host has named the security directory a
// member answers its "nothing there" result without touching anything, no
// exception ever reaches the C caller, and the list of the users running
// is told only to a program that has a session itself.
#include "exports/gardix.h"
#include "exports/member_calls.h"

#include "security/audit.h"
#include "security/logged_in.h"
#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/security_files.h"
#include "security/sessions.h"
#include "security/texts.h"
#include "security/user_windows.h"
#include "security/users.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The results gardix.h names are the security code's.
static_assert(DS_NOT_ALLOWED == security::NotAllowed && DS_NO_NUMBER_LEFT == security::NoNumberLeft &&
              DS_LAST_SUPERVISOR == security::LastSupervisor && DS_UNKNOWN_USER_GROUP == security::UnknownUserGroup);

using namespace gardix;

namespace {

// A member that names no area acts for a Supervisor: each area of this
// process with a Supervisor session is tried in turn, and the change is made
// in the first one whose Supervisor the store holds now, as the change
// itself asks inside its transaction (a session demoted from another
// station does not hide one the store still holds). `change` answers
// `refused` when the store refused it in that area.
template <typename R, typename Change>
R inAHeldSupervisorArea(R refused, Change change)
{
    for (const long app : security::sessionAreas()) {
        if (!security::isSupervisorSession(app)) continue;
        const R result = change(app);
        if (result != refused) return result;
    }
    return refused;
}

// The users running are told to a program whose user logged in.
bool hasSession() { return !security::sessionAreas().empty(); }

}  // namespace

// --- set-up (before anything else) ---

GARDIX_EXPORT void ds_SetPath(const char* path, const char* languageFile, const char* languagePath, int32_t omitPath,
                              int32_t omitLanguageFile, int32_t omitLanguagePath)
{
    // The host's set-up is the program's start: the directory, then the
    // tables of a new store.
    setting([&] {
        security::ds_SetPath(text(path), text(languageFile), text(languagePath), omitPath, omitLanguageFile,
                             omitLanguagePath);
        security::ds_CreSec();
    });
}
GARDIX_EXPORT void ds_SetOwner(const char* owner1, const char* owner2)
{
    setting([&] { security::ds_SetOwner(text(owner1), text(owner2)); });
}
GARDIX_EXPORT void ds_BuildKeys(const char* environmentFile, int32_t omitEnvironmentFile)
{
    member([&] { security::ds_BuildKeys(text(environmentFile), omitEnvironmentFile); });
}
GARDIX_EXPORT void ds_CreSec()
{
    member([] { security::ds_CreSec(); });
}
GARDIX_EXPORT void ds_SetLanguage(const char* fileName)
{
    setting([&] { security::ds_SetLanguage(text(fileName)); });
}
GARDIX_EXPORT void ds_SetLogo(const char* picture, int32_t option)
{
    setting([&] { security::ds_SetLogo(text(picture), option); });
}
GARDIX_EXPORT void ds_SetDatabase(const char* name)
{
    setting([&] { security::ds_SetDatabase(text(name)); });
}
GARDIX_EXPORT int32_t ds_GardixVersion() { return security::GardixVersion; }

// --- the texts and the look of the windows ---

GARDIX_EXPORT void ds_GarDixMessage(const char* key)
{
    windowMember([&] { security::ds_GarDixMessage(text(key)); });
}
GARDIX_EXPORT void ds_SetDefaultFont(const char* typeface, int32_t omitTypeface, int32_t size, int32_t omitSize,
                                     int32_t colour, int32_t omitColour, int32_t style, int32_t omitStyle)
{
    auto set = [&] {
        security::ds_SetDefaultFont(text(typeface), omitTypeface, size, omitSize, colour, omitColour, style,
                                    omitStyle);
    };
    // With all four omitted the font dialog asks for them: a window.
    if (omitTypeface && omitSize && omitColour && omitStyle) onWindowThread(set);
    else setting(set);
}
GARDIX_EXPORT void ds_GarDixVestique(ds_StyleWindow style, void* context)
{
    setting([&] {
        if (!style) security::ds_GarDixVestique({});
        else
            security::ds_GarDixVestique(
                [style, context](platform::Window& w, int windowType) { style(context, widgetOf(w), windowType); });
    });
}
GARDIX_EXPORT void ds_GarDixVestiqueEx(ds_StyleWindowEx style, void* context)
{
    setting([&] {
        if (!style) security::ds_GarDixVestique({});
        else
            security::ds_GarDixVestique([style, context](platform::Window& w, int windowType) {
                style(context, widgetOf(w), nativeWindowOf(w), windowType);
            });
    });
}

// --- the session's user ---

GARDIX_EXPORT const char* ds_CurrentLogin(int32_t app)
{
    return keep<&ds_CurrentLogin>(member(std::string(), [&] { return security::ds_CurrentLogin(app); }));
}
GARDIX_EXPORT int32_t ds_CurrentLevel(int32_t app)
{
    return member(0L, [&] { return security::ds_CurrentLevel(app); });
}
GARDIX_EXPORT const char* ds_CurrentName(int32_t app)
{
    return keep<&ds_CurrentName>(member(std::string(), [&] { return security::ds_CurrentName(app); }));
}
GARDIX_EXPORT int32_t ds_CurrentOperatorNumber(int32_t app)
{
    return member(0L, [&] { return security::ds_CurrentOperatorNumber(app); });
}
GARDIX_EXPORT int32_t ds_CurrentLastPasswordChange(int32_t app)
{
    return member(0L, [&] { return security::ds_CurrentLastPasswordChange(app); });
}
GARDIX_EXPORT const char* ds_CurrentUserGroup(int32_t app)
{
    return keep<&ds_CurrentUserGroup>(member(std::string(), [&] { return security::ds_CurrentUserGroup(app); }));
}
GARDIX_EXPORT int32_t ds_CurrentWorkGroup(int32_t app)
{
    return member(0L, [&] { return security::ds_CurrentWorkGroup(app); });
}
GARDIX_EXPORT int32_t ds_CurrentWorkGroupEx(int32_t app)
{
    return member(0L, [&] { return security::ds_CurrentWorkGroupEx(app); });
}
GARDIX_EXPORT int32_t ds_GetWorkGroup(int32_t app, int32_t op)
{
    return member(0L, [&] { return security::ds_GetWorkGroup(app, op); });
}
GARDIX_EXPORT int32_t ds_GetWorkGroupEx(int32_t app, int32_t op)
{
    return member(0L, [&] { return security::ds_GetWorkGroupEx(app, op); });
}

// --- the users ---

GARDIX_EXPORT const char* ds_CurrentlyLoggedInEx(ds_UserList* list)
{
    if (list) list->count = list->wanted = 0;
    return keep<&ds_CurrentlyLoggedInEx>(member(std::string(), [&] {
        if (!hasSession()) return std::string();
        std::vector<std::string> names;
        std::string joined = security::ds_CurrentlyLoggedInEx(names);
        append(list, names, DS_LOGGEDIN_ROW,
               [](unsigned char* at, const std::string& name) { putText(at, name, DS_LOGGEDIN_ROW); });
        return joined;
    }));
}
GARDIX_EXPORT const char* ds_CurrentlyLoggedIn(int32_t options, int32_t show)
{
    auto monitor = [&] { return hasSession() ? security::ds_CurrentlyLoggedIn(options, show) : std::string(); };
    // Option 0x8000 with show 0 answers without the window.
    const bool window = show != 0 || !(options & 0x8000);
    return keep<&ds_CurrentlyLoggedIn>(window ? windowMember(std::string(), monitor) : member(std::string(), monitor));
}

GARDIX_EXPORT void ds_Users(ds_UserList* list)
{
    if (list) list->wanted = 0;
    member([&] {
        std::vector<security::UserRow> rows;
        security::ds_Users(rows);
        append(list, rows, DS_USERS_ROW, [](unsigned char* at, const security::UserRow& r) {
            putText(at, r.firstName, 20);
            putText(at + 20, r.surname, 20);
            putText(at + 40, r.login, 12);
            putLong(at + 52, r.userGroup);
        });
    });
}

GARDIX_EXPORT void ds_UsersEx(int32_t app, ds_UserList* list)
{
    if (list) list->wanted = 0;
    member([&] {
        std::vector<security::UserRowEx> rows;
        security::ds_UsersEx(app, rows);
        append(list, rows, DS_USERSEX_ROW, [](unsigned char* at, const security::UserRowEx& r) {
            putText(at, r.firstName, 40);
            putText(at + 40, r.surname, 40);
            putText(at + 80, r.login, 128);
            putLong(at + 208, r.userGroup);
            putLong(at + 212, r.number);
            putLong(at + 216, r.lastPasswordChange);
            putLong(at + 220, 0);
            putText(at + 224, "", 12);
            putText(at + 236, "0", 20);
        });
    });
}

GARDIX_EXPORT int32_t ds_InsertUser(const char* firstName, const char* surname, const char* login, int32_t app,
                                    int32_t defaultAccessFlag, int32_t workGroup, int32_t level)
{
    return member(security::NotAllowed, [&] {
        return security::ds_InsertUser(text(firstName), text(surname), text(login), app, defaultAccessFlag,
                                       workGroup, level);
    });
}

GARDIX_EXPORT int32_t ds_InsertUserEx(const char* firstName, const char* surname, const char* login, int32_t app,
                                      int32_t defaultAccessFlag, int32_t workGroup, int32_t level, int32_t userGroup)
{
    return member(security::NotAllowed, [&] {
        return security::ds_InsertUserEx(text(firstName), text(surname), text(login), app, defaultAccessFlag,
                                         workGroup, level, userGroup);
    });
}

GARDIX_EXPORT int32_t ds_ChangeUser(const char* firstName, const char* surname, const char* login, int32_t app,
                                    int32_t workGroup, int32_t level, int32_t userGroup)
{
    return member(security::NotAllowed, [&] {
        return security::ds_ChangeUser(text(firstName), text(surname), text(login), app, workGroup, level,
                                       userGroup);
    });
}

GARDIX_EXPORT int32_t ds_DeleteUser(const char* login, int32_t app)
{
    return member(security::NotAllowed, [&] { return security::ds_DeleteUser(text(login), app); });
}

GARDIX_EXPORT void ds_InsertFirstUser(const char* area, const char* firstName, const char* surname,
                                      const char* login, int32_t operatorNumber)
{
    member([&] {
        (void)security::ds_InsertFirstUser(text(area), text(firstName), text(surname), text(login),
                                           operatorNumber);
    });
}

GARDIX_EXPORT int32_t ds_CountUsers(const char* area)
{
    return member(0L, [&] { return security::ds_CountUsers(text(area)); });
}
GARDIX_EXPORT int32_t ds_NumUsers(const char* area)
{
    return member(0L, [&] { return security::ds_NumUsers(text(area)); });
}

GARDIX_EXPORT void ds_SetSuperUser(const char* login)
{
    // The mark is the Supervisor's to give, in every area where the user has
    // a level (security::ds_SetSuperUser asks them all).
    member([&] {
        (void)inAHeldSupervisorArea(int(security::NotAllowed),
                                    [&](long app) { return security::ds_SetSuperUser(text(login), app); });
    });
}

GARDIX_EXPORT const char* ds_Crypt(const char* value)
{
    return keep<&ds_Crypt>(member(std::string(), [&] { return security::ds_Crypt(text(value)); }));
}

// --- sessions, rights and numbers ---

GARDIX_EXPORT int32_t ds_Allowed(const char* procedureKey, int32_t app, int32_t flags)
{
    return member(0L, [&] { return security::ds_Allowed(text(procedureKey), app, flags); });
}
GARDIX_EXPORT int32_t ds_GetAccessEx(const char* key, int32_t app, int32_t op)
{
    return member(0L, [&] { return security::ds_GetAccessEx(text(key), app, op); });
}
GARDIX_EXPORT void ds_SetAccessEx(const char* procedureKey, int32_t app, int32_t op, int32_t value)
{
    member([&] { (void)security::ds_SetAccessEx(text(procedureKey), app, op, value); });
}
GARDIX_EXPORT void ds_CopyAccess(int32_t app, int32_t target, int32_t source)
{
    member([&] { (void)security::ds_CopyAccess(app, target, source); });
}
GARDIX_EXPORT int32_t DS_GETNEWOPENUMBER()
{
    // A number once drawn is never drawn again: only a Supervisor draws.
    return member(0L, [&] { return inAHeldSupervisorArea(0L, security::DS_GETNEWOPENUMBER); });
}
GARDIX_EXPORT void ds_SetPin(const char* area, int32_t pin)
{
    member([&] { (void)security::ds_SetPin(text(area), pin); });
}
GARDIX_EXPORT void ds_UsePin(const char* area, int32_t pin)
{
    member([&] { security::ds_UsePin(text(area), pin); });
}
GARDIX_EXPORT void ds_SetAccess(const char* rights, const char* procedureKey, int32_t app)
{
    windowMember([&] { security::ds_SetAccess(text(rights), text(procedureKey), app); });
}

// --- the doors ---

GARDIX_EXPORT int32_t ds_LoginText(const char* area, const char* login, const char* password, int32_t options)
{
    return windowMember(0L, [&] { return security::ds_LoginText(text(area), text(login), text(password), options); });
}
GARDIX_EXPORT int32_t ds_login(const char* area)
{
    return windowMember(0L, [&] { return security::ds_LoginText(text(area), "", "", 0); });
}
GARDIX_EXPORT int32_t ds_LoginOpt(const char* area, int32_t options)
{
    return windowMember(0L, [&] { return security::ds_LoginText(text(area), "", "", options); });
}
GARDIX_EXPORT int32_t ds_Logout(int32_t app)
{
    return member(1, [&] {
        const int ended = security::ds_Logout(app);
        // As the program's log-out: with no session left this program is
        // no longer among the users running.
        if (!hasSession()) security::withdrawSession();
        return ended;
    });
}
GARDIX_EXPORT const char* ds_Run(int32_t app)
{
    return keep<&ds_Run>(member(std::string(), [&] { return security::ds_Run(app); }));
}

GARDIX_EXPORT int32_t ds_ChangePasswordEx(const char* oldPassword, const char* newPassword, const char* again,
                                          int32_t app, int32_t flags)
{
    // Without flag bit 0 the outcome is told in a message box: a window.
    const int badOldPassword = 1;
    auto change = [&] {
        return security::ds_ChangePasswordEx(text(oldPassword), text(newPassword), text(again), app, flags);
    };
    return (flags & 1) ? member(badOldPassword, change) : windowMember(badOldPassword, change);
}

GARDIX_EXPORT void ds_changepassword(int32_t app)
{
    windowMember([&] { (void)security::ds_changepassword(app); });
}
GARDIX_EXPORT void ds_ForcePasswordChange(int32_t app)
{
    windowMember([&] { (void)security::ds_ForcePasswordChange(app); });
}

GARDIX_EXPORT void ds_LockScreen(int32_t app)
{
    (void)windowMember(0, [&] {
        security::ds_LockScreen(app);
        return 0;
    });
}
GARDIX_EXPORT int32_t ds_ChangeLoginEx(const char* login, const char* password, int32_t app, uint8_t blankLogin,
                                       uint8_t blankPassword, int32_t giveUp, uint8_t ignoreGiveUp)
{
    return windowMember(1L, [&] {
        return security::ds_ChangeLoginEx(text(login), text(password), app, blankLogin, blankPassword, giveUp,
                                          ignoreGiveUp);
    });
}
GARDIX_EXPORT void ds_ChangeLogin(int32_t app)
{
    (void)windowMember(0, [&] {
        security::ds_ChangeLogin(app);
        return 0;
    });
}

GARDIX_EXPORT int32_t ds_operatorbrowse(int32_t app)
{
    return windowMember(int(security::Response::Cancelled), [&] { return security::ds_operatorbrowse(app); });
}

GARDIX_EXPORT void ds_Security(int32_t app, int32_t switchValue)
{
    member([&] { security::ds_Security(app, switchValue); });
}
