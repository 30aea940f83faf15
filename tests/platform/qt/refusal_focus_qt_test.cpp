// The Qt back end offscreen: text an entry refuses, left with Tab, is told
// once, and the keyboard comes back to the entry with the text selected; a
// message box of the window's own thread borrows the keyboard without a
// focus change of the window.
#include "tests/support/qt_screens.h"

#include "platform/qt/qt_display.h"
#include "platform/values/decimal.h"
#include "platform/windows/message_box.h"
#include "platform/windows/rejected.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace platform {
namespace {

// Counts of the events the form's loop saw; the tests read them to check that a refusal is told
// once and that a message box causes no focus change.
struct Heard {
    int rejected = 0, gained = 0, lost = 0;
};

// A rate (a number), a name and a button that asks a question.
void RateForm(Heard& heard)
{
    Decimal rate;
    std::string name;
    Window w(WINDOW("Rates").at(0, 0, 200, 80).controls({
        ENTRY("@n-7.2").at(50, 4, 60, 12).name("?Rate").use(USE(rate)),
        ENTRY("@s20").at(50, 20, 100, 12).name("?Name").use(USE(name)),
        BUTTON("&Ask").at(50, 50, 44, 14).name("?Ask"),
    }));
    w.OPEN();
    // Each event is counted before tellRejected runs, so a rejection is counted even when
    // tellRejected handles it; the continue then skips the Ask check for that event.
    while (w.ACCEPT()) {
        if (EVENT() == Event::GainFocus) ++heard.gained;
        if (EVENT() == Event::LoseFocus) ++heard.lost;
        if (EVENT() == Event::Rejected) ++heard.rejected;
        if (tellRejected(w)) continue;
        // The box is raised by the form's own loop, so it belongs to the window's thread.
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Ask")) MESSAGE("Go on?", "Rates");
    }
}

struct RefusalFocusQt : ::testing::Test {
    RefusalFocusQt() { testsupport::qtApplication(); }
    qt::QtDisplay display;
    Runtime runtime{display};
    Heard heard;

    void settle() { testsupport::settle(runtime, 30); }
    Window& form() { return *testsupport::windowTitled(runtime, "Rates"); }
    QLineEdit* entry(const char* name)
    {
        return qobject_cast<QLineEdit*>(display.controlWidget(form(), form().FEQ(name)));
    }
    // Returns the first visible message box among the top-level widgets, or null when none is
    // shown; the tests use null to prove no box is up.
    QMessageBox* box()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return b;
        return nullptr;
    }
    void answerBox()
    {
        QMessageBox* b = box();
        ASSERT_NE(b, nullptr);
        // Clicks the box's first button, whichever it is, then settles so the form's loop can
        // carry on after MESSAGE returns.
        b->buttons().front()->click();
        settle();
    }
    void key(QWidget* to, Qt::Key k, const QString& text = {})
    {
        // Both events go straight to the given widget, so they are delivered at once and do not
        // depend on which widget has the focus.
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(to, &press);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(to, &release);
    }
    // The form shown, active, with the keyboard in the rate.
    void open()
    {
        // The window must exist and be active before the rate takes the focus, so that the focus
        // events come from an active window.
        runtime.START([this] { RateForm(heard); });
        settle();
        QWidget* top = display.widgetOf(form());
        ASSERT_NE(top, nullptr);
        top->activateWindow();
        settle();
        ASSERT_TRUE(top->isActiveWindow());
        entry("?Rate")->setFocus();
        settle();
    }
};

TEST_F(RefusalFocusQt, TextLeftWithTabIsToldOnceAndSelectedForRetyping)
{
    open();
    QLineEdit* rate = entry("?Rate");
    rate->selectAll();   // "0.00" typed over
    // Each letter becomes its key code by its offset from Key_A: for 'c', the offset is 2, which
    // gives Key_C with the text "c".
    for (QChar c : QStringLiteral("abc")) key(rate, Qt::Key(Qt::Key_A + (c.unicode() - 'a')), QString(c));
    key(rate, Qt::Key_Tab);
    settle();
    ASSERT_NE(box(), nullptr);
    EXPECT_EQ(box()->text(), QStringLiteral("\"abc\" is not a number."));
    answerBox();
    // The streamed text is built only when the check fails, and then box() is not null.
    EXPECT_EQ(box(), nullptr) << "told a second time: " << box()->text().toStdString();
    EXPECT_EQ(heard.rejected, 1);
    EXPECT_EQ(QApplication::focusWidget(), rate);
    EXPECT_EQ(rate->text(), QStringLiteral("abc"));
    EXPECT_EQ(rate->selectedText(), QStringLiteral("abc"));   // typing replaces it
    // Closing the form ends its ACCEPT loop, so the started thread finishes before the fixture is
    // torn down.
    runtime.POST(Event::CloseWindow, 0, form().thread());
    settle();
}

TEST_F(RefusalFocusQt, TheWindowsOwnBoxIsNoFocusChange)
{
    open();
    // The counts are taken after open(), so only the focus events that follow the box are
    // compared.
    const int gained = heard.gained, lost = heard.lost;
    qobject_cast<QPushButton*>(display.controlWidget(form(), form().FEQ("?Ask")))->click();
    settle();
    ASSERT_NE(box(), nullptr);
    EXPECT_TRUE(box()->isActiveWindow());
    answerBox();
    EXPECT_TRUE(display.widgetOf(form())->isActiveWindow());
    EXPECT_EQ(heard.gained, gained);
    EXPECT_EQ(heard.lost, lost);
    runtime.POST(Event::CloseWindow, 0, form().thread());
    settle();
}

}  // namespace
}  // namespace platform
