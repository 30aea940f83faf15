// Whose the keyboard is in the Qt back end: which logical thread's windows
// may take it when they show.
//
// The keyboard belongs to the logical thread the user works in: the thread
// of the window, box, dialog or menu the user last typed or clicked in,
// chose a menu item or pressed a button of, or moved the keyboard to
// (Alt+Tab, a click on another window). A window, box, dialog or notice
// that a thread shows takes the keyboard only when
//
//   1. no thread has it: the program's first window, or the first that the
//      user's act on the program as a whole (the desktop session's end)
//      brings up;
//   2. the keyboard belongs to its thread: a window of the thread has it
//      (the new window opens over it, a box is raised by it), or had it
//      when it went and the keyboard went on only by the program's rules
//      (QtDisplay::giveFocusBack) or the window manager's, never by the
//      user's own move; so a run's next window takes it only where the
//      run's window before it had it;
//   3. or its thread was started (START) by the thread the keyboard
//      belongs to, by Main (whose threads are its menu items' and toolbar
//      buttons') or from outside every thread, and has shown nothing yet:
//      a menu item's window, the run a wizard's Finish starts, the
//      program's start. The user's move elsewhere before then ends that.
//
// Whatever else a thread shows, it shows without the keyboard
// (qt_stacking.cpp): a run's next window, or the box it ends with, while
// the user works on Main leaves Main the keyboard, its open menu and the
// keys typed there.
//
//   keyboardThread_ --user's key, click or move to thread U-------> U (moves+1, heirs cleared)
//        |          --the desktop session's end---------------------> 0 (moves+1)
//        |  ^
//        |  +--a window of T shown with the keyboard (rules 1-3)---- T (heirs cleared)
//        +--START of T by keyboardThread_ (Main, outside)-------> heirs_ += T
//
// An activation that follows the window that had the keyboard going away
// (the window manager's choice, the program's hand-back) is no move of the
// user's: the thread keeps the keyboard until the user acts elsewhere.
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_window.h"

#include "platform/windows/font_dialog.h"
#include "platform/windows/message_box.h"
#include "platform/windows/popup.h"
#include "platform/windows/wait_notice.h"
#include "platform/windows/window.h"

#include <QApplication>
#include <QDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>

namespace platform::qt {

void QtDisplay::threadStarted(int thread, int starter)
{
    // Main starts a thread only for a menu item or a toolbar button: the
    // user's.
    const bool byMain = frame_ && starter == frame_->window().thread();
    if (starter == 0 || byMain || starter == keyboardThread_ || heirs_.count(starter) > 0) heirs_.insert(thread);
    else heirs_.erase(thread);
    // The window a choice on Main opens is the started thread's
    // (qt_keys_on_the_way.cpp).
    if (awaitedThread_ != 0 && starter == awaitedThread_ && !awaitedShown_) awaitedThread_ = thread;
}

bool QtDisplay::mayTakeKeyboard(int thread) const
{
    // Not "a window of the thread is active": the window manager may have
    // activated one only because the window the user works in let a box
    // go (openbox gives the keyboard to a window it finds, which the
    // program's hand-back then corrects).
    return keyboardThread_ == 0 || keyboardThread_ == thread || heirs_.count(thread) > 0;
}

void QtDisplay::keyboardGivenTo(int thread)
{
    // The threads the one before started, still to show something, were
    // its heirs, not this one's.
    if (thread != keyboardThread_) heirs_.clear();
    keyboardThread_ = thread;
    heirs_.erase(thread);
}

void QtDisplay::userActedIn(int thread)
{
    if (thread == 0 || thread == keyboardThread_) return;
    keyboardThread_ = thread;
    ++userMoves_;
    heirs_.clear();
    programActivates_ = nullptr;
}

void QtDisplay::userChose(const Window& w)
{
    if (!releasing_) userActedIn(w.thread());
    // What is typed next is for the window a choice on Main opens.
    if (frame_ && &w == &frame_->window()) awaitChoice(w.thread());
}

void QtDisplay::userActedOnTheProgram()
{
    keyboardThread_ = 0;
    ++userMoves_;
    programActivates_ = nullptr;
}

void QtDisplay::topActivated(QWidget* top)
{
    QWidget* before = activeTop_;
    activeTop_ = top;
    for (auto it = shownWithout_.begin(); it != shownWithout_.end(); ++it) {
        if (it->first != top) continue;
        QPointer<QWidget> keptWith = it->second;
        shownWithout_.erase(it);
        if (keptWith && keptWith->isVisible() && top != programActivates_) {
            activateAsProgram(keptWith);
            return;
        }
        break;
    }
    std::erase_if(shownWithout_, [](const auto& s) { return !s.first; });
    if (top == programActivates_) {
        programActivates_ = nullptr;
        return;
    }
    if (!before || before == top || !before->isVisible()) return;
    userActedIn(threadOfActive(top));
}

int QtDisplay::threadOfActive(QWidget* top) const
{
    if (frame_ && top == frame_->top()) return activeChild_ ? activeChild_->thread() : frame_->window().thread();
    return threadOfWidget(top);
}

int QtDisplay::threadOfWidget(const QWidget* widget) const
{
    if (!widget) return 0;
    const QWidget* top = widget->window();
    for (const auto& [request, box] : boxes_)
        if (box == top) return request->thread;
    for (const auto& [request, notice] : notices_)
        if (notice == top) return request->thread;
    for (const auto& [request, dialog] : fontDialogs_)
        if (dialog == top) return request->thread;
    for (const auto& [request, menu] : menus_)
        if (menu == top) return request->thread;
    const Window* w = windowOfWidget(widget);
    return w ? w->thread() : 0;
}

bool QtDisplay::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        if (releasing_ || !watched->isWidgetType()) return false;
        // Keys held for a wait that has ended since (a hand-back that a
        // window shown with the keyboard, or the user's move, made void) go
        // first, before this one, in the order typed.
        if (!heldKeys_.empty()) releaseKeys();
        // A key on the keyboard's way waits, none of Qt's shortcuts taking
        // it meanwhile (qt_keys_on_the_way.cpp); typed in a window it was
        // not meant for, it is no move of the user's to that window.
        if (const KeyWaits waits = keyMustWait(static_cast<QWidget*>(watched)); waits != KeyWaits::Nothing) {
            if (event->type() == QEvent::KeyPress) {
                heldKeys_.push_back({std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())), nullptr,
                                     userMoves_, waits});
                QTimer::singleShot(0, this, [this] { releaseKeys(); });
            }
            event->accept();
            return true;
        }
        userActedIn(threadOfWidget(static_cast<QWidget*>(watched)));
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (!releasing_ && watched->isWidgetType()) userActedIn(threadOfWidget(static_cast<QWidget*>(watched)));
        return false;
    case QEvent::KeyRelease:
        if (releasing_) return false;
        return holdRelease(*static_cast<QKeyEvent*>(event)) ||
               followPress(watched, *static_cast<QKeyEvent*>(event));
    case QEvent::WindowActivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            topActivated(static_cast<QWidget*>(watched));
        return false;
    case QEvent::Hide:
        // A menu or a drop list closed: the windows that waited for it show.
        if (!deferred_.empty() && watched->isWidgetType() && static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
            QTimer::singleShot(0, this, [this] { showDeferred(); });
        return false;
    default:
        return false;
    }
}

}  // namespace platform::qt
