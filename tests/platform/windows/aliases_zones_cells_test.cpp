// What a window changes while it runs, headless: key aliases, status bar
// zones added and removed, a list's styles and the cell under the mouse.
#include "platform/windows/headless_driver.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr int AltH = Key::Alt | (Key::LetterA + 'H' - 'A');

struct RunningWindow : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    Window* w = nullptr;
    std::vector<std::pair<int, int>> events;   // event, key code

    // Opens a window with an entry and a list of three rows under a header
    // (columns 60 and 40 wide, the last taking the rest), and a status bar
    // of two zones.
    DriverWindow open()
    {
        runtime.START([this] {
            auto rows = std::make_shared<VectorListSource>(
                std::vector<std::vector<std::string>>{{"A", "1", "x"}, {"B", "2", "y"}, {"C", "3", "z"}});
            Window win(WINDOW("Running").at(0, 0, 260, 120).status({-1, 60}).controls({
                ENTRY("@s8").at(4, 4, 40, 10).name("?E"),
                LIST().at(10, 20, 200, 60).format("60L~A~@s5@40L~B~@s5@40L~C~@s5@").from(rows).name("?List"),
            }));
            win.OPEN();
            w = &win;
            while (win.ACCEPT())
                if (win.EVENT() != Event::OpenWindow) events.emplace_back(win.EVENT(), win.eventKeyCode());
            w = nullptr;
        });
        user.run();
        return user.window("Running");
    }
};

TEST_F(RunningWindow, AKeyAliasArrivesAsItsKeyUntilRemoved)
{
    DriverWindow d = open();
    w->ALERT(AltH);
    using Events = std::vector<std::pair<int, int>>;
    struct Step { const char* what; void (*change)(Window&); Events want; };
    const Step steps[] = {
        {"no alias: F1 is help", [](Window&) {}, {{Event::ContextHelp, Key::F1}}},
        {"F1 as Alt+H", [](Window& x) { x.ALIAS(Key::F1, AltH); }, {{Event::AlertKey, AltH}}},
        {"aliased to itself: removed", [](Window& x) { x.ALIAS(Key::F1, Key::F1); }, {{Event::ContextHelp, Key::F1}}},
        {"every alias removed", [](Window& x) { x.ALIAS(Key::F1, AltH); x.ALIAS(); }, {{Event::ContextHelp, Key::F1}}},
    };
    for (const Step& s : steps) {
        events.clear();
        s.change(*w);
        d.key(Key::F1);
        EXPECT_EQ(events, s.want) << s.what;
    }
    events.clear();
    w->ALIAS(Key::F1, AltH);
    d.key(Key::ShiftF1);
    EXPECT_EQ(events, (Events{{Event::ContextHelp, Key::ShiftF1}})) << "other keys are themselves";
    EXPECT_EQ(w->keyAlias(Key::F1), AltH);
    EXPECT_EQ(w->keyAlias(AltH), AltH);
    d.close();
}

TEST_F(RunningWindow, StatusZonesComeAndGoAtRunTime)
{
    DriverWindow d = open();
    Window& win = *w;
    win.setProp(0, Prop::StatusText, "left", 1);
    win.setProp(0, Prop::StatusText, "right", 2);
    struct Step { int zone, width; std::vector<int> zones; const char* text2; };
    const Step steps[] = {
        {3, 80, {-1, 60, 80}, "right"},   // a zone beyond the last: the bar grows to it
        {2, 30, {-1, 30, 80}, "right"},   // a zone's width changed, its text kept
        {5, 0, {-1, 30, 80}, "right"},    // removing a zone that is not there: nothing
        {2, 0, {-1}, ""},                 // this zone and the ones after it go, texts too
        {2, 20, {-1, 20}, ""},            // added again, empty
        {1, 0, {}, ""},                   // no zone left: no status bar
    };
    for (const Step& s : steps) {
        win.setProp(0, Prop::Status, s.width, s.zone);
        EXPECT_EQ(win.data().statusWidths, s.zones) << s.zone << " " << s.width;
        for (std::size_t z = 0; z < s.zones.size(); ++z)
            EXPECT_EQ(win.propInt(0, Prop::Status, static_cast<int>(z) + 1), s.zones[z]);
        EXPECT_EQ(win.prop(0, Prop::StatusText, 2), s.text2) << s.zone << " " << s.width;
    }
    EXPECT_EQ(win.propInt(0, Prop::Status, 1), 0) << "a zone that is not there reads 0";
    win.setProp(0, Prop::Status, -1, 1);
    win.setProp(0, Prop::StatusText, "Left click", 1);
    EXPECT_EQ(win.statusText(1), "Left click");
    d.close();
}

TEST_F(RunningWindow, TheListCellUnderTheMouse)
{
    DriverWindow d = open();
    const int list = d.feq("?List");
    // The list lies at x 10..209, y 20..79: a header row of 10, then rows
    // of 10 (three of them, so y 60..79 holds none).
    struct Case { int x, y, column, row; };
    const Case cases[] = {
        {10, 30, 1, 1},  {69, 39, 1, 1},  {70, 40, 2, 2},  {109, 55, 2, 3},
        {110, 50, 3, 3}, {209, 30, 3, 1},   // the last column runs to the list's right edge
        {120, 25, 3, 0},                    // the header: a column, no row
        {120, 65, 3, 0},                    // below the rows the list holds
        {9, 30, 0, 0},   {210, 30, 0, 0},  {50, 80, 0, 0},   // beside the list
    };
    for (const Case& c : cases) {
        d.pointAt("?List", c.x, c.y);
        EXPECT_EQ(w->propInt(list, Prop::MouseColumn), c.column) << c.x << "," << c.y;
        EXPECT_EQ(w->propInt(list, Prop::MouseRow), c.row) << c.x << "," << c.y;
    }
    EXPECT_TRUE(events.empty()) << "a list that hears no mouse raises nothing";
    d.close();
}

TEST_F(RunningWindow, ListStylesAndColumnStyles)
{
    DriverWindow d = open();
    Window& win = *w;
    const int list = d.feq("?List"), entry = d.feq("?E");
    EXPECT_EQ(win.propInt(list, Prop::StyleFontColor, 2), -1) << "a style never set has no colour";
    win.setProp(list, Prop::StyleFontColor, 0x800000, 2);
    win.setProp(list, Prop::StyleFontStyle, 8192, 2);
    win.setProp(list, Prop::ColumnStyle, 2, 3);
    EXPECT_EQ(win.propInt(list, Prop::StyleFontColor, 2), 0x800000);
    EXPECT_EQ(win.propInt(list, Prop::StyleFontStyle, 2), 8192);
    EXPECT_EQ(win.propInt(list, Prop::ColumnStyle, 3), 2);
    EXPECT_EQ(win.propInt(list, Prop::ColumnStyle, 1), 0);
    win.setProp(list, Prop::ColumnStyle, 0, 3);
    EXPECT_TRUE(win.control(list)->columnStyles.empty()) << "style 0: the list's own look";
    win.setProp(entry, Prop::ColumnStyle, 2, 1);
    EXPECT_EQ(win.prop(entry, Prop::ColumnStyle, 1), "") << "only a list has column styles";
    EXPECT_TRUE(win.control(entry)->columnStyles.empty());
    d.close();
}

}  // namespace
}  // namespace platform
