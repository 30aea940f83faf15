// The Qt back end offscreen: a text box takes its text when the keyboard
// leaves it for another window, as a one-line entry does, into the storage
// its window's own thread finds; the window redisplaying as it regains the
// keyboard shows that text. A right-click on a text box whose window asked
// for the right button shows the window's popup alone.
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/popup.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

#include <string>
#include <vector>

namespace platform {
namespace {

PerThread<std::string> noteOf;   // found per call by the running thread

void NotesWindow(std::vector<std::string>& heard)
{
    Window w(WINDOW("Notes").at(0, 0, 200, 80).controls({
        TEXT().at(4, 4, 190, 50).name("?Notes").use(USE([] { return noteOf.get(); },
                                                        [](const std::string& v) { noteOf.get() = v; })),
    }));
    w.OPEN();
    while (w.ACCEPT()) {
        if (EVENT() == Event::Accepted) heard.push_back("accepted " + noteOf.get());
        if (EVENT() == Event::GainFocus) w.DISPLAY();
    }
}

void Elsewhere()
{
    Window w(WINDOW("Elsewhere").at(0, 0, 120, 40));
    w.OPEN();
    while (w.ACCEPT()) {
    }
}

TEST(TextBoxQt, TheTextIsTakenWhenTheKeyboardLeavesForAnotherWindow)
{
    testsupport::QtScreens screens;
    std::vector<std::string> heard;
    screens.runtime.START(Elsewhere);
    screens.runtime.START([&heard] { NotesWindow(heard); });
    screens.settle();
    Window* notes = screens.only("Notes");
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->thread(), 2);
    auto* box = qobject_cast<QPlainTextEdit*>(screens.display.controlWidget(*notes, notes->FEQ("?Notes")));
    ASSERT_NE(box, nullptr);
    screens.display.widgetOf(*notes)->activateWindow();
    screens.settle();
    testsupport::click(box->viewport());
    screens.settle();
    ASSERT_EQ(QApplication::focusWidget(), box);
    testsupport::type(QStringLiteral("Oil changed"));
    screens.settle();
    EXPECT_TRUE(heard.empty()) << "typing alone accepts nothing";

    screens.display.widgetOf(*screens.only("Elsewhere"))->activateWindow();
    screens.settle();
    EXPECT_EQ(heard, std::vector<std::string>{"accepted Oil changed"});
    EXPECT_EQ(noteOf.get(2), "Oil changed");
    EXPECT_EQ(noteOf.get(1), "") << "the other thread's storage is left alone";

    screens.display.widgetOf(*notes)->activateWindow();
    screens.settle();
    EXPECT_EQ(box->toPlainText().toStdString(), "Oil changed");
    for (Window* w : screens.runtime.openWindows()) WindowInput(*w).close();
    screens.settle();
    EXPECT_EQ(screens.runtime.threadCount(), 0);
}

// The right button on a text box that the window asked for: the window's
// popup shows, and no menu of the text box's own beside it.
TEST(TextBoxQt, ARightClickShowsTheWindowsPopupAlone)
{
    testsupport::QtScreens screens;
    int chosen = -1;
    screens.runtime.START([&chosen] {
        std::string note;
        Window w(WINDOW("Notes").at(0, 0, 200, 80).controls({TEXT().at(4, 4, 190, 50).name("?Notes").use(USE(note))}));
        w.OPEN();
        w.setProp(w.FEQ("?Notes"), Prop::Alrt, Key::MouseRight, 1);
        while (w.ACCEPT())
            if (EVENT() == Event::AlertKey && KEYCODE() == Key::MouseRight) chosen = POPUP("&What's This?");
    });
    screens.settle();
    Window* notes = screens.only("Notes");
    ASSERT_NE(notes, nullptr);
    auto* box = qobject_cast<QPlainTextEdit*>(screens.display.controlWidget(*notes, notes->FEQ("?Notes")));
    ASSERT_NE(box, nullptr);
    const auto menusShown = [] {
        std::vector<QMenu*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) shown.push_back(m);
        return shown;
    };
    // A menu of the text box's own would run its own loop at once: it is
    // counted and closed there, before the window's popup can show.
    int ownMenus = 0;
    QTimer::singleShot(0, [&] {
        for (QMenu* m : menusShown()) {
            ++ownMenus;
            m->close();
        }
    });
    testsupport::click(box->viewport(), QPoint(20, 20), Qt::RightButton);
    screens.settle();
    EXPECT_EQ(ownMenus, 0);
    const std::vector<QMenu*> shown = menusShown();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_FALSE(shown.front()->actions().isEmpty());
    EXPECT_EQ(shown.front()->actions().front()->text(), QStringLiteral("&What's This?"));
    shown.front()->close();
    screens.settle();
    EXPECT_EQ(chosen, 0) << "dismissed";
    WindowInput(*notes).close();
    screens.settle();
}

}  // namespace
}  // namespace platform
