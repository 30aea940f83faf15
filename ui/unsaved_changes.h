// The changes typed into this station's windows and not saved yet, asked
// for in one place: whatever closes windows on its own (Tools > Backup)
// asks first and leaves them all open when one holds a change, so that no
// typed change is thrown away behind its user's back.
//
// Every window that edits stored data registers, for as long as it is
// open, its answer to "do you hold a change?":
//
//     const ui::UnsavedChange unsaved(w, [&] { return record != opened; });
//
// A hand-written window whose fields are its whole state answers by what
// its fields show (ShownFields): a change is what they show now that they
// did not show when the window opened, typed text not yet accepted
// included; a text typed back to what it was is no change. TypedValues
// registers such a window by that rule alone: every window whose values
// the user types (option windows, the export, prompts that make a
// register) takes part without an answer of its own.
//
// Invariants:
//  1. A registration lives exactly as long as its UnsavedChange object; the
//     window it names outlives it (declare it after the window).
//  2. The answers are asked on whichever logical thread asks, so they read
//     only what the window holds (its controls, variables it keeps, a record
//     buffer taken on its own thread), never "the current thread's" buffer.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Window;
}

namespace ui {

class UnsavedChange {
public:
    UnsavedChange(const platform::Window& window, std::function<bool()> holdsChange);
    ~UnsavedChange();
    UnsavedChange(const UnsavedChange&) = delete;
    UnsavedChange& operator=(const UnsavedChange&) = delete;
};

// The titles of the open windows that hold a change, in the order they
// registered; empty when none does.
std::vector<std::string> windowsHoldingChanges();

// What a window's fields (entries, text boxes, spins, drop-downs, check
// boxes and options) show, taken when this is made or settled.
class ShownFields {
public:
    explicit ShownFields(const platform::Window& window);
    // A field shows something else now.
    bool changed() const;
    // What the fields show now is what is stored (after a save, or after
    // the stored record was read again).
    void settle();
    // The same for these fields alone: the program showed stored values in
    // them, while the others keep what the user typed.
    void settle(const std::vector<int>& fields);

private:
    std::vector<std::pair<int, std::string>> snapshot() const;
    const platform::Window& window_;
    std::vector<std::pair<int, std::string>> shown_;
};

// A window registered by what its fields show: it holds a change while a
// field shows something other than what it showed when this was made (the
// window's values shown first), until its values are taken.
//
//     ui::TypedValues typed(w);       // once the window holds its opening values
//     ... typed.settle({sortFeq});    // stored values shown there again
//     ... typed.taken();              // OK used them: nothing is held any more
class TypedValues {
public:
    explicit TypedValues(platform::Window& window);
    void settle() { shown_.settle(); }
    void settle(const std::vector<int>& fields) { shown_.settle(fields); }
    void taken() { taken_ = true; }

private:
    ShownFields shown_;
    bool taken_ = false;
    UnsavedChange registration_;   // last: it asks the two above
};

}  // namespace ui
