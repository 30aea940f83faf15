// The security windows read as they are meant to, in the Qt program
// offscreen with its real fonts: no two texts run into each other, none is
// cut off by its control, no group's frame runs through one. Each window
// is opened by its procedure on a store of its own with a Supervisor logged
// in and a user whose names fill their fields, then left as a user leaves it.
#include "security/logged_in.h"
#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/security_files.h"
#include "security/sessions.h"
#include "security/user_windows.h"
#include "security/users.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include "tests/support/opened_windows.h"
#include "tests/support/qt_screens.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/window_faults.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <set>

namespace {

using namespace platform;
using namespace security;

constexpr const char* Area = "TARVEL | Main";
constexpr const char* Password = "Kowhai2025!x";

// A window, the procedure that opens it and the buttons that leave it, in
// turn on whichever window is then the last one open.
struct Way {
    const char* title;
    std::function<void(long app)> open;
    std::vector<const char*> leave;
};

struct SecurityWindowReadability : ::testing::Test, testsupport::QtScreens {
    testsupport::ScratchDir scratch{"tarvel-security-readability-qt"};
    std::optional<testsupport::WindowsDirectory> windir;
    long app = 0;

    void SetUp() override
    {
        std::filesystem::create_directories(scratch.path() + "/windir");
        windir.emplace(scratch.path() + "/windir");
        resetSecurityState();
        ds_SetPath(scratch.path(), "", "", 0, 1, 1);
        ds_CreSec();
        app = ds_AppNumberFromName(Area);
        // Names and logins as long as people have them.
        ASSERT_EQ(ds_InsertFirstUser(Area, "Katherine", "Worthington", "kworthington", 0), 0);
        std::vector<UserRowEx> rows;
        ds_UsersEx(app, rows);
        ASSERT_FALSE(rows.empty());
        ASSERT_EQ(setPassword(rows.front().number, Password), 0);
        ASSERT_TRUE(completeLogin(app, rows.front().number, 0));
        ASSERT_EQ(ds_InsertUserEx("Maximilian", "Montgomery", "mmontgomery", app, 1, 0, Level::Operator, 0),
                  0);
    }
    void TearDown() override { resetSecurityState(); }

    std::set<Window*> openNow() const { return testsupport::openWindowsNow(runtime); }
    std::vector<Window*> openedSince(const std::set<Window*>& before) const
    {
        return testsupport::windowsOpenedSince(runtime, before);
    }
};

TEST_F(SecurityWindowReadability, SecurityWindowsShowTheirTextsApartAndWhole)
{
    const Way ways[] = {
        {"Change User Password", [](long a) { ds_changepassword(a); }, {"?Cancel"}},
        {"Password Change Required", [](long a) { ds_ForcePasswordChange(a); }, {"?Button1", "?Cancel"}},
        {"Change User Login", [](long a) { ds_ChangeLogin(a); }, {}},
        {"Set User Access", [](long a) { ds_SetAccess("Access|Select|Insert|Change|Delete" + std::string(27, '|'),
                                                      "BrowseThings", a); },
         {"?Ok"}},
        {"System Monitor Window", [](long) { ds_CurrentlyLoggedIn(0, 0); }, {"?Ok"}},
        {"Browse Users", [](long a) { ds_operatorbrowse(a); }, {"?Close"}},
        {"Update Users", [](long a) { ds_operatorform(a, Request::Insert); }, {"?Cancel"}},
        {"Browse User Groups", [](long a) { ds_BrowseUserGroups(a); }, {"?Close"}},
        {"Update Users", [](long a) { ds_usergroupform(a, Request::Insert); }, {"?Cancel"}},
        {"List of Users", [](long a) { ds_PickOperator(a); }, {"?Cancel"}},
        {"User Screen Lock", [](long a) { ds_LockScreen(a); }, {"?Ok"}},
        {"User Login", [](long) { ds_LoginText(Area, "", "", 0x10065); }, {"?Cancel"}},
    };
    std::string found;
    for (const Way& way : ways) {
        if (std::string(way.title) == "User Login") ds_Logout(app);
        const auto before = openNow();
        runtime.START([&way, this] { way.open(app); });
        settle(40);
        auto opened = openedSince(before);
        bool seen = false;
        for (Window* w : opened) {
            if (w->data().title.empty()) continue;   // the screen lock's black cover
            seen = seen || w->data().title.rfind(way.title, 0) == 0;
            found += testsupport::readingFaults(w->data().title, display.widgetOf(*w));
            std::string file = "security_readability_" + w->data().title + ".png";
            std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(c) && c != '.'; }, '_');
            EXPECT_EQ(shoot(*w, file), "");
        }
        if (!seen) found += std::string(way.title) + ": not opened\n";
        // Leaves as a user does, then closes what is left, the last first.
        for (const char* button : way.leave) {
            opened = openedSince(before);
            if (opened.empty()) break;
            Window& w = *opened.back();
            if (std::string(way.title) == "User Screen Lock") WindowInput(w).text(w.FEQ("?Password"), Password);
            if (int feq = w.FEQ(button)) WindowInput(w).press(feq);
            settle(40);
        }
        for (int round = 0; round < 10 && !openedSince(before).empty(); ++round) {
            WindowInput(*openedSince(before).back()).close();
            settle(40);
        }
        EXPECT_TRUE(openedSince(before).empty()) << way.title << " stays open";
    }
    EXPECT_EQ(found, "");
}

// Who's Logged On shows a name as long as a first name and a surname make
// it whole: its column holds 40 characters of a name, in capitals too.
TEST_F(SecurityWindowReadability, TheMonitorShowsAFortyCharacterNameWhole)
{
    struct Name {
        const char *first, *surname, *login;
    } names[] = {
        {"Anna-Maria Theresina", "Montgomery-Whitlock", "annamaria"},
        {"MAXIMILIAN WOLFGANG", "WORTHINGTON-MACMURDO", "maxw"},
    };
    for (const Name& n : names)
        ASSERT_EQ(ds_InsertUserEx(n.first, n.surname, n.login, app, 1, 0, Level::Operator, 0), 0) << n.login;
    std::vector<UserRowEx> rows;
    ds_UsersEx(app, rows);
    for (const Name& n : names) {
        const std::string whole = std::string(n.first) + " " + n.surname;
        SCOPED_TRACE(whole);
        ASSERT_EQ(whole.size(), 40u);
        const auto user = std::find_if(rows.begin(), rows.end(), [&](const UserRowEx& r) { return r.login == n.login; });
        ASSERT_NE(user, rows.end());
        ASSERT_TRUE(completeLogin(app, user->number, 0));
        announceSession(app);
        const auto before = openNow();
        runtime.START([] { ds_CurrentlyLoggedIn(0, 0); });
        settle(40);
        const auto opened = openedSince(before);
        ASSERT_EQ(opened.size(), 1u);
        Window& monitor = *opened.front();
        const auto shown = platform::qt::shownTexts(display.widgetOf(monitor));
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(),
                                [&](const platform::qt::ShownText& t) { return t.text.toStdString() == whole; }))
            << "the name is listed";
        EXPECT_EQ(testsupport::readingFaults(monitor.data().title, display.widgetOf(monitor)), "");
        EXPECT_EQ(shoot(monitor, std::string("security_readability_monitor_") + n.login + ".png"), "");
        WindowInput(monitor).press(monitor.FEQ("?Ok"));
        settle(40);
        EXPECT_TRUE(openedSince(before).empty());
        withdrawSession();
    }
}

}  // namespace
