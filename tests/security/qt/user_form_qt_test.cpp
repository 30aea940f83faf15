// The user form on the Qt back end offscreen, saved as a PNG screenshot in
// the build directory.
#include "security/security_files.h"
#include "security/security_open.h"
#include "security/sessions.h"
#include "security/user_windows.h"
#include "security/users.h"

#include "platform/files/keyed_file.h"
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

TEST(UserFormQt, ShownAndSavedAsAScreenshot)
{
    testsupport::qtApplication();
    testsupport::ScratchDir scratch("tarvel-security-qt");
    std::filesystem::create_directories(scratch.path() + "/windir");
    testsupport::WindowsDirectory windir(scratch.path() + "/windir");
    resetSecurityState();
    ds_SetPath(scratch.path(), "", "", 0, 1, 1);
    ds_CreSec();
    const long app = ds_AppNumberFromName("TARVEL | Main");
    ASSERT_EQ(ds_InsertFirstUser("TARVEL | Main", "Bea", "Boss", "boss", 0), 0);
    std::vector<UserRowEx> rows;
    ds_UsersEx(app, rows);
    ASSERT_TRUE(completeLogin(app, rows.front().number, 0));
    ASSERT_EQ(ds_InsertUserEx("Clara", "Clerk", "clerk", app, 1, 4, Level::Operator, 0), 0);

    qt::QtDisplay display;
    Runtime runtime{display};
    int response = 0;
    runtime.START([&] {
        SecurityUse use(ds_Operators());
        OperatorRecord::View o(ds_Operators().record(), ds_Operators().buffer().memos);
        o.LOGIN() = "clerk";
        ds_Operators().GET(ds_Operators().KEY("OPE:LOGINKEY"));
        response = ds_operatorform(app, Request::Change);
    });
    auto settle = [&] { testsupport::settle(runtime); };
    settle();
    Window* form = nullptr;
    for (Window* w : runtime.openWindows())
        if (w->data().title.rfind("Update Users - ", 0) == 0) form = w;
    ASSERT_NE(form, nullptr);
    QWidget* widget = display.widgetOf(*form);
    ASSERT_NE(widget, nullptr);
    const QImage shot = widget->grab().toImage();
    const QString path = QStringLiteral(TARVEL_TEST_BINARY_DIR "/security_user_form.png");
    ASSERT_TRUE(shot.save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_GT(shot.width(), 200);

    auto* cancel = qobject_cast<QPushButton*>(display.controlWidget(*form, form->FEQ("?Cancel")));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    settle();
    EXPECT_EQ(response, Response::Cancelled);
    resetSecurityState();
}

}  // namespace
