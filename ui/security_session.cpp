// Login and logout of the program's security area, and the access seams.
#include "ui/security_session.h"

#include "ui/access.h"

#include "security/logged_in.h"
#include "security/login_windows.h"
#include "security/sessions.h"
#include "security/texts.h"
#include "security/users.h"

namespace ui {

namespace {

long& current()
{
    static long app = 0;
    return app;
}

// Until a login completes nothing may be used.
void refuseEverything()
{
    setAccessCheck([](const std::string&, long) { return 0L; });
    setAccessEditor(nullptr);
}

}  // namespace

long loginMain(const std::string& area)
{
    refuseEverything();
    const long app = security::ds_LoginText(area, "", "", MainLoginOptions);
    if (app == 0) return 0;
    current() = app;
    setAccessCheck(security::accessCheckFor(app));
    setAccessMessage([](const std::string& key) { security::ds_GarDixMessage(key); });
    setAccessEditor([app](const std::string& rights, const std::string& key) { security::ds_SetAccess(rights, key, app); });
    return app;
}

void logoutMain(long application)
{
    if (application != 0) security::ds_Logout(application);
    security::withdrawSession();
    current() = 0;
    refuseEverything();
}

long currentApplication() { return current(); }

int securityUserCount()
{
    std::vector<security::UserRow> rows;
    security::ds_Users(rows);
    return int(rows.size());
}

}  // namespace ui
