// The security windows style themselves, and take their help tips from
// the program through the help it hands them: F1 and the right button's
// "What's This?" ask for a control's tip under the window's procedure.
#include "tests/security/security_fixture.h"

#include "security/login_windows.h"
#include "security/texts.h"
#include "ui/help_tips.h"
#include "ui/window_dressing.h"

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

}  // namespace
