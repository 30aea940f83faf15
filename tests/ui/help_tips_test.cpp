// Help tips: which control a request names, through the driver as a user
// asks (F1, Shift+F1 and a click, the right button's popup), and the hook
// table underneath.
#include "ui/help_tips.h"

#include "platform/windows/headless_driver.h"
#include "platform/windows/message_hook.h"
#include "ui/window_dressing.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Tips : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    std::vector<int> bodyEvents;   // what reached the window's own code
    std::string skip;

    Tips() { ui::TipSetMenuText("&What's This?"); }

    void open()
    {
        runtime.START([this] {
            Window w(WINDOW("Tips").at(10, 20, 300, 200).controls({
                TOOLBAR({BUTTON("T").at(2, 2, 20, 18).name("?Tool")}).at(0, 0, 300, 22),
                LIST().at(4, 4, 100, 60).name("?Browse:1"),
                ENTRY("@s8").at(110, 4, 40, 10).name("?Code"),
                SHEET({TAB("One", {BUTTON("Go").at(110, 40, 30, 14).name("?Go")}).name("?Tab1")}).at(108, 30, 100, 60).name("?Sheet"),
            }));
            w.OPEN();
            ui::Dressing dressing{"TipsWindow", ui::WindowType::Other,
                                  {{w.FEQ("?Browse:1"), "LIST", "?Browse:1"}, {w.FEQ("?Code"), "ENTRY", "?Code"},
                                   {w.FEQ("?Tool"), "BUTTON", "?Tool"}},
                                  skip};
            ui::dressWindow(w, dressing);
            while (w.ACCEPT()) {
                if (ui::dressEvent(w, dressing)) continue;
                bodyEvents.push_back(w.EVENT());
            }
            ui::undressWindow(w, dressing);
        });
        user.run();
    }
    DriverWindow tips() { return user.window("Tips"); }
    bool bodySaw(int event) { return std::find(bodyEvents.begin(), bodyEvents.end(), event) != bodyEvents.end(); }
};

TEST_F(Tips, F1OnAListShowsItsTip)
{
    open();
    tips().focus("?Browse:1");
    tips().key(Key::F1);
    const ui::TipRequest r = ui::lastTipRequest();
    EXPECT_EQ(r.control, "?Browse:1");
    EXPECT_EQ(r.type, "LIST");
    EXPECT_EQ(r.procedure, "TipsWindow");
    EXPECT_EQ(r.file, "TARVEL.oxt");
    EXPECT_EQ(r.x, (4 + 10) * 6 * 72 / (4 * 96)) << "points, from the window's corner";
    EXPECT_FALSE(bodySaw(Event::ContextHelp)) << "the hook answered the help request";
    EXPECT_FALSE(bodySaw(platform::HelpEvent));

    // Shift+F1 and a click on another control.
    tips().help("?Code");
    EXPECT_EQ(ui::lastTipRequest().control, "?Code");
    tips().close();
}

TEST_F(Tips, ThePopupAndItsAnswers)
{
    open();
    tips().rightClick("?Code");
    ASSERT_TRUE(user.popupWaiting());
    ASSERT_EQ(user.popup().items.size(), 1u);
    EXPECT_EQ(user.popup().items[0].text, "&What's This?");
    user.choose(1);
    EXPECT_EQ(ui::lastTipRequest().type, "ENTRY");
    EXPECT_FALSE(bodySaw(Event::AlertKey));

    tips().help("?Browse:1");          // something else recorded first
    tips().rightClick("?Code");
    user.choose(0);                    // dismissed: no tip, nothing reaches the window
    EXPECT_EQ(ui::lastTipRequest().control, "?Browse:1");
    EXPECT_FALSE(bodySaw(Event::AlertKey));

    // A toolbar's button has a negative number: its tip shows all the same.
    ASSERT_LT(tips().window().FEQ("?Tool"), 0);
    tips().rightClick("?Tool");
    user.choose(1);
    EXPECT_EQ(ui::lastTipRequest().control, "?Tool");
    EXPECT_LT(ui::lastTipRequest().y, 0) << "measured as a toolbar's control";

    // A control with no row in the window's table is asked for by its own
    // type word and name.
    tips().rightClick("?Go");
    user.choose(1);
    EXPECT_EQ(ui::lastTipRequest().control, "?Go");
    EXPECT_EQ(ui::lastTipRequest().type, "BUTTON");
    tips().close();
}

TEST_F(Tips, SkippedControlsAndTabsKeepTheirRightButton)
{
    skip = "1";   // the list
    open();
    Window& w = tips().window();
    ASSERT_EQ(w.FEQ("?Browse:1"), 1);
    EXPECT_FALSE(w.alerted(w.FEQ("?Browse:1"), Key::MouseRight));
    EXPECT_FALSE(w.alerted(w.FEQ("?Tab1"), Key::MouseRight));
    EXPECT_TRUE(w.alerted(w.FEQ("?Code"), Key::MouseRight));
    EXPECT_TRUE(w.alerted(w.FEQ("?Sheet"), Key::MouseRight));
    tips().rightClick("?Browse:1");
    EXPECT_FALSE(user.popupWaiting());
    tips().close();
}

TEST_F(Tips, AToolbarTipLiesAboveTheClientArea)
{
    open();
    tips().help("?Tool");
    const ui::TipRequest r = ui::lastTipRequest();
    EXPECT_EQ(r.control, "?Tool");
    EXPECT_LT(r.y, 0);
    EXPECT_EQ(r.x, 2 * 6 * 72 / (4 * 96)) << "no window offset";
    tips().close();
}

TEST_F(Tips, AfterTheWindowClosesItsRowsAreGone)
{
    open();
    Window* w = &tips().window();
    const int handle = w->handle();
    tips().close();
    EXPECT_FALSE(user.hasWindow("Tips"));
    // A new window that gets the same handle is not hooked.
    runtime.START([this] {
        Window w2(WINDOW("Plain").at(0, 0, 100, 50).controls({ENTRY("@s8").at(4, 4, 40, 10).name("?E")}));
        w2.OPEN();
        while (w2.ACCEPT()) bodyEvents.push_back(w2.EVENT());
    });
    user.run();
    (void)handle;
    user.window("Plain").key(Key::F1);
    EXPECT_TRUE(bodySaw(Event::ContextHelp));
    user.window("Plain").close();
}

}  // namespace
