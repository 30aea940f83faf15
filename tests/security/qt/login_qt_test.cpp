// The login window and the access editor on the Qt back end offscreen,
// saved as PNG screenshots in the build directory.
#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/security_files.h"
#include "security/sessions.h"
#include "security/users.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include "tests/support/qt_screens.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>

#include <filesystem>

namespace {

using namespace platform;
using namespace security;

// Each window is opened by its own procedure through runtime.START, saved as a screenshot, then
// closed with one of its buttons so that the procedure returns.
TEST(LoginQt, LoginAndAccessEditorShownAndSavedAsScreenshots)
{
    testsupport::qtApplication();
    testsupport::ScratchDir scratch("tarvel-login-qt");
    std::filesystem::create_directories(scratch.path() + "/windir");
    testsupport::WindowsDirectory windir(scratch.path() + "/windir");
    resetSecurityState();
    ds_SetPath(scratch.path(), "", "", 0, 1, 1);
    ds_CreSec();
    const long app = ds_AppNumberFromName("TARVEL | Main");
    // rows.front() below is the boss only because this first insert leaves exactly one user in the
    // new store.
    ASSERT_EQ(ds_InsertFirstUser("TARVEL | Main", "Bea", "Boss", "boss", 0), 0);
    std::vector<UserRowEx> rows;
    ds_UsersEx(app, rows);
    const long boss = rows.front().number;
    ASSERT_EQ(setPassword(boss, "secret1"), 0);
    ASSERT_TRUE(completeLogin(app, boss, 0));
    ASSERT_EQ(ds_InsertUserEx("Clara", "Clerk", "clerk", app, 1, 0, Level::Operator, 0), 0);

    qt::QtDisplay display;
    Runtime runtime{display};
    auto settle = [&] { testsupport::settle(runtime); };
    // shoot settles first so the window is open, then takes the last open window with exactly that
    // title; a null return makes the caller skip its click.
    auto shoot = [&](const std::string& title, const char* file) -> Window* {
        settle();
        Window* found = nullptr;
        for (Window* w : runtime.openWindows())
            if (w->data().title == title) found = w;
        EXPECT_NE(found, nullptr) << title;
        if (!found) return nullptr;
        QWidget* widget = display.widgetOf(*found);
        EXPECT_NE(widget, nullptr);
        const QImage shot = widget->grab().toImage();
        const QString path = QString(TARVEL_TEST_BINARY_DIR "/") + file;
        EXPECT_TRUE(shot.save(path, "PNG"));
        EXPECT_GT(QFileInfo(path).size(), 0);
        // A width over 100 pixels rules out an empty or collapsed grab being passed off as a
        // screenshot.
        EXPECT_GT(shot.width(), 100);
        return found;
    };
    auto click = [&](Window* w, const char* name) {
        // qobject_cast gives null if the control is not a push button; the ASSERT then ends only
        // this lambda, not the test.
        auto* button = qobject_cast<QPushButton*>(display.controlWidget(*w, w->FEQ(name)));
        ASSERT_NE(button, nullptr);
        button->click();
        settle();
    };

    bool editorClosed = false;
    // editorClosed is set only after ds_SetAccess returns, so its check proves that pressing Ok
    // ended the procedure.
    runtime.START([&] {
        // Five named entries followed by 27 separators, that is, empty entries.
        ds_SetAccess("Access|Select|Insert|Change|Delete" + std::string(27, '|'), "BrowseThings", app);
        editorClosed = true;
    });
    if (Window* editor = shoot("Set User Access", "security_access_editor.png")) click(editor, "?Ok");
    EXPECT_TRUE(editorClosed);

    ds_Logout(app);
    long result = -1;
    // result starts at -1, so a login that never returns fails the check against 0.
    runtime.START([&] { result = ds_LoginText("TARVEL | Main", "", "", 0x10065); });
    if (Window* login = shoot("User Login", "security_login.png")) click(login, "?Cancel");
    EXPECT_EQ(result, 0);
    resetSecurityState();
}

}  // namespace
