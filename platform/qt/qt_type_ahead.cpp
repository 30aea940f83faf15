// Keys typed ahead of the program (see QtDisplay::holdKey).
//
// Qt hands a key to the widget with the keyboard at once, while what the
// key before it started runs later, on the window's logical thread: a Tab
// out of an entry whose accept enables and selects the next entry would
// otherwise move on before that entry can take the keyboard, and the keys
// typed after it would land in whatever control Qt found instead. So a key
// typed in a window waits while an accept or a selection is queued on that
// window, and goes on after each pump, one at a time, each to the control
// that has the keyboard then; a key whose own input is queued again holds
// the rest of its window's keys back until that is handled too. The hold
// is the window's own: keys typed in another window meanwhile go on at
// once. A window blocked by another of its thread, or holding its input
// during work, takes nothing now: its queue does not hold keys back.
//
// A key is its press and its release: the release of a held press is held
// with it and goes after it to the widget the press went to, so a Space
// typed ahead onto the button the accept selects presses it whole (a press
// alone would leave the button drawn down and never pressed).
//
// Where a held key goes: where the keyboard is once its window's input has
// been handled, so long as only the program's rules moved it there (the
// next entry, the form the accept opened, the window beneath one that
// closed: qt_keyboard_owner.cpp keeps every other thread's windows from
// taking it); when the user has moved the keyboard to another thread's
// window since, the window it was typed in gets it, or nothing does. So no
// key typed on Main reaches a window that appeared after it.
//
// The headless driver runs every thread until it waits after each key, so
// it delivers keys this way too.
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_window.h"

#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <set>

namespace platform::qt {

bool QtDisplay::inputPending(const Window& w) const
{
    // Only what may move the keyboard: the accept of a control left, a
    // control selected. Keys behind other queued input (a list's scrolling
    // keys, say) change nothing by waiting and would only overtake the
    // mouse, which is never held.
    return find(w) && w.isOpen() && !w.blocked() && !w.inputHeld() &&
           (w.hasPending(Event::Accepted) || w.hasPending(Event::Selected));
}

bool QtDisplay::holdKey(const Window& w, const QKeyEvent& key)
{
    if (releasing_) return false;
    const bool behindHeld =
        std::any_of(heldKeys_.begin(), heldKeys_.end(), [&w](const HeldKey& k) { return k.typedIn == &w; });
    if (!behindHeld && !inputPending(w)) return false;
    heldKeys_.push_back({std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key.clone())), &w, userMoves_});
    wake();
    return true;
}

bool QtDisplay::holdRelease(const QKeyEvent& key)
{
    // The latest held key of the same key: its press, still without its
    // release, holds this release.
    for (auto it = heldKeys_.rbegin(); it != heldKeys_.rend(); ++it) {
        if (it->event->key() != key.key()) continue;
        if (it->event->type() != QEvent::KeyPress) return false;
        heldKeys_.push_back(
            {std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key.clone())), it->typedIn, it->moves, it->waits});
        return true;
    }
    return false;
}

bool QtDisplay::followPress(QObject* watched, const QKeyEvent& key)
{
    const auto at = pressedAt_.find(key.key());
    if (at == pressedAt_.end()) return false;
    const QPointer<QWidget> to = at->second;
    pressedAt_.erase(at);
    if (!to || to == watched) return false;
    const std::unique_ptr<QKeyEvent> release(static_cast<QKeyEvent*>(key.clone()));
    deliverKey(to, *release);
    return true;
}

QWidget* QtDisplay::heldKeyTarget(const HeldKey& key) const
{
    if (key.event->type() == QEvent::KeyRelease) {
        const auto at = pressedAt_.find(key.event->key());
        return at == pressedAt_.end() ? nullptr : at->second.data();
    }
    if (key.moves == userMoves_) {
        // Where the keyboard is, or where the program is moving it.
        if (QWidget* popup = QApplication::activePopupWidget()) return popup;
        if (activationOnTheWay()) return keyTargetIn(programActivates_);
        // As Qt sends a key: to the widget with the keyboard, else to the
        // active window itself.
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : QApplication::activeWindow();
    }
    // The user took the keyboard elsewhere meanwhile: the key is the
    // window's it was typed in.
    if (!key.typedIn) return nullptr;
    const QtWindow* q = find(*key.typedIn);
    QWidget* own = q ? q->controlWidget(key.typedIn->FOCUS()) : nullptr;
    return own && own->isVisible() && own->isEnabled() ? own : nullptr;
}

void QtDisplay::releaseKeys()
{
    settleChoice();
    std::set<const Window*> waiting;   // windows whose held keys wait
    for (auto it = heldKeys_.begin(); it != heldKeys_.end();) {
        // A key on the keyboard's way holds back every key typed after it.
        if ((it->waits == KeyWaits::HandBack && handBackOnItsWay()) ||
            (it->waits == KeyWaits::Choice && awaitedThread_ != 0))
            break;
        // A key whose window closed waits for nothing: that window's input
        // was handled.
        if (it->typedIn && (waiting.count(it->typedIn) > 0 || inputPending(*it->typedIn))) {
            waiting.insert(it->typedIn);
            ++it;
            continue;
        }
        const QPointer<QWidget> to = heldKeyTarget(*it);
        // One that went on its way waits, with those after it, until the
        // window it reaches takes input again: its thread has yet to take
        // the answer of the box that went.
        if (it->waits != KeyWaits::Nothing && it->event->type() == QEvent::KeyPress && to && takesInputLater(*to))
            break;
        const std::unique_ptr<QKeyEvent> key = std::move(it->event);
        it = heldKeys_.erase(it);
        if (key->type() == QEvent::KeyPress) pressedAt_[key->key()] = to;
        else pressedAt_.erase(key->key());
        // With no widget to take it (its window closed and nothing else
        // active) the key goes nowhere, as one typed then would.
        if (to) deliverKey(to, *key);
    }
}

bool QtDisplay::takesInputLater(const QWidget& to) const
{
    const Window* w = windowOfWidget(&to);
    Runtime* rt = Runtime::current();
    return w && w->inputHeld() && rt && rt->canRun(w->thread());
}

void QtDisplay::deliverKey(QWidget* to, QKeyEvent& key)
{
    releasing_ = true;
    bool taken = false;
    if (key.type() == QEvent::KeyPress && frame_ && to->window() == frame_->top()) {
        // Qt asks the widget first whether the key is its own (a window's
        // own Alt+letter is: qt_keyboard.cpp), then tries it as a shortcut.
        QKeyEvent asked(QEvent::ShortcutOverride, key.key(), key.modifiers(), key.text(), key.isAutoRepeat(),
                        ushort(key.count()));
        asked.ignore();
        QCoreApplication::sendEvent(to, &asked);
        taken = !asked.isAccepted() && frame_->shortcutKey(key);
    }
    if (!taken) QCoreApplication::sendEvent(to, &key);
    releasing_ = false;
}

}  // namespace platform::qt
