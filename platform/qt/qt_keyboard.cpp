// The keyboard in a Qt window: which keys the window's own rules answer
// before Qt does, where the keyboard lands when the program or a returning
// window puts it somewhere, and the key that left a control.
//
// Every Alt+letter typed in a window is the window's to answer, as the
// headless driver does: a ShortcutOverride keeps it from Qt's shortcuts
// (the menu bar of the frame around a child, the mnemonics Qt makes of
// "&" in buttons, labels and tabs) and the key press reaches the window.
// There a control's letter ("&Select" for Alt+S) wins over Main's menu
// letters; a letter no control has opens the menu of that letter (the
// window's own, else Main's over its child: QtDisplay::openMenu) or does
// nothing; it never types itself into a field.
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_window.h"

#include "platform/windows/keycodes.h"
#include "platform/windows/window_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>

namespace platform::qt {

QWidget* QtWindow::keyboardWidget(int feq) const
{
    const auto it = items_.find(feq);
    if (it == items_.end()) return nullptr;
    const Control* c = window_.control(feq);
    if (c && c->type() == ControlType::Sheet && it->second.extra && it->second.extra->isVisible()) return it->second.extra;
    return it->second.widget;
}

bool QtWindow::windowKey(int code, const QObject* watched) const
{
    if (code == 0 || main_) return false;
    // Every Alt+letter: a control's, a menu's (the window's own bar, or the
    // frame's over a child), or nothing; never text in a field.
    if (altLetter(code)) return true;
    const int focus = window_.FOCUS();
    const bool pageKey = code == Key::Ctrl + Key::Tab || code == Key::Ctrl + Key::Shift + Key::Tab ||
                         code == Key::Ctrl + Key::PgDn || code == Key::Ctrl + Key::PgUp;
    if (pageKey && window_.keyedSheet()) return true;
    // The arrows along a strip that has the keyboard.
    return (code == Key::Left || code == Key::Right) && isTabBar(watched, focus);
}

int QtWindow::leavingKey(Qt::FocusReason reason)
{
    switch (reason) {
    case Qt::TabFocusReason: return Key::Tab;
    case Qt::BacktabFocusReason: return Key::Shift + Key::Tab;
    case Qt::MouseFocusReason: return Key::MouseLeft;
    default: return 0;
    }
}

bool QtWindow::leftTextWaits() const
{
    // Qt names the widget that takes the keyboard before the one that
    // loses it hears of it.
    QWidget* to = QApplication::focusWidget();
    if (!to) return false;
    if (to == top_.data() || to == body_.data()) return true;
    const auto it = feqOf_.find(to);
    const Control* c = it == feqOf_.end() ? nullptr : window_.control(it->second);
    return c && isCancel(*c);
}

bool QtWindow::switchChild(int code)
{
    if (code != Key::Ctrl + Key::F6 && code != Key::Ctrl + Key::Shift + Key::F6) return false;
    auto* sub = qobject_cast<QMdiSubWindow*>(top_.data());
    QMdiArea* area = mdi_ ? mdi_.data() : sub ? sub->mdiArea() : nullptr;
    if (!area) return false;
    if (code == Key::Ctrl + Key::F6) area->activateNextSubWindow();
    else area->activatePreviousSubWindow();
    return true;
}

void QtWindow::focus(int feq)
{
    QWidget* w = keyboardWidget(feq);
    if (!w) return;
    updating_ = true;
    refreshStates();   // a focused control may have brought its tab forward
    // A child of the frame that is not its current child takes the keyboard
    // only as it becomes current (becameCurrentChild): a control of a child
    // taking the focus makes Qt's area activate that child, over the one
    // the user works in.
    auto* sub = qobject_cast<QMdiSubWindow*>(top_.data());
    focusOwed_ = sub && sub->mdiArea() && sub->mdiArea()->currentSubWindow() != sub;
    if (!focusOwed_) {
        w->setFocus(Qt::OtherFocusReason);
        // What the user types next replaces the entry's text (a refused
        // value typed over, a field the program sends the user to).
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->selectAll();
    }
    updating_ = false;
}

void QtWindow::becameCurrentChild()
{
    if (focusOwed_) focus(window_.FOCUS());
}

void QtWindow::openMenu(int feq)
{
    const auto it = items_.find(feq);
    if (it == items_.end() || !it->second.menu || !menuBar_ || !menuBar_->isEnabled()) return;
    menuBar_->setActiveAction(it->second.menu->menuAction());
}

bool QtWindow::shortcutKey(const QKeyEvent& key)
{
    // A window kept from input (a box of its thread up) takes no shortcut.
    if (!top_ || !top_->isEnabled() || (menuBar_ && !menuBar_->isEnabled())) return false;
    const QKeySequence typed(key.keyCombination());
    // A letter of the menu bar drops its menu down.
    if (menuBar_ && (key.modifiers() & Qt::AltModifier))
        for (QAction* a : menuBar_->actions())
            if (a->isEnabled() && a->isVisible() && QKeySequence::mnemonic(a->text()) == typed) {
                menuBar_->setActiveAction(a);
                return true;
            }
    // An item's key: the item's own action, or the one the window holds
    // for it while the item is hidden.
    for (const auto& [feq, item] : items_)
        for (QAction* a : {item.action.data(), item.keyAction.data()})
            if (a && a->isEnabled() && a->isVisible() && !a->shortcut().isEmpty() && a->shortcut() == typed) {
                a->trigger();
                return true;
            }
    return false;
}

void QtWindow::takeKeyboard()
{
    if (!top_ || main_) return;
    // A window still blocked (the box's answer not yet taken) takes it as
    // soon as it is free again (setBlocked).
    keyboardOwed_ = !top_->isEnabled();
    if (keyboardOwed_) return;
    for (QWidget* has = QApplication::focusWidget(); has; has = has->parentWidget())
        if (has == top_) return;   // already inside the window
    const auto usable = [this](int feq) {
        QWidget* w = keyboardWidget(feq);
        return w && w->isVisible() && w->isEnabled() ? w : nullptr;
    };
    // The control the window's focus is on; when that one cannot take the
    // keyboard now (a button disabled meanwhile), the default button, else
    // the first control that can.
    int feq = window_.FOCUS();
    if (!usable(feq)) {
        feq = 0;
        for (int f : window_.order())
            if (const Control* c = window_.control(f); c && c->type() == ControlType::Button && c->d.isDefault && usable(f))
                feq = f;
        for (int f : window_.order())
            if (const Control* c = window_.control(f); !feq && c && takesFocus(c->type()) && !c->d.skip && usable(f))
                feq = f;
    }
    if (QWidget* w = usable(feq)) {
        w->setFocus(Qt::ActiveWindowFocusReason);
        if (feq != window_.FOCUS()) WindowInput(window_).focus(feq);
    }
}

}  // namespace platform::qt
