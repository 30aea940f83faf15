// The titles and button texts of the windows as their users read them, one
// table for every window checked: each row opens its window the way the
// user does (a menu item of Main, or the procedure another program calls)
// and reads the texts declared on it.
#include "tests/support/main_program.h"

#include "security/about_window.h"
#include "security/login_windows.h"

#include <algorithm>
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

TEST_F(WindowTexts, TheRegistersWindowsToo)
{
    // A register of its own, created and opened from the File menu.
    frame().menu("?CreateAssetRegister");
    user.window("Create an Asset Register").type("?COM:COMPANY", "TEXTS");
    user.window("Create an Asset Register").press("?OK");
    ASSERT_TRUE(user.hasWindow("Set Default Date")) << ::testing::PrintToString(user.titles());
    EXPECT_EQ(user.window("Set Default Date").read("?Button2"), "&Ok");
    user.window("Set Default Date").press("?Button2");
    ASSERT_TRUE(user.hasWindow("Company Settings Will Be Added")) << ::testing::PrintToString(user.titles());
    auto settings = user.window("Company Settings Will Be Added");
    settings.type("?CNT:COY_NAME", "Texts Ltd");
    settings.pickTab("?CurrentTab", 2);
    settings.type("?CNT:TAX_RATE", "28");
    settings.press("?OK");
    for (int i = 0; i < 8; ++i) user.fireTimers();
    frame().menu("?OpenAssetRegister");
    auto pick = user.window("Open an Asset Register");
    const auto rows = pick.rows("?Browse:1");
    const auto at = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.rfind("TEXTS", 0) == 0; });
    ASSERT_NE(at, rows.end());
    pick.pickRow("?Browse:1", static_cast<int>(at - rows.begin()) + 1);
    pick.press("?Select");
    if (user.hasWindow("Security")) user.window("Security").press("?OkButton");
    user.run();
    ASSERT_EQ(model::GLO_RegisterOpen, "Y");
    frame().activate();   // Main takes the open register as it gains the focus
    user.run();

    const std::vector<std::pair<const char*, const char*>> browse{
        {"?Insert", "&Add"}, {"?Change", "&Change"}, {"?Delete", "&Remove"}, {"?Close", "Cl&ose"}};
    const std::vector<std::pair<const char*, const char*>> okCancel{{"?OkButton", "&Ok"}, {"?CancelButton", "&Cancel"}};
    const std::vector<Case> cases{
        {"?BrowseGroups", {}, "Browse Groups", browse, "?Close"},
        {"?BrowseCostCentres", {}, "Browse Cost Centres", browse, "?Close"},
        {"?BrowseDepartments", {}, "Browse Departments", browse, "?Close"},
        {"?ReportDepreciation", {}, "Depreciation Reports", okCancel, "?CancelButton"},
        {"?ReportMovements", {}, "Movements Reports ...", okCancel, "?CancelButton"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        frame().menu(c.menuItem);
        user.run();
        ASSERT_TRUE(user.hasWindow(c.title)) << ::testing::PrintToString(user.titles());
        auto w = user.window(c.title);
        for (const auto& [name, text] : c.texts) EXPECT_EQ(w.read(name), text) << name;
        w.press(c.closeWith);
        user.run();
        EXPECT_FALSE(user.hasWindow(c.title));
    }
}

}  // namespace
