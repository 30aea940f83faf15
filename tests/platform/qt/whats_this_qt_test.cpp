// What's This? on Qt: a click in What's This? mode asks about the control
// whose part of the window it landed on, as Qt delivers it (to the widget
// under the pointer, then to its parents).
#include "tests/support/qt_screens.h"
#include "platform/windows/display.h"
#include "platform/windows/event.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTabBar>

#include <vector>

namespace platform {
namespace {

struct WhatsThisQt : ::testing::Test, testsupport::QtScreens {
    std::vector<int> asked;   // the control of every help request the window heard

    Window& open()
    {
        runtime.START([this] {
            Window w(WINDOW("Asset").at(0, 0, 220, 150).controls({
                SHEET({TAB("&General", {ENTRY("@s8").at(60, 24, 60, 10).name("?Code")}).name("?Tab1"),
                       TAB("&Values", {PROMPT("&Cost :").at(12, 24, 40, 10), ENTRY("@n-15.2").at(60, 24, 60, 10).name("?Cost")})
                           .name("?Tab2")})
                    .at(4, 4, 212, 110)
                    .name("?Sheet"),
                BUTTON("&Ok").at(170, 128, 44, 14).name("?OK"),
            }));
            w.OPEN();
            w.SELECT(w.FEQ("?Tab2"));
            while (w.ACCEPT())
                if (EVENT() == Event::ContextHelp) asked.push_back(FIELD());
        });
        settle();
        Window* w = only("Asset");
        if (!w) throw std::runtime_error("the window did not open");
        return *w;
    }

    // What's This? answered at a point of a widget, as QWhatsThis sends it.
    void clickAt(Window& w, QWidget* widget, QPoint local)
    {
        const QPoint global = widget->mapToGlobal(local);
        QWidget* top = display.widgetOf(w);
        QWidget* under = top->childAt(top->mapFromGlobal(global));
        ASSERT_NE(under, nullptr);
        QHelpEvent e(QEvent::WhatsThis, under->mapFromGlobal(global), global);
        QApplication::sendEvent(under, &e);
        settle();
    }
};

TEST_F(WhatsThisQt, AClickAsksAboutThePartOfTheWindowItLandsOn)
{
    Window& w = open();
    QWidget* page = display.controlWidget(w, w.FEQ("?Sheet"));
    auto* bar = display.widgetOf(w)->findChild<QTabBar*>();
    QWidget* cost = display.controlWidget(w, w.FEQ("?Cost"));
    QWidget* ok = display.controlWidget(w, w.FEQ("?OK"));
    ASSERT_TRUE(page && bar && cost && ok);
    ASSERT_EQ(w.CHOICE(w.FEQ("?Sheet")), 2);
    struct Case {
        const char* where;
        QWidget* widget;
        QPoint at;
        int control;
    } cases[] = {
        {"the page of the tab shown, beside its fields", page, {page->width() - 10, page->height() - 10}, w.FEQ("?Tab2")},
        {"the row of tabs: the sheet", bar, bar->tabRect(0).center(), w.FEQ("?Sheet")},
        {"the window's background, beside OK", ok, {-20, ok->height() / 2}, 0},
        {"a field answers for itself", cost, cost->rect().center(), w.FEQ("?Cost")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        asked.clear();
        clickAt(w, c.widget, c.at);
        ASSERT_EQ(asked.size(), 1u) << "one help request";
        EXPECT_EQ(asked[0], c.control);
    }
    // A tab's tip is placed beside its page, which is the sheet's below its bar.
    const Rect tab = screenRect(w, w.FEQ("?Tab2")), sheet = screenRect(w, w.FEQ("?Sheet"));
    EXPECT_EQ(tab.x, sheet.x);
    EXPECT_EQ(tab.y, sheet.y);
    EXPECT_GT(tab.width, 0);
    w.POST(Event::CloseWindow);
    settle();
}

}  // namespace
}  // namespace platform
