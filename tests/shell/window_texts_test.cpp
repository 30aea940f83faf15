// The titles and button texts of the windows as their users read them, one
// table for every window checked: each row opens its window the way the
// user does (a menu item of Main, or the procedure another program calls)
// and reads the texts declared on it.
#include "tests/support/main_program.h"

#include "security/about_window.h"
#include "security/login_windows.h"

#include <functional>
#include <utility>
#include <vector>

using namespace platform;

namespace {

struct WindowTexts : testsupport::MainProgram {
    WindowTexts() : MainProgram("tarvel-window-texts") {}
    void SetUp() override
    {
        MainProgram::SetUp();
        startLoggedIn();
    }
};

struct Case {
    const char* menuItem;                 // Main's item that opens it, or
    std::function<void()> procedure;      // the procedure another program calls
    const char* title;
    std::vector<std::pair<const char*, const char*>> texts;   // control name, text
    const char* closeWith;                // the button that closes it; none: the close box
};

TEST_F(WindowTexts, TitlesAndButtonTextsAreThoseTheWindowsDeclare)
{
    const std::vector<Case> cases{
        {"?OpenAssetRegister", {}, "Open an Asset Register", {{"?Select", "&Open"}, {"?Close", "&Close"}}, "?Close"},
        {"?DeleteAssetRegister", {}, "Delete an Asset Register", {{"?Select", "&Delete"}, {"?Close", "Cl&ose"}},
         "?Close"},
        {"?CreateAssetRegister", {}, "Create an Asset Register", {{"?OK", "&Ok"}, {"?Cancel", "&Cancel"}}, "?Cancel"},
        {"?AboutTarvel", {}, "", {{"?Ok", "Ok"}}, "?Ok"},
        {"?DebugInfo", {}, "Tarvel Debug Info", {{"?OK", "OK"}, {"?Print", "Print"}}, "?OK"},
        {nullptr, security::ds_AboutWindow, "About Gardix", {{"?Ok", "OK"}}, "?Ok"},
        {nullptr, [] { security::ds_ChangeLogin(1); }, "Change User Login", {{"?Ok", "OK"}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        if (c.menuItem) frame().menu(c.menuItem);
        else runtime.START(c.procedure);
        user.run();
        ASSERT_TRUE(user.hasWindow(c.title)) << ::testing::PrintToString(user.titles());
        auto w = user.window(c.title);
        for (const auto& [name, text] : c.texts) EXPECT_EQ(w.read(name), text) << name;
        if (c.closeWith) w.press(c.closeWith);
        else w.close();
        user.run();
        EXPECT_FALSE(user.hasWindow(c.title));
    }
}

}  // namespace
