// The security windows style themselves, and take their help tips from
// the program through the help it hands them: F1 and the right button's
// "What's This?" ask for a control's tip under the window's procedure, and
// a tab answers by what its window is.
#include "tests/security/security_fixture.h"

#include "security/logged_in.h"
#include "security/login_windows.h"
#include "security/texts.h"
#include "security/user_windows.h"
#include "ui/help_tips.h"
#include "ui/tip_file.h"
#include "ui/window_dressing.h"

#include "platform/files/keyed_file.h"
#include "platform/windows/keycodes.h"

namespace {

using namespace security_test;

struct SecurityTips : SecurityFixture {
    void SetUp() override
    {
        SecurityFixture::SetUp();
        ui::TipSetMenuText("&What's This?");
        security::setWindowHelp({&ui::tipWindow, &ui::tipEvent});
    }
    void TearDown() override
    {
        security::setWindowHelp({});
        SecurityFixture::TearDown();
    }
};

TEST_F(SecurityTips, F1AndWhatsThisInTheSecurityWindows)
{
    struct Case {
        const char* title;
        std::function<void(long app)> open;
        const char* procedure;
        const char* entry;
        const char* button;
    };
    const Case cases[] = {
        {"Change User Password", [](long app) { security::ds_changepassword(app); }, "ds_changepassword",
         "?OldPassword", "?Cancel"},
        {"User Login", [](long app) { security::ds_LoginText(Area, "", "", 0); (void)app; }, "ds_LoginText", "?Login",
         "?Cancel"},
    };
    addFirstSupervisor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        runtime.START([&] { c.open(app); });
        user.run();
        ASSERT_TRUE(user.hasWindow(c.title));
        auto w = user.window(c.title);

        w.focus(c.entry);
        w.key(Key::F1);
        ui::TipRequest r = ui::lastTipRequest();
        EXPECT_EQ(r.procedure, c.procedure);
        EXPECT_EQ(r.control, c.entry);
        EXPECT_EQ(r.type, "ENTRY");
        EXPECT_EQ(r.file, "TARVEL.oxt");

        w.rightClick(c.button);
        ASSERT_TRUE(user.popupWaiting());
        user.choose(1);
        r = ui::lastTipRequest();
        EXPECT_EQ(r.control, c.button);
        EXPECT_EQ(r.type, "BUTTON");
        EXPECT_FALSE(user.messageWaiting()) << "the help request reached no other handling";

        w.press(c.button);
        user.run();
        while (user.messageWaiting()) user.answer(user.message().buttonValues().front());
        EXPECT_FALSE(user.hasWindow(c.title));
    }
}

// What's This? on the tabs of a security window answers by what the window
// is, as on the program's own windows: the user browse's tabs are its
// orders, so they and their row answer as every browse's do; the tab of
// the window of logged-in users is a page of its fields. The words are
// those a new tip file holds.
TEST_F(SecurityTips, ABrowsesTabsAnswerAsItsOrdersAnotherWindowsAsItsPages)
{
    struct Case {
        const char* what;
        std::string window;
        std::function<void()> open;
        const char* asked;
        int tab;   // the page shown first
        std::string procedure, control, type;
        const char* says;   // a part of the tip's text
    };
    addFirstSupervisor();
    const std::string area = security::ds_AppNameFromNumber(app);
    const auto browse = [this] { security::ds_operatorbrowse(app); };
    const auto monitor = [] { security::ds_CurrentlyLoggedIn(0, 0); };
    const Case cases[] = {
        {"the user browse's first order", "Browse Users - " + area, browse, "?Tab1", 1, "ds_operatorbrowse",
         ui::BrowseOrderTipName, "TAB", "list the records in that"},
        {"its second order", "Browse Users - " + area, browse, "?Tab2", 2, "ds_operatorbrowse", ui::BrowseOrderTipName,
         "TAB", "list the records in that"},
        {"its row of orders", "Browse Users - " + area, browse, "?Sheet1", 1, "ds_operatorbrowse", ui::BrowseTabsTipName,
         "SHEET", "each tab shows the list"},
        {"the logged-in users' page", "System Monitor Window", monitor, "?Tab1", 1, "ds_CurrentlyLoggedIn", "?Tab1", "TAB",
         "show its page of fields"},
    };
    std::vector<ui::TipRequest> shown;
    ui::setTipWindow([&](const ui::TipRequest& r) { shown.push_back(r); });
    std::vector<std::pair<ui::TipKeys, std::string>> asked;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.START(c.open);
        user.run();
        ASSERT_TRUE(user.hasWindow(c.window)) << ::testing::PrintToString(user.titles());
        if (c.tab > 1) user.window(c.window).pickTab("?Sheet1", c.tab);
        shown.clear();
        user.window(c.window).help(c.asked);
        ASSERT_EQ(shown.size(), 1u) << "one tip";
        EXPECT_EQ(shown[0].procedure, c.procedure);
        EXPECT_EQ(shown[0].control, c.control);
        EXPECT_EQ(shown[0].type, c.type);
        asked.push_back({{shown[0].procedure, shown[0].control, shown[0].type}, c.says});
        user.window(c.window).close();
        user.run();
        ASSERT_FALSE(user.hasWindow(c.window));
    }
    ui::setTipWindow(nullptr);
    onThread([&] {
        KeyedFile tips(ui::tipDeclaration(), scratch.path() + "/TARVEL.oxt");
        ui::TipFileUse use(tips);
        ASSERT_TRUE(use.open());
        for (const auto& [keys, says] : asked)
            EXPECT_NE(ui::findTip(tips, keys).text.find(says), std::string::npos)
                << keys.control << ": " << ui::findTip(tips, keys).text;
    });
}

}  // namespace
