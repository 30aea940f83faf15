// The Qt back end offscreen: keys typed ahead of the program. A form whose
// second and third entries are enabled, and the second selected, only by
// the accept of the first (as a password change checks the old password
// before the new one may be typed) gets its keys all at once, before any
// logical thread runs: each key still lands where it would have had the
// user waited for the program after each one, a character with no key
// code of the window's own ("#") as much as a letter, and a Space onto the
// OK that the last accept selects presses it. Keys typed in another
// window meanwhile are not held behind that form's accept.
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace platform {
namespace {

struct Typed {
    std::string first, second, third;
    int accepts = 0;   // of the third entry
    bool okPressed = false;
};

void ChainForm(Typed& typed)
{
    Window w(WINDOW("Chain").at(0, 0, 200, 90).controls({
        ENTRY("@s12").at(50, 4, 80, 12).name("?First").use(USE(typed.first)),
        ENTRY("@s12").at(50, 20, 80, 12).name("?Second").use(USE(typed.second)),
        ENTRY("@s12").at(50, 36, 80, 12).name("?Third").use(USE(typed.third)),
        BUTTON("OK").at(50, 60, 44, 14).name("?Ok").isDefault(),
        BUTTON("Cancel").at(100, 60, 44, 14).name("?Cancel").isCancel(),
    }));
    w.OPEN();
    const int first = w.FEQ("?First"), second = w.FEQ("?Second"), third = w.FEQ("?Third"), ok = w.FEQ("?Ok");
    w.DISABLE(second, third);
    w.DISABLE(ok);
    while (w.ACCEPT()) {
        if (EVENT() != Event::Accepted) continue;
        if (FIELD() == first) {
            w.ENABLE(second, third);
            w.DISABLE(first);
            w.SELECT(second);
        } else if (FIELD() == third) {
            ++typed.accepts;
            w.ENABLE(ok);
            w.SELECT(ok);
        } else if (FIELD() == ok) {
            typed.okPressed = true;
        }
    }
}

// A window of another thread, with one entry.
void OtherForm(std::string& note)
{
    Window w(WINDOW("Other").at(0, 0, 160, 40).controls({ENTRY("@s20").at(10, 10, 120, 12).name("?Note").use(USE(note))}));
    w.OPEN();
    while (w.ACCEPT()) {
    }
}

struct TypeAheadQt : ::testing::Test {
    TypeAheadQt() { testsupport::qtApplication(); }
    qt::QtDisplay display;
    Runtime runtime{display};
    Typed typed;

    void settle() { testsupport::settle(runtime, 30); }
    Window& form() { return *testsupport::windowTitled(runtime, "Chain"); }
    QWidget* control(const char* name) { return display.controlWidget(form(), form().FEQ(name)); }
    void open()
    {
        runtime.START([this] { ChainForm(typed); });
        settle();
        QWidget* top = display.widgetOf(form());
        ASSERT_NE(top, nullptr);
        top->activateWindow();
        settle();
        ASSERT_TRUE(top->isActiveWindow());
        control("?First")->setFocus();
        settle();
    }
    void close()
    {
        runtime.POST(Event::CloseWindow, 0, form().thread());
        settle();
    }
    // The first entry typed and left with Tab: its accept, which enables
    // and selects the second, is still to come.
    void firstLeft()
    {
        testsupport::type("old");
        testsupport::key(Qt::Key_Tab);
    }
};

TEST_F(TypeAheadQt, KeysTypedBeforeTheNextEntryIsEnabledLandInIt)
{
    open();
    // No thread runs between these keys: the Tab's accept of the first
    // entry, which enables and selects the second, is still to come when
    // the second's text and the Tabs after it are typed.
    testsupport::type("old");
    testsupport::key(Qt::Key_Tab);
    testsupport::type("ne#w");
    testsupport::key(Qt::Key_Tab);
    testsupport::type("ag#ain");
    testsupport::key(Qt::Key_Tab);
    settle();
    EXPECT_EQ(typed.first, "old");
    EXPECT_EQ(typed.second, "ne#w");
    EXPECT_EQ(typed.third, "ag#ain");
    EXPECT_EQ(typed.accepts, 1);
    EXPECT_EQ(qobject_cast<QLineEdit*>(control("?Second"))->text(), QStringLiteral("ne#w"));
    EXPECT_EQ(QApplication::focusWidget(), control("?Ok"));
    EXPECT_FALSE(typed.okPressed);
    // Keys typed once the program has caught up go straight on: the OK
    // the last Tab left selected takes Enter.
    testsupport::key(Qt::Key_Return, "\r");
    settle();
    EXPECT_TRUE(typed.okPressed);
    close();
}

// A Space typed ahead onto the OK that the last accept selects presses
// it: its release follows its press there, so the button is pressed, not
// left drawn down.
TEST_F(TypeAheadQt, ASpaceTypedAheadOntoTheSelectedOkPressesIt)
{
    open();
    firstLeft();
    testsupport::type("new");
    testsupport::key(Qt::Key_Tab);
    testsupport::type("again");
    testsupport::key(Qt::Key_Tab);
    testsupport::key(Qt::Key_Space, " ");
    settle();
    EXPECT_EQ(typed.third, "again");
    EXPECT_TRUE(typed.okPressed) << "the Space pressed OK";
    auto* ok = qobject_cast<QPushButton*>(control("?Ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_FALSE(ok->isDown()) << "OK left drawn down";
    close();
}

// Keys typed in another window while the form's accept is still to come
// go there at once; those typed in the form before the user went there
// wait for that accept and land in the form, in the entry it selected.
TEST_F(TypeAheadQt, KeysTypedInAnotherWindowAreNotHeldBehindTheFormsAccept)
{
    std::string note;
    runtime.START([&note] { OtherForm(note); });
    settle();
    open();
    firstLeft();
    testsupport::type("ne#w");
    // No logical thread runs until the pump is let go: the form's accept
    // stays to come while the user goes to the other window and types.
    display.holdPump(true);
    Window& other = *testsupport::windowTitled(runtime, "Other");
    auto* entry = qobject_cast<QLineEdit*>(display.controlWidget(other, other.FEQ("?Note")));
    ASSERT_NE(entry, nullptr);
    display.widgetOf(other)->activateWindow();
    for (int i = 0; i < 10 && !display.widgetOf(other)->isActiveWindow(); ++i) QApplication::processEvents();
    ASSERT_TRUE(display.widgetOf(other)->isActiveWindow());
    testsupport::click(entry);
    ASSERT_EQ(QApplication::focusWidget(), entry);
    testsupport::type("xyz");
    EXPECT_EQ(entry->text(), QStringLiteral("xyz")) << "held behind the other window's accept";
    display.holdPump(false);
    settle();
    EXPECT_EQ(qobject_cast<QLineEdit*>(control("?Second"))->text(), QStringLiteral("ne#w"))
        << "the form's keys went to its selected entry";
    EXPECT_EQ(entry->text(), QStringLiteral("xyz"));
    close();
    runtime.POST(Event::CloseWindow, 0, other.thread());
    settle();
}

}  // namespace
}  // namespace platform
