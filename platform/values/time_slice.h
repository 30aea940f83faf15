// How much a stepped run does per timer event of its window.
//
// A run (a recalculation, a roll-over, a report, an export, a file
// manager's action) works in steps, and each timer event of its window does
// as many steps as fit in one slice of the clock: about 50 ms, so the window
// repaints, Cancel is seen within a slice and other windows stay usable,
// while the run goes at the speed of the work and not of the timer. Every
// run of the program is paced by this one mechanism.
//
//   TimeSlice slice;
//   while (!run.ended() && slice.more()) run.step();
//
// Guarantees:
//  1. more() is asked before each step; it always allows the first step
//     of a slice, however long the step then takes.
//  2. After that, more() answers true while the slice's time has not run
//     out (steady clock), and each true answer counts a step.
//  3. With a fixed number of steps set (tests, benchmarks), a slice allows
//     exactly that many steps whatever the clock says, so a test sees the
//     same steps per event on any machine.
#pragma once

#include <chrono>

namespace platform {

class TimeSlice {
public:
    using Clock = std::chrono::steady_clock;

    // A slice that starts now.
    TimeSlice() : start_(Clock::now()) {}
    // A slice of exactly `steps` steps, whatever the clock says.
    static TimeSlice ofSteps(int steps)
    {
        TimeSlice s;
        s.limit_ = steps > 0 ? steps : 1;
        return s;
    }

    // Asked before each step: true when it fits in the slice (always for
    // the first).
    bool more();
    // The steps the slice has allowed so far.
    int steps() const { return steps_; }

    // The length of every slice (50 ms unless set).
    static std::chrono::milliseconds length();
    static void setLength(std::chrono::milliseconds length);
    // Slices of exactly `steps` steps each (0: by the clock again).
    static void setFixedSteps(int steps);
    static int fixedSteps();

private:
    Clock::time_point start_;
    int steps_ = 0;
    int limit_ = 0;   // 0: the setting's
};

// Fixes the steps of every slice for a scope (a test's), putting back the
// setting before it at its end.
class FixedSliceSteps {
public:
    explicit FixedSliceSteps(int steps) : before_(TimeSlice::fixedSteps()) { TimeSlice::setFixedSteps(steps); }
    ~FixedSliceSteps() { TimeSlice::setFixedSteps(before_); }
    FixedSliceSteps(const FixedSliceSteps&) = delete;
    FixedSliceSteps& operator=(const FixedSliceSteps&) = delete;

private:
    int before_;
};

}  // namespace platform
