// The message hook's table: rows per window and message, action bits.
#include "platform/windows/message_hook.h"

#include "platform/windows/headless_driver.h"
#include "platform/windows/window_input.h"

#include <functional>

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Hook : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    Window* w = nullptr;
    std::vector<std::pair<int, int>> events;

    Window& open()
    {
        runtime.START([this] {
            Window win(WINDOW("Hooked").at(0, 0, 100, 50).controls({ENTRY("@s8").at(4, 4, 40, 10).name("?E"),
                                                                   REGION().at(50, 4, 40, 20).imm().name("?R")}));
            win.OPEN();
            w = &win;
            while (win.ACCEPT())
                if (win.EVENT() != Event::OpenWindow) events.emplace_back(win.EVENT(), win.FIELD());
            w = nullptr;
        });
        user.run();
        return *w;
    }
};

TEST_F(Hook, ActionBits)
{
    Window& win = open();
    EXPECT_TRUE(hookMessage(win, Msg::Timer, 0)) << "not hooked: the back end's";

    HookWindow(win, Msg::Timer, false, Msg::Timer, true, false, 8 | 1);   // the mapped event, answered
    EXPECT_FALSE(hookMessage(win, Msg::Timer, 0));
    EXPECT_EQ(HookLastWindow(), win.handle());
    // A second hook on the same window adds a row; pass-and-post is action 6.
    HookWindow(win, Msg::Help, false, Msg::Help, true, true, 0);
    EXPECT_TRUE(hookMessage(win, Msg::Help, 1)) << "posted and passed on";
    EXPECT_EQ(HookLastParam(), 1) << "the control, taken on arrival";
    // Action 0: answered, nothing posted. The session's end counts as a close.
    HookWindow(win, Msg::Close, false, Msg::Close, true, false, 0);
    EXPECT_FALSE(hookMessage(win, Msg::EndSession, 0, 1));
    EXPECT_TRUE(hookMessage(win, Msg::EndSession, 0, 0)) << "a session that goes on is not a close";
    // Unmapped messages post nothing under bit 8.
    HookWindow(win, 0x300, false, 0x300, true, false, 8);
    EXPECT_FALSE(hookMessage(win, 0x300, 0));
    user.run();
    const std::vector<std::pair<int, int>> want{{Event::Timer, 0}, {HelpEvent, 1}};
    EXPECT_EQ(events, want);
    HookWindow(win, 0, true, 0, true, true, 0);
    user.window("Hooked").close();
}

TEST_F(Hook, RangesRestoreAndHelpOnly)
{
    Window& win = open();
    HookWindow(win, 0, true, 0, true, true, 0);                    // never hooked: nothing changes
    HookWindow(win, Msg::LeftDown, false, Msg::RightUp, false, false, 1);   // not hooked yet: the first only
    EXPECT_FALSE(hookMessage(win, Msg::LeftDown, 0));
    EXPECT_TRUE(hookMessage(win, Msg::LeftUp, 0));
    HookWindow(win, Msg::LeftDown, false, Msg::RightUp, false, false, 1);   // hooked: the whole range
    EXPECT_FALSE(hookMessage(win, Msg::LeftUp, 0));
    EXPECT_FALSE(hookMessage(win, Msg::RightUp, 0));
    HookWindow(win, 0, true, 0, true, false, 0);                   // restore needs all three flags
    EXPECT_FALSE(hookMessage(win, Msg::LeftUp, 0));
    HookWindow(win, 0, true, 0, true, true, 0);
    EXPECT_TRUE(hookMessage(win, Msg::LeftUp, 0)) << "restored: every row gone";

    HookWindow(win, Msg::MouseMove, false, 0, true, false, 1);
    HookWindow(win, Msg::Help, false, 0, true, false, 5);
    HookHelpOnly();
    EXPECT_TRUE(hookMessage(win, Msg::MouseMove, 0)) << "help only: other messages pass on untouched";
    EXPECT_FALSE(hookMessage(win, Msg::Help, 1));
    HookWindow(win, 0, true, 0, true, true, 0);
    user.run();
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{HelpEvent, 1}}));
    user.window("Hooked").close();
}

// Timer ticks and the mouse reach the hook through the window's input, as
// both back ends and the driver report them: a hooked message posts its
// event (with no control) and is answered, or passed on to the window's own
// handling; a control that hears no mouse is seen by the hook alone.
TEST_F(Hook, TimerAndMouseInputGoThroughTheHook)
{
    Window& win = open();
    const int region = 2;
    using Input = std::function<void(DriverWindow&)>;
    const Input tick = [&](DriverWindow&) { WindowInput(win).raise(Event::Timer); };
    const Input leftDown = [](DriverWindow& d) { d.mouse("?R", Event::MouseDown, 55, 6); };
    const Input rightDown = [](DriverWindow& d) { d.mouse("?R", Event::MouseDown, 55, 6, Key::MouseRight); };
    const Input middleUp = [](DriverWindow& d) { d.mouse("?R", Event::MouseUp, 55, 6, Key::MouseCenter); };
    const Input move = [](DriverWindow& d) { d.mouse("?R", Event::MouseMove, 60, 8); };
    const Input overEntry = [](DriverWindow& d) { d.pointAt("?E", 10, 6); };
    using Events = std::vector<std::pair<int, int>>;
    struct Case { const char* what; Input input; long message, action; Events want; };
    const Case cases[] = {
        {"tick, posted and answered", tick, Msg::Timer, 8 | 1, {{Event::Timer, 0}}},
        {"tick, posted and passed on", tick, Msg::Timer, 8 | 2, {{Event::Timer, 0}, {Event::Timer, 0}}},
        {"tick answered", tick, Msg::Timer, 1, {}},
        {"tick, another message hooked", tick, Msg::Close, 1, {{Event::Timer, 0}}},
        {"left down as Accepted, passed on", leftDown, Msg::LeftDown, 8 | 2, {{Event::Accepted, 0}, {Event::MouseDown, region}}},
        {"right down answered", rightDown, Msg::RightDown, 1, {}},
        {"right down, the left hooked", rightDown, Msg::LeftDown, 1, {{Event::MouseDown, region}}},
        {"middle up as MouseUp", middleUp, Msg::MiddleUp, 8 | 1, {{Event::MouseUp, 0}}},
        {"move, posted and passed on", move, Msg::MouseMove, 8 | 2, {{Event::MouseMove, 0}, {Event::MouseMove, region}}},
        {"over an entry: the hook alone", overEntry, Msg::MouseMove, 8 | 2, {{Event::MouseMove, 0}}},
        {"over an entry, not hooked", overEntry, Msg::LeftUp, 8 | 1, {}},
    };
    DriverWindow hooked = user.window("Hooked");
    for (const Case& c : cases) {
        events.clear();
        HookWindow(win, c.message, false, c.message, true, false, c.action);
        c.input(hooked);
        user.run();
        EXPECT_EQ(events, c.want) << c.what;
        HookWindow(win, 0, true, 0, true, true, 0);
    }
    EXPECT_EQ(win.MOUSEX(), 10) << "the window knows where the mouse went, also over the entry";
    hooked.close();
}

}  // namespace
