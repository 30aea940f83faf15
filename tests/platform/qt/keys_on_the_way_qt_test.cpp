// The Qt back end offscreen: keys typed while the keyboard is on its way
// to a window. A frame ("Main") with a Help > About box and a Tools >
// Backup window that Main starts on a thread of its own; a run on another
// thread whose window ("Processing", with a Cancel) comes up by itself,
// beneath what the user is at.
//
//  - About answered with Return: the window manager may give the focus to
//    the run's window before the program hands it back to Main. A key that
//    reaches the run's window then, before the hand-back is made or while
//    Main's activation is on its way, is Main's: the run goes on, Main
//    hears it (its Escape, its Alt+letter opening a menu).
//  - Tools > Backup chosen while the program is busy, a folder and Return
//    typed before the window shows: the window takes them, the folder
//    typed is the one it uses, and Main's frame takes none of them.
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <string>

namespace platform {
namespace {

struct Heard {
    int mainEscapes = 0;
    bool runCancelled = false;   // by its Cancel, Escape or close box
    bool runMayGoOn = false;
    bool closing = false;        // the test closes the windows
    std::string folder;   // what the backup window was left with, by OK
};
Heard heard;

void BackupWindow()
{
    std::string folder = "default";
    Window w(WINDOW("Backup").at(0, 0, 180, 50).controls({
        ENTRY("@s20").at(10, 10, 120, 12).name("?Folder").use(USE(folder)),
        BUTTON("OK").at(10, 30, 44, 14).name("?Ok").isDefault(),
        BUTTON("Cancel").at(60, 30, 44, 14).name("?Cancel").isCancel(),
    }));
    w.OPEN();
    w.SELECT(w.FEQ("?Folder"));
    while (w.ACCEPT())
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Ok")) {
            heard.folder = folder;
            break;
        }
}

void Main()
{
    Window w(APPLICATION("Main").at(0, 0, 400, 260).controls({
        MENUBAR({MENU("&Help", {ITEM("&About").name("?About")}),
                 MENU("&Tools", {ITEM("&Backup").name("?Backup"), ITEM("&Nothing").name("?Nothing")})}),
    }));
    w.OPEN();
    w.ALERT(Key::Esc);
    while (w.ACCEPT()) {
        if (EVENT() == Event::AlertKey && KEYCODE() == Key::Esc) ++heard.mainEscapes;
        if (EVENT() != Event::Accepted) continue;
        if (FIELD() == w.FEQ("?About")) MESSAGE("A program for tests.", "About", Icon::Asterisk, Button::OK);
        if (FIELD() == w.FEQ("?Backup")) START(BackupWindow);
    }
}

void RunningWork()
{
    Runtime::current()->waitUntil([] { return heard.runMayGoOn; });
    Window w(WINDOW("Processing").at(0, 0, 120, 40).controls({BUTTON("Cancel").at(40, 14, 44, 14).name("?Cancel").isCancel()}));
    w.OPEN();
    while (w.ACCEPT())
        if ((EVENT() == Event::Accepted && FIELD() == w.FEQ("?Cancel")) ||
            (EVENT() == Event::CloseWindow && !heard.closing)) {
            heard.runCancelled = true;
            break;
        }
}

struct KeysOnTheWayQt : ::testing::Test, testsupport::QtScreens {
    KeysOnTheWayQt() { heard = Heard{}; }
    ~KeysOnTheWayQt() override { heard.runMayGoOn = true; }

    QWidget* mainTop() { return display.widgetOf(*only("Main")); }
    QAction* item(const QString& menu, const QString& text)
    {
        for (QMenuBar* bar : mainTop()->findChildren<QMenuBar*>())
            for (QAction* m : bar->actions())
                if (m->text().remove('&') == menu && m->menu())
                    for (QAction* a : m->menu()->actions())
                        if (a->text().remove('&') == text) return a;
        return nullptr;
    }
    // Main with the keyboard, the run waiting.
    void start()
    {
        runtime.START(Main);
        runtime.START(RunningWork);
        settle();
        testsupport::click(mainTop());
        settle();
        ASSERT_TRUE(mainTop()->isActiveWindow());
    }
    // About open on Main, the run's window come up beneath it.
    void aboutOverTheRun()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        item("Help", "About")->trigger();
        ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
        heard.runMayGoOn = true;
        ASSERT_TRUE(settleUntil([this] { return only("Processing") && display.widgetOf(*only("Processing"))->isVisible(); }));
        settle();
        ASSERT_TRUE(testsupport::shownBox()->isActiveWindow()) << "the run's window took the keyboard";
    }
    QWidget* runCancel() { return display.controlWidget(*only("Processing"), only("Processing")->FEQ("?Cancel")); }
    // A key that Qt hands to the run's Cancel, as it does when the window
    // manager gives the run's window the focus.
    void keyAtTheRun(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QApplication::sendEvent(runCancel(), &press);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers);
        QApplication::sendEvent(runCancel(), &release);
    }
    void closeAll()
    {
        heard.closing = true;
        if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        for (const char* title : {"Processing", "Main"})
            if (Window* w = only(title)) runtime.POST(Event::CloseWindow, 0, w->thread());
        settle();
    }
    // Return answers About; Escape reaches the run's window right after it
    // (from a zero timer: once the hand-back is made, Main's activation on
    // its way). Main hears it; the run goes on.
    void escapeAtTheRunAfterAbout(bool onceTheHandBackIsMade)
    {
        ASSERT_NO_FATAL_FAILURE(aboutOverTheRun());
        testsupport::key(Qt::Key_Return);
        if (onceTheHandBackIsMade) QTimer::singleShot(0, [this] { keyAtTheRun(Qt::Key_Escape); });
        else keyAtTheRun(Qt::Key_Escape);
        ASSERT_TRUE(settleUntil([] { return heard.mainEscapes > 0 || heard.runCancelled; }));
        settle();
        EXPECT_FALSE(heard.runCancelled) << "the key pressed the run's Cancel";
        EXPECT_EQ(heard.mainEscapes, 1) << "Main did not hear its Escape";
        EXPECT_NE(only("Processing"), nullptr) << "the run's window went";
        closeAll();
    }
};

TEST_F(KeysOnTheWayQt, AKeyAtTheRunsWindowBeforeTheHandBackIsMadeIsMains) { escapeAtTheRunAfterAbout(false); }

TEST_F(KeysOnTheWayQt, AKeyAtTheRunsWindowWhileMainsActivationIsOnItsWayIsMains) { escapeAtTheRunAfterAbout(true); }

// The user moves to the run's window before the hand-back is made (a
// click on it) and presses Escape there: the keys are where the user went.
// The run hears it, Main does not, and the hand-back takes nothing back.
TEST_F(KeysOnTheWayQt, TheUsersMoveBeforeTheHandBackIsMadeKeepsTheKeysWhereTheUserWent)
{
    ASSERT_NO_FATAL_FAILURE(aboutOverTheRun());
    testsupport::key(Qt::Key_Return);
    testsupport::click(display.widgetOf(*only("Processing")), QPoint(2, 2));
    keyAtTheRun(Qt::Key_Escape);
    ASSERT_TRUE(settleUntil([] { return heard.mainEscapes > 0 || heard.runCancelled; }));
    settle();
    EXPECT_TRUE(heard.runCancelled) << "the run did not hear the Escape typed at it";
    EXPECT_EQ(heard.mainEscapes, 0) << "the hand-back took the key to Main";
    closeAll();
}

// An Alt+letter typed then reaches Main's menu bar: its menu drops down.
TEST_F(KeysOnTheWayQt, AMenuLetterAtTheRunsWindowJustAfterMainsBoxWentOpensMainsMenu)
{
    ASSERT_NO_FATAL_FAILURE(aboutOverTheRun());
    testsupport::key(Qt::Key_Return);
    keyAtTheRun(Qt::Key_T, Qt::AltModifier);
    ASSERT_TRUE(settleUntil([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title().remove('&'), QStringLiteral("Tools"));
    EXPECT_FALSE(heard.runCancelled);
    closeAll();
}

// With the program busy (no logical thread runs), Tools > Backup chosen
// and a folder and Return typed at once: the window, once up, takes them.
TEST_F(KeysOnTheWayQt, KeysTypedAfterAChoiceOnMainAreTheWindowsItOpens)
{
    ASSERT_NO_FATAL_FAILURE(start());
    display.holdPump(true);
    item("Tools", "Backup")->trigger();
    testsupport::type(QStringLiteral("xyz"));
    testsupport::key(Qt::Key_Return);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a key opened a menu of Main's";
    display.holdPump(false);
    ASSERT_TRUE(settleUntil([] { return !heard.folder.empty(); }));
    EXPECT_EQ(heard.folder, "xyz");
    settle();
    EXPECT_EQ(only("Backup"), nullptr) << "Return did not press the window's OK";

    // A choice that opens nothing: what is typed after it is Main's.
    display.holdPump(true);
    item("Tools", "Nothing")->trigger();
    testsupport::key(Qt::Key_Escape);
    display.holdPump(false);
    ASSERT_TRUE(settleUntil([] { return heard.mainEscapes > 0; }));
    EXPECT_EQ(heard.mainEscapes, 1);

    // A box instead of a window: the keys typed go to it.
    display.holdPump(true);
    item("Help", "About")->trigger();
    testsupport::key(Qt::Key_Return);
    display.holdPump(false);
    settle();
    ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() == nullptr; })) << "Return did not answer the box";
    closeAll();
}

}  // namespace
}  // namespace platform
