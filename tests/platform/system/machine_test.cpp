// The host name and the random numbers of the kernel's source.
#include "platform/system/machine.h"

#include <gtest/gtest.h>

#include <set>
#include <unistd.h>

using namespace platform;

TEST(Machine, NameIsTheHostName)
{
    char name[256] = {};
    // The length passed is one less than the buffer, so the zero-filled last byte stays a
    // terminator even if a long name is cut short.
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(machineName(), name);
}

TEST(Random, StaysInsideItsRangeAndReachesBothEnds)
{
    std::set<long> seen;
    for (int i = 0; i < 2000; ++i) {
        const long v = RANDOM(1, 6);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 6);
        seen.insert(v);
    }
    // With 2000 draws over six values, a missing value almost surely means an end of the range is
    // never produced.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(RANDOM(7, 7), 7);
    // Bounds given in reverse order are still accepted: the draw must lie between -10 and 10, not
    // fail or return a fixed end.
    const long swapped = RANDOM(10, -10);
    EXPECT_GE(swapped, -10);
    EXPECT_LE(swapped, 10);
}

TEST(Random, DrawsDoNotRepeatAcrossAWideRange)
{
    std::set<long> seen;
    for (int i = 0; i < 100; ++i) seen.insert(RANDOM(-2000000000L, 2000000000L));
    EXPECT_GT(seen.size(), 95u);
}
