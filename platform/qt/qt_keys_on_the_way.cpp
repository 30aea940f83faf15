// Keys typed while the keyboard is on its way to a window, in the Qt back
// end: they go where the keyboard is going, not where it is for a moment.
//
// Two moments move the keyboard without the user:
//
//  1. A choice on Main (a menu item, a toolbar button, an item's key)
//     opens a window, on Main's own thread or on one Main starts for it.
//     Until that window (or a box instead of it) is up and waits for input,
//     the keys typed are held for it, none reaching Main's menu bar
//     meanwhile; then they go to it, in the order typed, each behind the
//     input the ones before raised there (qt_type_ahead.cpp). When nothing
//     shows (the choice opened nothing, its thread ended) they go where the
//     keyboard is. A user who moves to another window meanwhile, or a box
//     of another thread that comes up with the keyboard, stops the holding
//     of what is typed next; what was held stays the window's.
//
//  2. The program hands the keyboard back (a box or a window that had it
//     went: QtDisplay::giveFocusBack) or activates a window for it. The
//     window manager gives the focus to a window of its own choosing first
//     (openbox: the one beneath the box), and Qt sends the keys there until
//     the program's activation arrives, tens of milliseconds later or more
//     on a busy machine. Keys typed from the moment a hand-back is asked
//     until it is made are held; keys that reach another top level while
//     the program's activation is on its way go to the window it
//     activates. So a key typed at Main just after its box goes never
//     presses a button of a run's window that came up beneath the box.
//     A window shown with the keyboard before the hand-back is made takes
//     it instead (its activation is then the one on its way), and a move
//     of the user's own (Alt+Tab, a click) ends the hand-back: the keys
//     typed after it go where the user went.
//
//   choice on Main --awaitChoice--> awaitedThread_ = Main's thread
//        | START by the awaited thread, nothing shown yet ---> the new thread
//        | a show of the awaited thread -----------------------> awaitedShown_
//        v settleChoice (after each pump): shown and waiting for input,
//          ended, or Main back in ACCEPT with nothing shown --> 0, keys go
//
// A popup (a menu, a drop list) open now takes the keys as Qt sends them:
// the user is in it.
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_window.h"

#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <QApplication>
#include <QWidget>

namespace platform::qt {

bool QtDisplay::activationOnTheWay() const
{
    return programActivates_ && programActivates_->isVisible() && !programActivates_->isActiveWindow();
}

bool QtDisplay::handBackOnItsWay() const
{
    // A window shown with the keyboard since has taken it (its activation
    // is on its way instead); the user's own move since is where the keys
    // go now.
    return handBacks_ > 0 && shownInFront_ == handBackShown_ && userMoves_ == handBackMoves_;
}

QtDisplay::KeyWaits QtDisplay::keyMustWait(const QWidget* at) const
{
    if (QApplication::activePopupWidget()) return KeyWaits::Nothing;
    const bool forTheChoice = awaitedThread_ != 0 && awaitHolding_ && userMoves_ == awaitMoves_;
    if (forTheChoice) return KeyWaits::Choice;
    if (handBackOnItsWay()) return KeyWaits::HandBack;
    // Behind keys that still wait for a hand-back, in the order typed.
    for (const HeldKey& k : heldKeys_)
        if (k.waits == KeyWaits::HandBack) return k.waits;
    if (activationOnTheWay() && at && at->window() != programActivates_) return KeyWaits::HandBack;
    return KeyWaits::Nothing;
}

QWidget* QtDisplay::keyTargetIn(QWidget* top) const
{
    if (!top) return nullptr;
    const Window* w = windowOfWidget(top);
    // The frame's keys go to its active child, as Qt sends them there.
    if (w && frame_ && w == &frame_->window() && activeChild_) w = activeChild_;
    if (const QtWindow* q = w ? find(*w) : nullptr)
        if (QWidget* own = q->controlWidget(w->FOCUS());
            own && own->isVisible() && own->isEnabled() && own->focusPolicy() != Qt::NoFocus)
            return own;
    QWidget* focus = top->focusWidget();
    return focus && focus->isVisible() ? focus : top;
}

void QtDisplay::awaitChoice(int thread)
{
    awaitedThread_ = thread;
    awaitedShown_ = false;
    awaitHolding_ = true;
    awaitMoves_ = userMoves_;
}

void QtDisplay::shownBy(int thread)
{
    if (awaitedThread_ == 0) return;
    if (thread == awaitedThread_) awaitedShown_ = true;
    // Another thread's box or window that comes up with the keyboard is
    // answered first: what is typed now is its.
    else if (mayTakeKeyboard(thread)) awaitHolding_ = false;
}

void QtDisplay::settleChoice()
{
    if (awaitedThread_ == 0) return;
    Runtime* rt = Runtime::current();
    const int thread = awaitedThread_;
    const bool alive = rt && rt->alive(thread);
    Window* top = rt ? rt->topWindow(thread) : nullptr;
    if (awaitedShown_) {
        // Its window takes the keys once it has set itself up.
        if (alive && rt->canRun(thread)) return;
        if (top && !top->waitsForInput() && !boxUpFor(thread)) return;
        if (top && inputPending(*top)) return;
    } else if (alive) {
        // Nothing shown yet: only Main back at its own input, having
        // started nothing for the choice, has done with it.
        const bool mainDone = frame_ && thread == frame_->window().thread() && top == &frame_->window() &&
                              top->waitsForInput() && top->pending() == 0;
        if (!mainDone) return;
    }
    awaitedThread_ = 0;
    // The keys held for it are its window's now (a box's: typed nowhere
    // in particular), each behind what the ones before raised there.
    const Window* typedIn = awaitedShown_ && !boxUpFor(thread) ? top : nullptr;
    for (HeldKey& k : heldKeys_)
        if (k.waits == KeyWaits::Choice) {
            k.waits = KeyWaits::Nothing;
            k.typedIn = typedIn;
            k.moves = awaitMoves_;
        }
}

}  // namespace platform::qt
