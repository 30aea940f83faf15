// The "Progress..." window of a stepped run (the recalculations, the year
// end, the group-defaults reset, a print, the backup): a bar, the run's
// text, the percentage and Cancel. Each timer event of the window works one
// time slice of the run (platform/values/time_slice.h): its steps repeated
// while the slice lasts, or the run's own slice at once where a slice is
// one transaction of the run. The window shows no message of its own: the
// run tells what it must after each slice (no transaction is open then),
// the caller the rest once the window has closed.
//
// A run is work under way until it ends (ui/unsaved_changes.h): whatever
// closes this station's other windows names it and closes nothing, and the
// program's end (the desktop session's included) leaves it running. So a
// run ends only by itself or by the user's own giving up in its window (its
// Cancel, Escape, its close box), which the caller tells with what became
// of the work.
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
    // Given up by the user; called again as the window closes, whatever
    // the run's end: a run that ended ignores it (and lets go of what it
    // still holds).
    std::function<void()> cancel;
    std::function<bool()> ended;       // nothing more to do
    std::function<bool()> completed;   // ended with everything done
    // Whole percent done; empty for a run without a measure (a pack): the
    // window then shows no bar and no percentage until "Process Completed".
    std::function<int()> percent;
    std::function<void()> afterSlice;  // after start and after each slice: what the run tells
    // For a run that goes on by itself between the events (a pack): true
    // once it can no longer be given up (its last part has begun). The
    // window then says so, its Cancel is disabled, and it stays until the
    // run has ended (Escape and the close box close nothing). Given up
    // before that, such a run ends at its next look: the window says it is
    // being cancelled and stays until it has ended, so that what follows
    // is told at once.
    std::function<bool()> pastCancel;
    std::string title = "Processing Records";   // the window's title
    platform::KeyedFile* scanned = nullptr;     // quick-scanned meanwhile; none: AssetMaster
    // The window stays hidden until the run has lasted this long: a run
    // that ends sooner shows nothing (0: shown at once).
    std::chrono::milliseconds shownAfter{0};
    // The name the run is held under while it goes on (empty: the window's
    // text, else its title): "Printing Asset Listing to /tmp/a.pdf".
    std::string heldAs;
};

// Runs the window until the run ends or the user gives it up; true when he
// did (Cancel, Escape or the close box: each cancels the run). Quick
// scanning of the run's file is on meanwhile. A run whose own end state
// tells whether it ended reads that, not this answer: a Cancel that comes
// as the run ends finds it ended.
bool runProgressWindow(const std::string& text, const SteppedRun& run);

// What one timer event of the window does: one time slice of the run (also
// for driving a run without its window, as a benchmark does).
void workSlice(const SteppedRun& run);

}  // namespace ui
