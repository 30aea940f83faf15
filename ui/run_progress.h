// The "Progress..." window of a stepped run (the recalculations, the year
// end, the group-defaults reset): a bar, the run's text, the percentage and
// Cancel. Each timer event of the window works one time slice of the run
// (platform/values/time_slice.h): its steps repeated while the slice lasts,
// or the run's own slice at once where a slice is one transaction of the
// run. The window shows no message of its own: the run tells what it must
// after each slice (no transaction is open then), the caller the rest once
// the window has closed.
#pragma once

#include "platform/values/time_slice.h"

#include <chrono>
#include <functional>
#include <string>

namespace platform {
class KeyedFile;
}

namespace ui {

struct SteppedRun {
    std::function<void()> start;       // when the window has opened
    std::function<void()> step;        // one step, repeated while the slice lasts
    // In place of step: a whole slice's work, for a run that keeps one
    // transaction to a slice.
    std::function<void(platform::TimeSlice&)> slice;
    std::function<void()> cancel;      // Cancel, or the window closed another way
    std::function<bool()> ended;       // nothing more to do
    std::function<bool()> completed;   // ended with everything done
    std::function<int()> percent;
    std::function<void()> afterSlice;  // after start and after each slice: what the run tells
    std::string title = "Processing Records";   // the window's title
    platform::KeyedFile* scanned = nullptr;     // quick-scanned meanwhile; none: AssetMaster
    // The window stays hidden until the run has lasted this long: a run
    // that ends sooner shows nothing (0: shown at once).
    std::chrono::milliseconds shownAfter{0};
    // A run that closing its window would give up and that must not be
    // given up unsaid (a print): until it ends, its window holds it as work
    // under way under this name (ui/unsaved_changes.h), so whatever closes
    // the other windows names it and closes nothing, and the window stays
    // open when the program's end reaches it. Empty: a run that is not.
    std::string heldAs;
};

// Runs the window until the run ends or is cancelled; true when the user
// pressed Cancel. Quick scanning of the run's file is on meanwhile. The
// window closed by anything else gives the run up (cancel) as well: a run
// whose own end state tells whether it ended reads that, not this answer.
bool runProgressWindow(const std::string& text, const SteppedRun& run);

// What one timer event of the window does: one time slice of the run (also
// for driving a run without its window, as a benchmark does).
void workSlice(const SteppedRun& run);

}  // namespace ui
