// The Qt back end offscreen: a text box takes its text when the keyboard
// leaves it for another window, as a one-line entry does, into the storage
// its window's own thread finds; the window redisplaying as it regains the
// keyboard shows that text.
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>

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

}  // namespace
}  // namespace platform
