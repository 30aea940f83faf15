// The time slice of stepped runs (see time_slice.h).
#include "platform/values/time_slice.h"

namespace platform {

namespace {
// Shared by every slice and read on each more() call, so setLength also changes slices already
// running.
std::chrono::milliseconds sliceLength{50};
int fixedStepCount = 0;
}  // namespace

bool TimeSlice::more()
{
    // A slice's own limit from ofSteps outranks the global setting: ofSteps(3) allows 3 steps even
    // when fixedStepCount is 10.
    const int limit = limit_ > 0 ? limit_ : fixedStepCount;
    // A count limit, when set, replaces the clock test entirely; steps_ == 0 admits the first step
    // regardless.
    if (steps_ == 0 || (limit > 0 ? steps_ < limit : Clock::now() - start_ < sliceLength)) {
        ++steps_;
        return true;
    }
    return false;
}

std::chrono::milliseconds TimeSlice::length() { return sliceLength; }
void TimeSlice::setLength(std::chrono::milliseconds length) { sliceLength = length; }
void TimeSlice::setFixedSteps(int steps) { fixedStepCount = steps > 0 ? steps : 0; }
int TimeSlice::fixedSteps() { return fixedStepCount; }

}  // namespace platform
