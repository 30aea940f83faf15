// The Qt back end offscreen: keys typed ahead of the program. A form whose
// second and third entries are enabled, and the second selected, only by
// the accept of the first (as a password change checks the old password
// before the new one may be typed) gets its keys all at once, before any
// logical thread runs: each key still lands where it would have had the
// user waited for the program after each one, a character with no key
// code of the window's own ("#") as much as a letter.
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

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

}  // namespace
}  // namespace platform
