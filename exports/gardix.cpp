// The exported functions (see gardix.h): each member converts its C
// arguments, calls the security code and converts the result back. Nothing
// here decides anything of its own.
#include "exports/gardix.h"

#include "security/audit.h"
#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/sessions.h"
#include "security/users.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#define GARDIX_EXPORT extern "C" __attribute__((visibility("default")))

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

GARDIX_EXPORT const char* ds_CurrentLogin(int32_t app) { return keep<1>(security::ds_CurrentLogin(app)); }
GARDIX_EXPORT int32_t ds_CurrentLevel(int32_t app) { return security::ds_CurrentLevel(app); }
GARDIX_EXPORT const char* ds_CurrentName(int32_t app) { return keep<2>(security::ds_CurrentName(app)); }
GARDIX_EXPORT int32_t ds_CurrentOperatorNumber(int32_t app) { return security::ds_CurrentOperatorNumber(app); }
GARDIX_EXPORT int32_t ds_CurrentLastPasswordChange(int32_t app)
{
    return security::ds_CurrentLastPasswordChange(app);
}
GARDIX_EXPORT const char* ds_CurrentUserGroup(int32_t app) { return keep<3>(security::ds_CurrentUserGroup(app)); }
GARDIX_EXPORT int32_t ds_CurrentWorkGroup(int32_t app) { return security::ds_CurrentWorkGroup(app); }
GARDIX_EXPORT int32_t ds_CurrentWorkGroupEx(int32_t app) { return security::ds_CurrentWorkGroupEx(app); }
GARDIX_EXPORT int32_t ds_GetWorkGroup(int32_t app, int32_t op) { return security::ds_GetWorkGroup(app, op); }
GARDIX_EXPORT int32_t ds_GetWorkGroupEx(int32_t app, int32_t op) { return security::ds_GetWorkGroupEx(app, op); }

GARDIX_EXPORT void ds_Users(ds_UserList* list)
{
    std::vector<security::UserRow> rows;
    security::ds_Users(rows);
    append(list, rows, DS_USERS_ROW, [](unsigned char* at, const security::UserRow& r) {
        putText(at, r.firstName, 20);
        putText(at + 20, r.surname, 20);
        putText(at + 40, r.login, 12);
        putLong(at + 52, r.userGroup);
    });
}

GARDIX_EXPORT void ds_UsersEx(int32_t app, ds_UserList* list)
{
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
}

GARDIX_EXPORT int32_t ds_InsertUser(const char* firstName, const char* surname, const char* login, int32_t app,
                                    int32_t defaultAccessFlag, int32_t workGroup, int32_t level)
{
    return security::ds_InsertUser(text(firstName), text(surname), text(login), app, defaultAccessFlag, workGroup,
                                   level);
}

GARDIX_EXPORT int32_t ds_InsertUserEx(const char* firstName, const char* surname, const char* login, int32_t app,
                                      int32_t defaultAccessFlag, int32_t workGroup, int32_t level, int32_t userGroup)
{
    return security::ds_InsertUserEx(text(firstName), text(surname), text(login), app, defaultAccessFlag, workGroup,
                                     level, userGroup);
}

GARDIX_EXPORT int32_t ds_ChangeUser(const char* firstName, const char* surname, const char* login, int32_t app,
                                    int32_t workGroup, int32_t level, int32_t userGroup)
{
    return security::ds_ChangeUser(text(firstName), text(surname), text(login), app, workGroup, level, userGroup);
}

GARDIX_EXPORT int32_t ds_DeleteUser(const char* login, int32_t app) { return security::ds_DeleteUser(text(login), app); }

GARDIX_EXPORT void ds_InsertFirstUser(const char* area, const char* firstName, const char* surname,
                                      const char* login, int32_t operatorNumber)
{
    (void)security::ds_InsertFirstUser(text(area), text(firstName), text(surname), text(login), operatorNumber);
}

GARDIX_EXPORT int32_t ds_CountUsers(const char* area) { return security::ds_CountUsers(text(area)); }
GARDIX_EXPORT int32_t ds_NumUsers(const char* area) { return security::ds_NumUsers(text(area)); }

GARDIX_EXPORT void ds_SetSuperUser(const char* login)
{
    // The mark is the Supervisor's to give: the first Supervisor session of
    // the program gives it.
    for (const long app : security::sessionAreas())
        if (security::isSupervisorSession(app)) {
            (void)security::ds_SetSuperUser(text(login), app);
            return;
        }
}

GARDIX_EXPORT const char* ds_Crypt(const char* value) { return keep<4>(security::ds_Crypt(text(value))); }

GARDIX_EXPORT int32_t ds_login(const char* area) { return security::ds_LoginText(text(area), "", "", 0); }
GARDIX_EXPORT int32_t ds_LoginOpt(const char* area, int32_t options)
{
    return security::ds_LoginText(text(area), "", "", options);
}
GARDIX_EXPORT int32_t ds_Logout(int32_t app) { return security::ds_Logout(app); }
GARDIX_EXPORT const char* ds_Run(int32_t app) { return keep<5>(security::ds_Run(app)); }

GARDIX_EXPORT void ds_LockScreen(int32_t app) { security::ds_LockScreen(app); }
GARDIX_EXPORT int32_t ds_ChangeLoginEx(const char* login, const char* password, int32_t app, uint8_t blankLogin,
                                       uint8_t blankPassword, int32_t giveUp, uint8_t ignoreGiveUp)
{
    return security::ds_ChangeLoginEx(text(login), text(password), app, blankLogin, blankPassword, giveUp,
                                      ignoreGiveUp);
}
GARDIX_EXPORT void ds_ChangeLogin(int32_t app) { security::ds_ChangeLogin(app); }

GARDIX_EXPORT void ds_Security(int32_t app, int32_t switchValue) { security::ds_Security(app, switchValue); }
