// The exported functions (see gardix.h): each member converts its C
// arguments, calls the security code and converts the result back. Nothing
// here decides anything of its own, beyond the library's two walls: before
// the host has named the security directory a member answers its "nothing
// there" result without touching anything, and no exception ever reaches
// the C caller (a failure answers that same result).
#include "exports/gardix.h"
#include "exports/window_host.h"

#include "security/audit.h"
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

#define GARDIX_EXPORT extern "C" __attribute__((visibility("default")))

// The results gardix.h names are the security code's.
static_assert(DS_NOT_ALLOWED == security::NotAllowed && DS_NO_NUMBER_LEFT == security::NoNumberLeft &&
              DS_LAST_SUPERVISOR == security::LastSupervisor && DS_UNKNOWN_USER_GROUP == security::UnknownUserGroup);

namespace {

std::string_view text(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// A text result in the calling thread's buffer of that member.
template <int Member>
const char* keep(std::string value)
{
    thread_local std::string held;
    held = std::move(value);
    return held.c_str();
}

bool setUp() { return !security::securityDirectory().empty(); }

// A member of the store: `nothing` before set-up or when it failed.
template <typename R, typename Body>
R member(R nothing, Body body)
{
    if (!setUp()) return nothing;
    try {
        return body();
    } catch (...) {
        return nothing;
    }
}

template <typename Body>
void member(Body body)
{
    member(0, [&] {
        body();
        return 0;
    });
}

// A member that opens a window: run on a logical thread (see window_host.h);
// `nothing` as well when no window can be shown.
template <typename R, typename Body>
R windowMember(R nothing, Body body)
{
    return member(nothing, [&] {
        R result = nothing;
        return gardix::runOnLogicalThread([&] { result = body(); }) ? result : nothing;
    });
}

// A set-up call: runs before the directory is named, never throws.
template <typename Body>
void setting(Body body)
{
    try {
        body();
    } catch (...) {
    }
}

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

void putText(unsigned char* at, std::string_view value, std::size_t width)
{
    std::memset(at, ' ', width);
    std::memcpy(at, value.data(), std::min(width, value.size()));
}

void putLong(unsigned char* at, long value)
{
    const auto v = static_cast<uint32_t>(static_cast<int32_t>(value));
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Appends rows as far as the list holds them; `wanted` says how many there were.
template <typename Row, typename Write>
void append(ds_UserList* list, const std::vector<Row>& rows, std::size_t rowSize, Write write)
{
    if (!list) return;
    list->wanted = static_cast<int32_t>(rows.size());
    for (const Row& r : rows) {
        if (!list->rows || list->count < 0 || list->count >= list->capacity) break;
        unsigned char* at = list->rows + static_cast<std::size_t>(list->count) * rowSize;
        write(at, r);
        ++list->count;
    }
}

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

// --- the session's user ---

GARDIX_EXPORT const char* ds_CurrentLogin(int32_t app)
{
    return keep<1>(member(std::string(), [&] { return security::ds_CurrentLogin(app); }));
}
GARDIX_EXPORT int32_t ds_CurrentLevel(int32_t app)
{
    return member(0L, [&] { return security::ds_CurrentLevel(app); });
}
GARDIX_EXPORT const char* ds_CurrentName(int32_t app)
{
    return keep<2>(member(std::string(), [&] { return security::ds_CurrentName(app); }));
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
    return keep<3>(member(std::string(), [&] { return security::ds_CurrentUserGroup(app); }));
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
    return keep<4>(member(std::string(), [&] { return security::ds_Crypt(text(value)); }));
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
    return member(1, [&] { return security::ds_Logout(app); });
}
GARDIX_EXPORT const char* ds_Run(int32_t app)
{
    return keep<5>(member(std::string(), [&] { return security::ds_Run(app); }));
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
