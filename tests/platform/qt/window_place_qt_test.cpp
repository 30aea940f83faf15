// The Qt back end offscreen: a control's screen rectangle follows its window
// when the user moves it, and a window's vertical scroll bar comes and goes
// with the controls staying reachable; a window is never narrower than its
// title.
#include "tests/support/qt_screens.h"
#include "platform/windows/display.h"
#include "platform/qt/qt_units.h"
#include "platform/qt/qt_window.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

namespace platform {
namespace {

struct WindowPlaceQt : ::testing::Test, testsupport::QtScreens {
    Window* open(WindowSpec declared)
    {
        // The spec is captured by value because the lambda keeps running on its logical thread
        // after open() returns, looping in ACCEPT until the window is closed.
        runtime.START([declared] {
            Window w(declared);
            w.OPEN();
            while (w.ACCEPT()) {
            }
        });
        settle();
        // The window is looked up by the title "Placed", so every spec passed to open() must carry
        // that title; the callers assert the result is not null.
        return only("Placed");
    }
};

TEST_F(WindowPlaceQt, AControlsScreenRectangleFollowsAMovedWindow)
{
    Window* w = open(WINDOW("Placed").at(10, 10, 200, 100).controls({ENTRY("@s8").at(40, 30, 50, 10).name("?Code")}));
    ASSERT_NE(w, nullptr);
    // screenRect reports dialog units, so width 50 and height 10 match the declared at(40, 30, 50,
    // 10) whatever the font.
    const Rect before = screenRect(*w, w->FEQ("?Code"));
    EXPECT_EQ(before.width, 50);
    EXPECT_EQ(before.height, 10);
    QWidget* top = display.widgetOf(*w);
    // The move is in pixels, while screenRect answers in dialog units, so the expected shift is
    // converted below.
    top->move(top->pos() + QPoint(200, 100));   // the user drags the window
    settle();
    const Rect after = screenRect(*w, w->FEQ("?Code"));
    // Units built from the window's own font turn the 200 by 100 pixel move into dialog units; the
    // tolerance of 1 allows for rounding in that conversion.
    const qt::Units units(top->font());
    EXPECT_NEAR(after.x - before.x, units.toDluX(200), 1);
    EXPECT_NEAR(after.y - before.y, units.toDluY(100), 1);
    WindowInput(*w).close();
    settle();
}

TEST_F(WindowPlaceQt, AWindowsVerticalScrollBarReachesControlsBelowIt)
{
    // The window is 60 units tall while ?Far sits at y 200, so that control can only be reached by
    // scrolling.
    Window* w = open(WINDOW("Placed").at(10, 10, 150, 60).noFrame().controls({
        STRING("Top").at(4, 4, 40, 10),
        STRING("Far below").at(4, 200, 60, 10).name("?Far"),
    }));
    ASSERT_NE(w, nullptr);
    QWidget* top = display.widgetOf(*w);
    // Until the program asks for a vertical scroll bar the window has no scroll area at all.
    EXPECT_EQ(top->findChild<QScrollArea*>(), nullptr);
    const int height = top->height();
    // Control 0 addresses the window itself, as with the other window-wide properties in these
    // tests.
    w->setProp(0, Prop::VScroll, 1);
    settle();
    auto* scroll = top->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(top->height(), height) << "the window keeps its size";
    EXPECT_EQ(w->data().at.height, 60) << "and the program sees the size it gave";
    // A maximum above 0 shows the content is taller than the viewport.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QWidget* far = display.controlWidget(*w, w->FEQ("?Far"));
    ASSERT_NE(far, nullptr);
    // After scrolling to the bottom, point (1, 1) of ?Far, mapped into the viewport's coordinates,
    // must fall inside the viewport's rectangle.
    EXPECT_TRUE(scroll->viewport()->rect().contains(far->mapTo(scroll->viewport(), QPoint(1, 1)))) << "scrolled into view";
    // saveScreenshot answers an empty string when the file was written.
    EXPECT_EQ(testsupport::saveScreenshot(display, *w, TARVEL_TEST_BINARY_DIR "/window_vscroll.png"), "");

    // Turning the scroll bar off removes the scroll area again, still without changing the
    // window's height.
    w->setProp(0, Prop::VScroll, 0);
    settle();
    EXPECT_EQ(top->findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(top->height(), height);
    WindowInput(*w).close();
    settle();
}

TEST_F(WindowPlaceQt, ATitleIsNeverCutByItsWindowsWidth)
{
    struct Case {
        const char* title;
        int width;           // declared, in dialog units
        bool widened;        // the title needs more than the declared width
    };
    // The first two titles need more than their declared width; "Placed" fits easily in 300 units,
    // so that window is not widened.
    const Case cases[] = {
        {"Change the Report Display", 120, true},
        {"Jump to a Report Page", 60, true},
        {"Placed", 300, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string title = c.title;
        // Each case runs on a thread of its own and is closed before the next starts, so
        // only(c.title) finds just this case's window.
        runtime.START([title, width = c.width] {
            Window w(WINDOW(title).at(10, 10, width, 40).controls({ENTRY("@s8").at(4, 4, 40, 10).name("?Code")}));
            w.OPEN();
            while (w.ACCEPT()) {
            }
        });
        settle();
        Window* w = only(c.title);
        ASSERT_NE(w, nullptr);
        QWidget* top = display.widgetOf(*w);
        const qt::Units units(top->font());
        const int needed = qt::captionWidth(QString::fromUtf8(c.title), false);
        // top->width() is compared in pixels, against both the caption's width and the client area
        // converted with units.x.
        EXPECT_GE(top->width(), needed) << "the whole title shows";
        EXPECT_GE(top->width(), units.x(c.width)) << "and the whole client area";
        // Widening happens only when needed: the window is wider than its client area exactly when
        // the case says the title needs more.
        EXPECT_EQ(top->width() > units.x(c.width), c.widened);
        EXPECT_EQ(w->propInt(0, Prop::Width), c.width) << "the program sees the size it gave";
        // The controls' parent keeps the declared width in pixels, so widening for the title does
        // not stretch the area the controls sit in.
        EXPECT_EQ(display.controlWidget(*w, w->FEQ("?Code"))->parentWidget()->width(), units.x(c.width));

        // A longer title later widens the window as well.
        const QString longer = QStringLiteral("%1 and a good deal more besides").arg(QString::fromUtf8(c.title));
        // A title set at run time goes through the same widening as one given at opening.
        w->setProp(0, Prop::Text, longer.toStdString());
        settle();
        EXPECT_GE(top->width(), qt::captionWidth(longer, false));
        WindowInput(*w).close();
        settle();
    }
}

}  // namespace
}  // namespace platform
