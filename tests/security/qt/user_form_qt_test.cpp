// The user form on the Qt back end offscreen, saved as a PNG screenshot in
// the build directory; a list it will not let the user use is drawn greyed;
// a click on its logo opens the About window.
#include "security/security_files.h"
#include "security/security_open.h"
#include "security/sessions.h"
#include "security/user_windows.h"
#include "security/users.h"

#include "platform/files/keyed_file.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

using namespace platform;
using namespace security;

// A site with its Supervisor logged in and one more user, of `level`;
// the form opened to change that user.
struct UserFormQt : ::testing::Test {
    testsupport::ScratchDir scratch{"tarvel-security-qt"};
    std::unique_ptr<testsupport::WindowsDirectory> windir;
    std::unique_ptr<qt::QtDisplay> display;
    std::unique_ptr<Runtime> runtime;
    long app = 0;
    int response = 0;

    void SetUp() override { testsupport::qtApplication(); }
    void TearDown() override
    {
        runtime.reset();
        display.reset();
        resetSecurityState();
    }
    void settle() { testsupport::settle(*runtime); }
    Window* windowTitled(const std::string& title) const
    {
        for (Window* w : runtime->openWindows())
            if (w->data().title == title) return w;
        return nullptr;
    }
    Window* openFormFor(long level)
    {
        std::filesystem::create_directories(scratch.path() + "/windir");
        windir = std::make_unique<testsupport::WindowsDirectory>(scratch.path() + "/windir");
        resetSecurityState();
        ds_SetPath(scratch.path(), "", "", 0, 1, 1);
        ds_CreSec();
        app = ds_AppNumberFromName("TARVEL | Main");
        EXPECT_EQ(ds_InsertFirstUser("TARVEL | Main", "Bea", "Boss", "boss", 0), 0);
        std::vector<UserRowEx> rows;
        ds_UsersEx(app, rows);
        EXPECT_TRUE(completeLogin(app, rows.front().number, 0));
        EXPECT_EQ(ds_InsertUserEx("Clara", "Clerk", "clerk", app, 1, 4, level, 0), 0);
        display = std::make_unique<qt::QtDisplay>();
        runtime = std::make_unique<Runtime>(*display);
        runtime->START([this] {
            SecurityUse use(ds_Operators());
            OperatorRecord::View o(ds_Operators().record(), ds_Operators().buffer().memos);
            o.LOGIN() = "clerk";
            ds_Operators().GET(ds_Operators().KEY("OPE:LOGINKEY"));
            response = ds_operatorform(app, Request::Change);
        });
        settle();
        for (Window* w : runtime->openWindows())
            if (w->data().title.rfind("Update Users - ", 0) == 0) return w;
        return nullptr;
    }
    // The darkest grey of the widget's inside, left of a drop list's arrow:
    // near black where it shows its text as usable, light where greyed.
    static int darkestText(QWidget* w)
    {
        const QImage shot = w->grab().toImage();
        int darkest = 255;
        for (int y = 3; y < shot.height() - 3; ++y)
            for (int x = 3; x < shot.width() * 3 / 5; ++x) darkest = std::min(darkest, qGray(shot.pixel(x, y)));
        return darkest;
    }
};

TEST_F(UserFormQt, ShownAndSavedAsAScreenshot)
{
    Window* form = openFormFor(Level::Operator);
    ASSERT_NE(form, nullptr);
    QWidget* widget = display->widgetOf(*form);
    ASSERT_NE(widget, nullptr);
    const QImage shot = widget->grab().toImage();
    const QString path = QStringLiteral(TARVEL_TEST_BINARY_DIR "/security_user_form.png");
    ASSERT_TRUE(shot.save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_GT(shot.width(), 200);

    auto* cancel = qobject_cast<QPushButton*>(display->controlWidget(*form, form->FEQ("?Cancel")));
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    settle();
    EXPECT_EQ(response, Response::Cancelled);
}

// An Inquirer's form: Default Access cannot be used until the level is
// Operator, and is drawn greyed so, beside the usable User Group; chosen
// Operator, it is drawn as usable.
TEST_F(UserFormQt, AListThatCannotBeUsedIsDrawnGreyed)
{
    Window* form = openFormFor(Level::Inquirer);
    ASSERT_NE(form, nullptr);
    QWidget* access = display->controlWidget(*form, form->FEQ("?InitialAccess"));
    QWidget* group = display->controlWidget(*form, form->FEQ("?UserGroup"));
    ASSERT_NE(access, nullptr);
    ASSERT_NE(group, nullptr);
    EXPECT_FALSE(access->isEnabled());
    EXPECT_TRUE(group->isEnabled());
    EXPECT_LT(darkestText(group), 100) << "usable";
    EXPECT_GT(darkestText(access), 120) << "greyed";
    WindowInput(*form).radio(form->FEQ("?Operator"));
    settle();
    EXPECT_TRUE(access->isEnabled());
    EXPECT_LT(darkestText(access), 100) << "usable once Operator";
    WindowInput(*form).press(form->FEQ("?Cancel"));
    settle();
    EXPECT_EQ(response, Response::Cancelled);
}

// The mouse pressed over the logo, where the screen shows it: the hot spot
// over it opens the About window, which closes again with OK.
TEST_F(UserFormQt, AClickOnTheLogoOpensAbout)
{
    Window* form = openFormFor(Level::Operator);
    ASSERT_NE(form, nullptr);
    QWidget* logo = display->controlWidget(*form, form->FEQ("?Logo"));
    ASSERT_NE(logo, nullptr);
    ASSERT_TRUE(logo->isVisible());
    testsupport::click(logo);
    settle();
    Window* about = windowTitled("About Gardix");
    ASSERT_NE(about, nullptr);
    auto* ok = qobject_cast<QPushButton*>(display->controlWidget(*about, about->FEQ("?Ok")));
    ASSERT_NE(ok, nullptr);
    testsupport::click(ok);
    settle();
    EXPECT_EQ(windowTitled("About Gardix"), nullptr);
    EXPECT_EQ(response, 0) << "the form is still open";
    WindowInput(*form).press(form->FEQ("?Cancel"));
    settle();
    EXPECT_EQ(response, Response::Cancelled);
}

}  // namespace
