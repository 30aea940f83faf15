// Which window stays in front and which one has the keyboard, in the Qt
// back end.
//
// A window of its own (not an MDI child), a message box and the font
// dialog belong to an owner: the window opened before them on the same
// logical thread, the thread's top window for a box, and the frame when
// there is none. They are transient for their owner's top-level window,
// so the window manager keeps them above it and brings them to the front
// with it; they take the keyboard focus when they show where their thread
// may take it (qt_keyboard_owner.cpp) and, when they go while they have
// it, hand it back to the window below them on their thread (or the one
// that was active when they opened, or the frame).
//
// A window shown without the keyboard asks the window manager not to give
// it the focus (Qt::WA_ShowWithoutActivating: on X11 a user time of 0,
// which openbox honours). The offscreen platform has no window manager and
// activates every window it shows: there that activation goes back at once
// to the window that had the keyboard, as if it had never been made.
// Showing a window closes every open menu and drop list, so one shown
// without the keyboard waits until none is open: a menu of Main being gone
// through by its keys stays open, and takes them.
//
// A window that a later window of its thread, or a box of its thread,
// blocks takes no input. When it is activated anyway (a click on the frame
// behind a dialog, a click on a blocked MDI child), the activation is
// passed on to what blocks it, as the desktop does for a disabled owner:
// the keys typed next reach the dialog, never a button behind it. The
// frame's MDI area stays usable while the frame is blocked, so a click
// there is judged by the MDI child under the pointer; a click on the
// frame's own empty area, menu or toolbar gives the frame the keyboard,
// even when its area then makes a blocked child active again.
//
// A message box (or a waiting thread's notice) only borrows the keyboard
// from the windows of its thread: their activation moving to the box and
// back is no focus change for them (no LoseFocus, no GainFocus), so a
// window that re-reads or redisplays on regaining the focus never does it
// again because its own box was answered.
//
// Every pass is made one turn of the event loop later, when the window
// manager's own activation has been reported and the core's stack of
// windows is up to date.
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_window.h"

#include "platform/windows/font_dialog.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/wait_notice.h"
#include "platform/windows/window_input.h"

#include <QApplication>
#include <QCursor>
#include <QFontDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace platform::qt {

void stayWith(QWidget* window, QWidget* owner)
{
    if (!window || !owner || !window->isWindow()) return;
    QWidget* ownerWindow = owner->window();
    if (ownerWindow == window) return;
    // Both need their native windows for the hint; creating them shows nothing.
    window->winId();
    ownerWindow->winId();
    if (window->windowHandle() && ownerWindow->windowHandle())
        window->windowHandle()->setTransientParent(ownerWindow->windowHandle());
}

QWidget* QtDisplay::ownerOf(const Window& w) const
{
    const Window* below = nullptr;
    if (Runtime* rt = Runtime::current())
        for (Window* o : rt->openWindows()) {
            if (o == &w) break;
            if (o->thread() == w.thread() && find(*o)) below = o;
        }
    if (below) return widgetOf(*below);
    return frame_ ? frame_->top() : nullptr;
}

QWidget* QtDisplay::ownerOfThread(int thread) const
{
    if (Runtime* rt = Runtime::current())
        if (Window* top = rt->topWindow(thread))
            if (QWidget* w = widgetOf(*top)) return w->window();
    return frame_ ? frame_->top() : nullptr;
}

QWidget* QtDisplay::blockerOf(const Window& w) const
{
    auto shown = [](QWidget* b) { return b && b->isVisible() ? b : nullptr; };
    for (auto& [request, box] : boxes_)
        if (request->thread == w.thread() && shown(box)) return box;
    for (auto& [request, dialog] : fontDialogs_)
        if (request->thread == w.thread() && shown(dialog)) return dialog;
    for (auto& [request, notice] : notices_)
        if (request->thread == w.thread() && shown(notice)) return notice;
    Runtime* rt = Runtime::current();
    Window* top = rt ? rt->topWindow(w.thread()) : nullptr;
    if (!top || top == &w) return nullptr;
    return shown(widgetOf(*top));
}

void QtDisplay::bringForward(QWidget* target)
{
    if (!target || !target->isVisible()) return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(target)) {
        if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
        target = sub->window();
    }
    target->raise();
    activateAsProgram(target);
}

void QtDisplay::activateAsProgram(QWidget* top)
{
    // Active already, it hears of no activation: nothing is on its way.
    programActivates_ = top->isActiveWindow() ? nullptr : top;
    top->activateWindow();
}

const Window* QtDisplay::windowOfWidget(const QWidget* widget) const
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        for (auto& [window, q] : windows_)
            if (q->top() == w) return window;
    return nullptr;
}

// The MDI child (its sub-window) under the pointer; nullptr over anything else.
const Window* QtDisplay::childUnderPointer() const
{
    if (QWidget* under = QApplication::widgetAt(QCursor::pos()))
        for (QWidget* p = under; p; p = p->parentWidget())
            if (qobject_cast<QMdiSubWindow*>(p)) return windowOfWidget(p);
    return nullptr;
}

void QtDisplay::windowActivated(const Window& w)
{
    const Window* activated = &w;
    QTimer::singleShot(0, this, [this, activated] {
        if (!find(*activated)) return;
        const Window* target = activated;
        // The frame's MDI area stays usable: a click there is for the child under the pointer.
        if (frame_ && &frame_->window() == activated)
            if (const Window* child = childUnderPointer()) target = child;
        // A blocked child that the frame's area made active again as the
        // frame came forward (a click on the frame's empty area, its menu
        // or its toolbar) leaves the keyboard with the frame: only a click
        // on the child itself passes its activation on.
        if (target->data().kind == WindowKind::MdiChild && childUnderPointer() != target) {
            QWidget* frame = frame_ ? frame_->top() : nullptr;
            if (frame && frame->isActiveWindow()) return;
        }
        if (QWidget* blocker = blockerOf(*target)) bringForward(blocker);
    });
}

bool QtDisplay::boxUpFor(int thread) const
{
    auto up = [thread](const auto& b) { return b.first->thread == thread && b.second; };
    return std::any_of(boxes_.begin(), boxes_.end(), up) || std::any_of(notices_.begin(), notices_.end(), up);
}

bool QtDisplay::keyboardMoved(const Window& w, bool arrives)
{
    if (boxUpFor(w.thread())) {
        lentToBox_.insert(&w);
        return false;
    }
    if (lentToBox_.count(&w) > 0) {
        // Back from the box: it never lost the focus. One arrival may be
        // reported twice (the frame's activation reaches its MDI child, and
        // so does the MDI area's), so the window counts as lent until the
        // event loop's next turn.
        if (arrives) {
            const Window* back = &w;
            QTimer::singleShot(0, this, [this, back] {
                if (lentToBox_.count(back) > 0 && !boxUpFor(back->thread())) lentToBox_.erase(back);
            });
        }
        return false;
    }
    if (arrives) {
        // Windows whose box went while the keyboard moved on elsewhere lose
        // the focus only now.
        for (auto it = lentToBox_.begin(); it != lentToBox_.end();) {
            const Window* lent = *it;
            if (boxUpFor(lent->thread())) {
                ++it;
                continue;
            }
            it = lentToBox_.erase(it);
            if (find(*lent)) WindowInput(*const_cast<Window*>(lent)).raise(Event::LoseFocus);
        }
    }
    return true;
}

void QtDisplay::giveFocusBack(int thread, QPointer<QWidget> openedFrom)
{
    const int shownBefore = shownInFront_;
    const int movesBefore = userMoves_;
    // Keys typed until the hand-back is made follow it
    // (qt_keys_on_the_way.cpp).
    ++handBacks_;
    handBackShown_ = shownBefore;
    handBackMoves_ = movesBefore;
    QTimer::singleShot(0, this, [this, thread, openedFrom, shownBefore, movesBefore] {
        struct Made {
            QtDisplay& d;
            ~Made()
            {
                --d.handBacks_;
                d.releaseKeys();
            }
        } made{*this};
        // A window shown meanwhile has taken the keyboard: it keeps it; the
        // user who moved it meanwhile keeps it where it went.
        if (shownInFront_ != shownBefore || userMoves_ != movesBefore) return;
        auto shown = [](QWidget* w) { return w && w->isVisible() ? w : nullptr; };
        QWidget* target = nullptr;
        if (Runtime* rt = Runtime::current())
            if (Window* top = rt->topWindow(thread)) target = shown(widgetOf(*top));
        if (!target) target = shown(openedFrom);
        if (!target && frame_) target = shown(frame_->top());
        if (!target) return;
        const Window* back = windowOfWidget(target);
        if (back)
            if (QWidget* blocker = blockerOf(*back)) {
                target = blocker;
                back = nullptr;
            }
        bringForward(target);
        // The keyboard lands in the window itself, on the control its focus
        // is on, never on the frame around it.
        if (back)
            if (QtWindow* q = find(*back)) q->takeKeyboard();
    });
}

namespace {

// Whether showing `window` asks the window manager to give it the focus.
// Qt hands the attribute to the native window only as it makes it, and a
// window of its own has had its native window since it was made
// transient for its owner (stayWith): so the native window is told too.
void activatesOnShow(QWidget* window, bool activates)
{
    window->setAttribute(Qt::WA_ShowWithoutActivating, !activates);
    if (QWindow* native = window->windowHandle()) native->setProperty("_q_showWithoutActivating", !activates);
}

}  // namespace

void QtDisplay::showInFront(QWidget* window, int thread)
{
    if (!window) return;
    withdrawShow(window);
    shownBy(thread);
    if (!mayTakeKeyboard(thread)) {
        if (QApplication::activePopupWidget()) deferred_.emplace_back(window, thread);
        else showWithoutKeyboard(window);
        return;
    }
    keyboardGivenTo(thread);
    ++shownInFront_;
    activatesOnShow(window, true);
    window->show();
    window->raise();
    activateAsProgram(window);
}

void QtDisplay::showWithoutKeyboard(QWidget* window)
{
    QWidget* had = QApplication::activeWindow();
    activatesOnShow(window, false);
    window->show();
    window->raise();
    // It comes up over the windows beneath the one the user works in, not
    // over that one (a box being answered stays readable); the window
    // manager keeps it over its owner all the same.
    if (had && had != window && had->isVisible()) had->raise();
    // The offscreen platform has no window manager to ask: it activates
    // every window it shows.
    if (had && had != window && QGuiApplication::platformName() == QLatin1String("offscreen"))
        shownWithout_.emplace_back(window, had);
}

void QtDisplay::showDeferred()
{
    if (QApplication::activePopupWidget()) return;
    const auto waiting = std::move(deferred_);
    deferred_.clear();
    for (const auto& [window, thread] : waiting)
        if (window) showInFront(window, thread);
}

void QtDisplay::withdrawShow(QWidget* window)
{
    std::erase_if(deferred_, [window](const auto& d) { return d.first == window; });
}

void QtDisplay::showInFrame(QWidget* sub, int thread)
{
    shownBy(thread);
    auto* child = qobject_cast<QMdiSubWindow*>(sub);
    QMdiArea* area = child ? child->mdiArea() : nullptr;
    if (!area || mayTakeKeyboard(thread)) {
        // Inside a frame that has the keyboard, the child it makes active
        // has it.
        if (area && area->window()->isActiveWindow()) keyboardGivenTo(thread);
        sub->show();
        return;
    }
    // The area makes a child it shows its active one: the one the user
    // works in stays active.
    QMdiSubWindow* before = area->currentSubWindow();
    sub->show();
    if (area->currentSubWindow() == child && before != child) area->setActiveSubWindow(before);
}

}  // namespace platform::qt
