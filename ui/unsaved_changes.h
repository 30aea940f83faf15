// The work held in this station's windows that closing them would throw
// away, asked for in one place: whatever closes windows on its own (Main's
// register actions, File Management, Tools > Backup, the program's end)
// asks first and leaves them all open when one holds work, naming it, so
// that nothing is thrown away behind its user's back. Work is held in two
// ways:
//   a typed change   typed into a window and not saved yet
//   work under way   work the window runs that has not ended (a print going
//                    out from its progress window): closing the window
//                    would give it up
//
// Every window that edits stored data registers, for as long as it is
// open, its answer to "do you hold a change?":
//
//     const ui::UnsavedChange unsaved(w, [&] { return record != opened; });
//
// and a window that runs work registers it under the name the user knows
// it by:
//
//     const ui::WorkHolder held(w, ui::HeldWork::UnderWay, [&] { return !ended; }, "Printing Asset Listing");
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
//  1. A registration lives exactly as long as its WorkHolder object; the
//     window it names, if it names one, outlives it (declare it after the
//     window).
//  2. The answers are asked on whichever logical thread asks, so they read
//     only what the window holds (its controls, variables it keeps, a record
//     buffer taken on its own thread), never "the current thread's" buffer.
//  3. There is one list of registrations: every question about held work,
//     of either kind, and about a run holding the register, is answered
//     from it.
//  4. Each piece of work is named once: a run held by no window (RunHeld)
//     stands for the work under way of the windows on its thread, and
//     equal names are said once.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Window;
}

namespace ui {

enum class HeldWork {
    TypedChange,   // typed and not saved
    UnderWay,      // running and not ended
};

// What an open window holds: the kind, and its name (the window's title for
// a typed change, the work's own name for work under way).
struct WorkHeld {
    HeldWork kind;
    std::string name;
    bool operator==(const WorkHeld&) const = default;
};

// What a run holds besides its own work.
enum class RunHolds {
    ItsWork,
    // The register as well: the run changes it in one transaction from its
    // start to its end (a year end, a group-defaults reset), so whatever
    // else would change the register (Main's Tools > Recalculate
    // Depreciation, another year end) is refused while it runs, naming it.
    TheRegister,
};

// A window's registration: while `window` is open and `holds` answers true,
// it holds work of this kind, named `name` (empty: the window's title).
class WorkHolder {
public:
    WorkHolder(const platform::Window& window, HeldWork kind, std::function<bool()> holds, std::string name = {});
    ~WorkHolder();
    WorkHolder(const WorkHolder&) = delete;
    WorkHolder& operator=(const WorkHolder&) = delete;

protected:
    // Held by no window: while it lives and `holds` answers true; with
    // `register_`, the register too (RunHolds).
    WorkHolder(HeldWork kind, std::function<bool()> holds, std::string name, RunHolds register_);
};

// Work under way that spans several windows and the gaps between them (a
// year end: its recalculation, its roll-over, the pack and the new year's
// recalculation), held under `name` for as long as this object lives,
// whichever of its windows is open then, or none. The work under way of
// every window on the logical thread that made it is the run's: named by
// the run alone, whatever name the window holds it under.
class RunHeld : public WorkHolder {
public:
    explicit RunHeld(std::string name, RunHolds holds = RunHolds::ItsWork);
};

// A typed change's registration, named by the window's title.
class UnsavedChange : public WorkHolder {
public:
    UnsavedChange(const platform::Window& window, std::function<bool()> holdsChange)
        : WorkHolder(window, HeldWork::TypedChange, std::move(holdsChange))
    {
    }
};

// The work the open windows and the runs hold, in the order they
// registered, each once; empty when none holds any.
std::vector<WorkHeld> workHeld();

// The titles of the open windows that hold a typed change, in the order
// they registered; empty when none does.
std::vector<std::string> windowsHoldingChanges();

// The runs that hold the register now, as work held under their names,
// each once; empty when none does.
std::vector<WorkHeld> runsHoldingTheRegister();

// What a box says of held work that an action would throw away: each kind
// with its names, typed changes first, then what to do first and why
// (`because`, e.g. "Backup closes this station's other windows.").
std::string heldWorkMessage(const std::vector<WorkHeld>& held, const std::string& because);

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
