// Keys typed ahead of the program (see QtDisplay::holdKey).
//
// Qt hands a key to the widget with the keyboard at once, while what the
// key before it started runs later, on the window's logical thread: a Tab
// out of an entry whose accept enables and selects the next entry would
// otherwise move on before that entry can take the keyboard, and the keys
// typed after it would land in whatever control Qt found instead. So a key
// waits while an accept or a selection is queued on a window whose thread
// takes it next, and
// goes on after each pump, one at a time, each to the control that has the
// keyboard then; a key whose own input is queued again holds the rest back
// until that is handled too. A window blocked by another of its thread, or
// holding its input during work, takes nothing now: its queue does not
// hold keys back. The headless driver runs every thread until it waits
// after each key, so it delivers keys this way too.
#include "platform/qt/qt_display.h"

#include "platform/windows/window.h"

#include <QApplication>
#include <QWidget>

namespace platform::qt {

bool QtDisplay::inputPending() const
{
    // Only what may move the keyboard: the accept of a control left, a
    // control selected. Keys behind other queued input (a list's scrolling
    // keys, say) change nothing by waiting and would only overtake the
    // mouse, which is never held.
    for (const auto& [w, q] : windows_)
        if (w->isOpen() && !w->blocked() && !w->inputHeld() &&
            (w->hasPending(Event::Accepted) || w->hasPending(Event::Selected)))
            return true;
    return false;
}

bool QtDisplay::holdKey(const QKeyEvent& key)
{
    if (releasing_) return false;
    if (heldKeys_.empty() && !inputPending()) return false;
    heldKeys_.push_back(std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(key.clone())));
    wake();
    return true;
}

void QtDisplay::releaseKeys()
{
    while (!heldKeys_.empty() && !inputPending()) {
        const std::unique_ptr<QKeyEvent> key = std::move(heldKeys_.front());
        heldKeys_.pop_front();
        // With no widget to take it (its window closed and nothing else
        // active) the key goes nowhere, as one typed then would.
        QWidget* to = QApplication::focusWidget();
        if (!to) continue;
        releasing_ = true;
        QCoreApplication::sendEvent(to, key.get());
        releasing_ = false;
    }
}

}  // namespace platform::qt
