// Help tips: which control a request names, through the driver as a user
// asks (F1, Shift+F1 and a click, the right button's popup), and the hook
// table underneath.
#include "ui/help_tips.h"

#include "platform/windows/headless_driver.h"
#include "platform/windows/message_hook.h"
#include "ui/window_dressing.h"

#include <gtest/gtest.h>

#include <functional>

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

TEST_F(Tips, AControlAnswersForItselfByItsNameWhateverTheTableIsNumbered)
{
    // Windows write their tables numbered 1, 2, ... in the order of their
    // tips; the window numbers its controls in its own order (here the
    // sheet 1, the tab 2, the prompt 3, the entry 4, OK 5).
    runtime.START([this] {
        Window w(WINDOW("Numbered").at(0, 0, 200, 110).controls({
            SHEET({TAB("General", {PROMPT("&Cost :").at(8, 24, 40, 10), ENTRY("@n-15.2").at(50, 24, 60, 10).name("?Cost")})
                       .name("?Tab1")})
                .at(2, 2, 190, 80)
                .name("?CurrentTab"),
            BUTTON("OK").at(150, 88, 40, 14).name("?OK"),
        }));
        w.OPEN();
        ui::Dressing dressing{"NumberedWindow", ui::WindowType::Form,
                              {{1, "SHEET", "?CurrentTab"}, {2, "TAB", "?Tab1"}, {3, "ENTRY", "?Cost"}, {4, "BUTTON", "?OK"}}};
        ui::dressWindow(w, dressing);
        while (w.ACCEPT())
            if (!ui::dressEvent(w, dressing)) bodyEvents.push_back(w.EVENT());
        ui::undressWindow(w, dressing);
    });
    user.run();
    DriverWindow w = user.window("Numbered");
    ASSERT_EQ(w.feq("?Cost"), 4);
    struct Case {
        const char* how;
        std::function<void()> ask;
        const char *control, *type;
    } cases[] = {
        {"F1 on the entry", [&] { w.focus("?Cost"); w.key(Key::F1); }, "?Cost", "ENTRY"},
        {"What's This? and a click on the entry", [&] { w.help("?Cost"); }, "?Cost", "ENTRY"},
        {"the popup on the entry", [&] { w.rightClick("?Cost"); user.choose(1); }, "?Cost", "ENTRY"},
        {"What's This? on a prompt, which has no tip: its tab's", [&] { w.help("#3"); }, "?Tab1", "TAB"},
        {"the popup on OK", [&] { w.rightClick("?OK"); user.choose(1); }, "?OK", "BUTTON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.ask();
        EXPECT_EQ(ui::lastTipRequest().control, c.control);
        EXPECT_EQ(ui::lastTipRequest().type, c.type);
        EXPECT_EQ(ui::lastTipRequest().procedure, "NumberedWindow");
    }
    w.close();
}

// What's This? on a part of a window that is no control of its own: the
// page of a tab, the window's background. Each answers with a tip of this
// window (its tab's or its own), never with the sheet's, whose name many
// windows share.
TEST_F(Tips, APartThatIsNoControlAnswersWithTheWindowsOrItsTabsTip)
{
    std::vector<ui::TipRequest> shown;
    ui::setTipWindow([&](const ui::TipRequest& r) { shown.push_back(r); });
    runtime.START([this] {
        Window w(WINDOW("Form").at(10, 20, 200, 110).controls({
            SHEET({TAB("&General", {ENTRY("@s8").at(50, 24, 60, 10).name("?Code")}),
                   TAB("&Values", {PROMPT("&Cost :").at(8, 24, 40, 10), ENTRY("@n-15.2").at(50, 24, 60, 10).name("?Cost")})})
                .at(2, 2, 190, 80)
                .name("?CurrentTab"),
            BUTTON("OK").at(150, 88, 40, 14).name("?OK"),
        }));
        w.OPEN();
        ui::Dressing dressing{"FormWindow", ui::WindowType::Form,
                              ui::tipsByName(w, {{"SHEET", "?CurrentTab"}, {"ENTRY", "?Code"}, {"ENTRY", "?Cost"}})};
        ui::dressWindow(w, dressing);
        while (w.ACCEPT())
            if (!ui::dressEvent(w, dressing)) bodyEvents.push_back(w.EVENT());
        ui::undressWindow(w, dressing);
    });
    user.run();
    DriverWindow w = user.window("Form");
    const int values = w.feq("?CurrentTab") + 3;   // the sheet, General, its entry, Values
    ASSERT_EQ(w.window().control(values)->type(), ControlType::Tab);
    const std::string page = "?" + std::to_string(values);
    w.pickTab("?CurrentTab", 2);
    struct Case {
        const char* where;
        std::function<void()> ask;
        std::string control, type;
    } cases[] = {
        {"the page of the tab shown, beside its fields", [&] { w.help("#" + std::to_string(values)); }, page, "TAB"},
        {"a prompt on that page, which has no tip", [&] { w.help("#" + std::to_string(values + 1)); }, page, "TAB"},
        {"the window's background", [&] { w.helpOnBackground(); }, "?Window", "WINDOW"},
        {"the row of tabs: the sheet", [&] { w.help("?CurrentTab"); }, "?CurrentTab", "SHEET"},
        {"a field answers for itself", [&] { w.help("?Cost"); }, "?Cost", "ENTRY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        shown.clear();
        c.ask();
        ASSERT_EQ(shown.size(), 1u) << "one tip";
        EXPECT_EQ(shown[0].control, c.control);
        EXPECT_EQ(shown[0].type, c.type);
        EXPECT_EQ(shown[0].procedure, "FormWindow");
    }
    // The window's own tip lies beside the window.
    w.helpOnBackground();
    EXPECT_EQ(ui::lastTipRequest().x, 10 * 6 * 72 / (4 * 96));
    EXPECT_FALSE(bodySaw(platform::HelpEvent));
    w.close();
    ui::setTipWindow(nullptr);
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
