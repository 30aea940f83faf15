// A user at the real Qt widgets, offscreen: mouse clicks and keys sent as
// Qt events to the widgets the Qt back end made, so what the program hears
// comes through the back end's own signals and event filters, as on a
// screen. The caller lets Qt and the logical threads run afterwards
// (testsupport::settle).
#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <string>

namespace testsupport {

namespace detail {
// A mouse event at `at` in the widget, delivered to its top-level window as
// the screen delivers it (to the widget itself when it has no window yet).
inline void mouse(QEvent::Type type, QWidget* w, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QWidget* top = w->window();
    QWindow* window = top->windowHandle();
    const QPointF global(w->mapToGlobal(at));
    const QPointF local = window ? QPointF(top->mapFromGlobal(global.toPoint())) : QPointF(at);
    QMouseEvent event(type, local, global, button, held, Qt::NoModifier);
    if (window) QApplication::sendEvent(window, &event);
    else QApplication::sendEvent(w, &event);
}
}  // namespace detail

// The pointer moved to `at` in the widget (its middle by default) and the
// left button (or `button`) pressed there, not yet released: the window
// finds the widget under the pointer and gives it the keyboard as a press
// does.
inline void mouseDown(QWidget* w, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    if (at == QPoint(-1, -1)) at = w->rect().center();
    detail::mouse(QEvent::MouseMove, w, at, Qt::NoButton, Qt::NoButton);
    detail::mouse(QEvent::MouseButtonPress, w, at, button, button);
}

// The button pressed by mouseDown released at the same place.
inline void mouseUp(QWidget* w, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    if (at == QPoint(-1, -1)) at = w->rect().center();
    detail::mouse(QEvent::MouseButtonRelease, w, at, button, Qt::NoButton);
}

// A left click (or one of `button`) at `at` in the widget (its middle by
// default), delivered to its top-level window as the screen delivers it:
// the window finds the widget under the pointer and gives it the keyboard
// as a click does (and the right button asks for its context menu).
inline void click(QWidget* w, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    if (at == QPoint(-1, -1)) at = w->rect().center();
    detail::mouse(QEvent::MouseButtonPress, w, at, button, button);
    detail::mouse(QEvent::MouseButtonRelease, w, at, button, Qt::NoButton);
}

// A key pressed and released where the keyboard is: an open menu (a menu
// takes every key while it is up), else the widget with the keyboard, or
// the active window itself when none of its widgets has it.
inline void key(Qt::Key k, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* to = QApplication::activePopupWidget();
    if (!to) to = QApplication::focusWidget();
    if (!to) to = QApplication::activeWindow();
    if (!to) return;
    QKeyEvent press(QEvent::KeyPress, k, modifiers, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, k, modifiers, text);
    QApplication::sendEvent(to, &release);
}

// A key with modifiers (Alt+B, Ctrl+Tab) pressed where the keyboard is, as
// the window system delivers it: the window's shortcuts (menu letters,
// button letters) see it before the widget does.
inline void shortcutKey(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* to = QApplication::focusWidget();
    if (!to) to = QApplication::activeWindow();
    if (to) QTest::keyClick(to, k, modifiers);
}

// Text typed a character at a time where the keyboard is.
inline void type(const QString& text)
{
    for (QChar c : text) {
        const Qt::Key k = c.isLetter() ? Qt::Key(Qt::Key_A + (c.toUpper().unicode() - 'A'))
                        : c.isDigit()  ? Qt::Key(Qt::Key_0 + (c.unicode() - '0'))
                        : c == ' '     ? Qt::Key_Space
                                       : Qt::Key_unknown;
        key(k, QString(c));
    }
}

// A click on a row (0-based) of a list, in its first shown column.
inline void clickRow(QAbstractItemView* list, int row, int column = 0)
{
    const QRect cell = list->visualRect(list->model()->index(row, column));
    click(list->viewport(), cell.center());
}

// A tab (0-based) of a tab bar clicked.
inline void clickTab(QTabBar* bar, int index) { click(bar, bar->tabRect(index).center()); }

// A row (0-based) of a drop list picked: the list opened, the row under
// the pointer (or reached with the arrow keys), then Enter.
inline void pickFromDropList(QComboBox* box, int row)
{
    box->setFocus(Qt::MouseFocusReason);
    box->showPopup();
    QAbstractItemView* view = box->view();
    view->setCurrentIndex(view->model()->index(row, 0));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}

// The message box on the screen; nullptr when none is.
inline QMessageBox* shownBox()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) return b;
    return nullptr;
}

// The shown box's button with this text clicked; false when there is none.
inline bool answerBox(const QString& button)
{
    QMessageBox* box = shownBox();
    if (!box) return false;
    for (QAbstractButton* b : box->buttons())
        if (b->text().remove(QLatin1Char('&')) == button) {
            click(b);
            return true;
        }
    return false;
}

}  // namespace testsupport
