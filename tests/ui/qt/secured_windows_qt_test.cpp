// A secured window's rights in the Qt program, offscreen: the Year End
// wizard reached from Main's menu opens the real access editor on Ctrl+F8,
// and what a Supervisor withdraws there counts as soon as the keyboard is
// back in the wizard.
#include "tests/support/main_qt.h"
#include "tests/support/qt_user.h"

#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/values/dates.h"
#include "platform/windows/window_input.h"
#include "security/login_windows.h"
#include "security/security_files.h"
#include "security/sessions.h"
#include "security/users.h"
#include "ui/access.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace platform;

namespace {

struct SecuredWindowsQt : testsupport::MainOnQt {
    SecuredWindowsQt() : MainOnQt("tarvel-secured-qt") {}
    void TearDown() override
    {
        ui::setAccessEditor(nullptr);
        ui::setAccessCheck(nullptr);
        MainOnQt::TearDown();
    }
};

// The wizard answers for a clerk (the check reads his stored rights) while
// the Supervisor's session opens the editor, as on a station where the
// Supervisor sets a clerk's rights from the window itself.
TEST_F(SecuredWindowsQt, CtrlF8InTheYearEndWizardOpensTheEditorAndAWithdrawnOkDisablesFinish)
{
    ASSERT_NO_FATAL_FAILURE(start([] {
        data::FileUse control(model::Control()), assets(model::AssetMaster());
        model::Control().CLEAR();
        model::CNT().YEAR_END() = DATE(6, 30, 2000);   // long past: the wizard goes straight to its last page
        model::Control().ADD();
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "VAN01";
        model::AssetMaster().ADD();
    }));
    registerShown();
    model::GLO_LastBackupDate = TODAY();
    model::Cur_Date = TODAY();

    std::filesystem::create_directories(home.file("sec"));
    security::resetSecurityState();
    security::ds_SetPath(home.file("sec"), "", "", 0, 1, 1);
    security::ds_CreSec();
    const long app = security::ds_AppNumberFromName("TARVEL | Main");
    ASSERT_EQ(security::ds_InsertFirstUser("TARVEL | Main", "Bea", "Boss", "boss", 0), 0);
    std::vector<security::UserRowEx> rows;
    security::ds_UsersEx(app, rows);
    const long boss = rows.front().number;
    ASSERT_TRUE(security::completeLogin(app, boss, 0));
    ASSERT_EQ(security::ds_InsertUserEx("Clara", "Clerk", "clerk", app, 1, 0, security::Level::Operator, 0), 0);
    rows.clear();
    security::ds_UsersEx(app, rows);
    long clerk = 0;
    for (const auto& r : rows)
        if (r.number != boss) clerk = r.number;
    ASSERT_NE(clerk, 0);
    ASSERT_TRUE(security::ds_SetAccessEx("YearEWizard", app, clerk, 3));   // Access and Ok
    ui::setAccessCheck([app, clerk](const std::string& key, long) { return security::ds_GetAccessEx(key, app, clerk); });
    ui::setAccessEditor([app](const std::string& names, const std::string& key) { security::ds_SetAccess(names, key, app); });

    WindowInput(*frame).press(frame->FEQ("?YearEnd"));
    settle(40);
    Window* wizard = only("Year end process ...");
    ASSERT_NE(wizard, nullptr);
    WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
    settle(40);
    QWidget* finish = display.controlWidget(*wizard, wizard->FEQ("?Ok"));
    ASSERT_NE(finish, nullptr);
    ASSERT_TRUE(finish->isEnabled());

    // Ctrl+F8 where the keyboard is: the editor, its one row the clerk's.
    testsupport::shortcutKey(Qt::Key_F8, Qt::ControlModifier);
    ASSERT_TRUE(settleUntil([&] { return only("Set User Access") != nullptr; }));
    Window* editor = only("Set User Access");
    editor->setProp(editor->FEQ("?List"), Prop::Column, 3);   // his "Ok"
    testsupport::key(Qt::Key_Space, " ");
    settle(40);
    EXPECT_EQ(security::ds_GetAccessEx("YearEWizard", app, clerk), 1) << "stored at once";
    testsupport::click(display.controlWidget(*editor, editor->FEQ("?Ok")));
    ASSERT_TRUE(settleUntil([&] { return only("Set User Access") == nullptr; }));
    settle(40);
    EXPECT_FALSE(finish->isEnabled()) << "asked again as the wizard got the keyboard back";

    WindowInput(*wizard).press(wizard->FEQ("?Cancel"));
    settle(40);
    EXPECT_EQ(only("Year end process ..."), nullptr);
}

}  // namespace
