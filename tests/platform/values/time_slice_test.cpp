// The time slice that paces every stepped run: its first step, its fixed
// step counts and its clock, without timing anything.
#include "platform/values/time_slice.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::FixedSliceSteps;
using platform::TimeSlice;

// The slice is taken by value, and the count of true answers from more() is capped at most so that
// a slice with time left cannot loop for ever.
int stepsOf(TimeSlice slice, int most = 100000)
{
    int n = 0;
    while (n < most && slice.more()) ++n;
    return n;
}

TEST(TimeSlice, FixedStepsGiveTheSameStepsOnAnyMachine)
{
    struct Case {
        int fixed;
        int steps;
    };
    for (const Case c : {Case{1, 1}, Case{3, 3}, Case{25, 25}}) {
        // While this object lives, every new TimeSlice allows exactly c.fixed steps. When it is
        // destroyed, the setting goes back to 0, as the check after the loop expects.
        FixedSliceSteps fixed(c.fixed);
        EXPECT_EQ(stepsOf(TimeSlice()), c.steps) << "fixed " << c.fixed;
    }
    EXPECT_EQ(TimeSlice::fixedSteps(), 0) << "the setting is put back";
    EXPECT_EQ(stepsOf(TimeSlice::ofSteps(4)), 4);
    // Even with zero steps asked, more() answers true once.
    EXPECT_EQ(stepsOf(TimeSlice::ofSteps(0)), 1) << "a slice always allows its first step";
}

TEST(TimeSlice, TheClockEndsASliceAfterItsFirstStep)
{
    const auto before = TimeSlice::length();
    // The length is shared by all slices and is put back at the end so later tests see it
    // unchanged.
    TimeSlice::setLength(std::chrono::milliseconds(0));
    EXPECT_EQ(stepsOf(TimeSlice()), 1) << "an empty slice still takes one step";
    TimeSlice::setLength(std::chrono::hours(1));
    TimeSlice slice;
    EXPECT_EQ(stepsOf(slice, 1000), 1000) << "a slice with time left allows every step asked";
    TimeSlice::setLength(before);
    // The restored length is expected to be 50 ms.
    EXPECT_EQ(TimeSlice::length(), std::chrono::milliseconds(50));
}

}  // namespace
