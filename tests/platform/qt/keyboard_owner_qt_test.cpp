// The Qt back end offscreen: which window takes the keyboard as it shows.
// A frame with a child window the user types in ("Work", on a thread of its
// own); a run on another thread that shows its windows by itself later (a
// window of its own, a child in the frame, a message box), when the test
// lets it go on. The run's windows leave the keyboard where the user
// works; a window that the user's own window starts takes it.
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

#include <string>

namespace platform {
namespace {

// What the run shows once it is let go.
enum class Shows { OwnWindow, Child, Box };

void Frame()
{
    Window w(APPLICATION("Frame").at(0, 0, 400, 260));
    w.OPEN();
    while (w.ACCEPT()) {
    }
}

void Started()
{
    Window w(WINDOW("Started").at(0, 0, 120, 40).controls({ENTRY("@s10").at(10, 10, 80, 12).name("?Entry")}));
    w.OPEN();
    while (w.ACCEPT()) {
    }
}

// The user's window: an entry to type in, and a button that starts a
// window on a thread of its own.
void Work()
{
    Window w(WINDOW("Work").mdi().at(0, 0, 160, 60).controls({
        ENTRY("@s20").at(10, 10, 120, 12).name("?Note"),
        BUTTON("&Start").at(10, 30, 44, 14).name("?Start"),
    }));
    w.OPEN();
    while (w.ACCEPT())
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Start")) START(Started);
}

// Let go by the test.
bool runMayGoOn = false;

void RunShowing(Shows shows)
{
    Runtime::current()->waitUntil([] { return runMayGoOn; });
    if (shows == Shows::Box) {
        MESSAGE("The run is done.", "Run", Icon::Asterisk, Button::OK);
        return;
    }
    WindowSpec runWindow = WINDOW("Run window").at(0, 0, 120, 40).controls({BUTTON("Cancel").at(40, 14, 44, 14)});
    if (shows == Shows::Child) runWindow.mdi();
    Window w(runWindow);
    w.OPEN();
    while (w.ACCEPT()) {
    }
}

struct KeyboardOwnerQt : ::testing::Test, testsupport::QtScreens {
    QLineEdit* note = nullptr;

    KeyboardOwnerQt() { runMayGoOn = false; }
    ~KeyboardOwnerQt() override { runMayGoOn = true; }

    // The frame, the run waiting, then the user at Work typing.
    void start(Shows shows)
    {
        runtime.START(Frame);
        settle();
        runtime.START([shows] { RunShowing(shows); });
        runtime.START(Work);
        settle();
        note = qobject_cast<QLineEdit*>(display.controlWidget(work(), work().FEQ("?Note")));
        ASSERT_NE(note, nullptr);
        testsupport::click(note);
        testsupport::type(QStringLiteral("abc"));
        settle();
        ASSERT_TRUE(workHasKeyboard());
    }
    Window& work() { return *only("Work"); }
    bool workHasKeyboard()
    {
        return QApplication::focusWidget() == note && display.widgetOf(*only("Frame"))->isActiveWindow();
    }
    // The run let go shows what it shows while the user is at Work: the
    // keyboard stays there, and the keys typed next reach Work.
    void runShowsBehindWork(Shows shows)
    {
        ASSERT_NO_FATAL_FAILURE(start(shows));
        runMayGoOn = true;
        ASSERT_TRUE(settleUntil([this, shows] {
            return shows == Shows::Box ? testsupport::shownBox() != nullptr
                                       : only("Run window") && display.widgetOf(*only("Run window"))->isVisible();
        }));
        settle();
        EXPECT_TRUE(workHasKeyboard()) << "the run took the keyboard";
        testsupport::type(QStringLiteral("d"));
        EXPECT_EQ(note->text(), QStringLiteral("abcd"));
    }
};

TEST_F(KeyboardOwnerQt, ARunsWindowOfItsOwnShowsBehindTheUsersWindow) { runShowsBehindWork(Shows::OwnWindow); }

TEST_F(KeyboardOwnerQt, ARunsBoxShowsBehindTheUsersWindow) { runShowsBehindWork(Shows::Box); }

// In the frame the user's child stays the active one.
TEST_F(KeyboardOwnerQt, ARunsChildShowsBehindTheUsersChild)
{
    runShowsBehindWork(Shows::Child);
    EXPECT_EQ(display.mdiArea()->activeSubWindow(), display.widgetOf(work()));
}

// A window the user's own window starts on a thread of its own (a button
// pressed there) takes the keyboard, as a menu item's window does.
TEST_F(KeyboardOwnerQt, AWindowTheUsersWindowStartsTakesTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(start(Shows::OwnWindow));
    testsupport::click(display.controlWidget(work(), work().FEQ("?Start")));
    ASSERT_TRUE(settleUntil([this] { return only("Started") != nullptr; }));
    QWidget* started = display.widgetOf(*only("Started"));
    EXPECT_TRUE(settleUntil([started] { return started->isActiveWindow(); }));
}

}  // namespace
}  // namespace platform
