// The drift check's byte rule, case by case.
#include "upgrade/drift_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace upgrade;

namespace {

// Builds a string from integer byte values, because the structures hold zero bytes and a string
// literal would end at the first one.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s.push_back(char(b));
    return s;
}

// Gives a Drift's name for failure messages only; "?" covers any value outside the three listed
// cases.
const char* name(Drift d)
{
    switch (d) {
    case Drift::Same: return "Same";
    case Drift::Changed: return "Changed";
    case Drift::NotCompared: return "NotCompared";
    }
    return "?";
}

TEST(DriftCheck, ByteRule)
{
    // "1Qln", no send string (first zero), no owner (second zero), then the
    // attribute byte, key count, memo count and a record length of 20.
    const std::string head = "1Qln" + bytes({0, 0});
    const std::string tail = bytes({0x3C, 1, 0, 20, 0, 0, 0, 0x16, 0x00});
    struct Case {
        const char* what;
        std::string stored, current;
        Drift want;
    };
    // Worked numbers: head is six bytes, so the cut case keeps head plus the attribute byte and
    // key count and is expected Changed. In the skipped-run cases, stored 0x04 2 and current 0x3C
    // 5 differ, yet they count as Same because the skip runs through current's zero after them.
    const std::vector<Case> cases{
        {"identical", head + tail, head + tail, Drift::Same},
        {"last byte differs", head + tail, head + tail.substr(0, tail.size() - 1) + "\x01", Drift::Changed},
        {"driver differs", head + tail, "1Tps" + bytes({0, 0}) + tail, Drift::Changed},
        {"send string differs before the second zero", "1Qln" + std::string("A") + bytes({0, 0}) + tail,
         "1Qln" + std::string("B") + bytes({0, 0}) + tail, Drift::Changed},
        // After the stored copy's second zero, bytes up to and including the
        // current structure's next zero byte do not count.
        {"attribute byte and key count skipped", head + bytes({0x04, 2, 0, 20}), head + bytes({0x3C, 5, 0, 20}), Drift::Same},
        {"a difference after the skipped run counts", head + bytes({0x04, 2, 0, 20}), head + bytes({0x3C, 5, 0, 21}),
         Drift::Changed},
        {"stored longer than current: only current's length + 1 compared", head + tail + "EXTRA", head + tail, Drift::Same},
        {"current longer than stored", head + tail, head + tail + "X", Drift::Changed},
        {"older 16-bit stored form is not compared", "Qln" + bytes({0, 0}) + tail, head + tail, Drift::NotCompared},
        {"both in the older form are compared", "Qln" + bytes({0, 0, 7}), "Qln" + bytes({0, 0, 7}), Drift::Same},
        {"empty stored structure (a damaged record)", "", head + tail, Drift::NotCompared},
        {"cut stored structure", (head + tail).substr(0, 8), head + tail, Drift::Changed},
    };
    // EXPECT_EQ rather than ASSERT lets every case run and report with its label, even after one
    // fails.
    for (const Case& c : cases) {
        const Drift got = compareStructures(c.stored, c.current);
        EXPECT_EQ(got, c.want) << c.what << ": expected " << name(c.want) << ", got " << name(got);
    }
}

// Three equal pairs of large inputs must each compare Same: 39999 bytes with no zero byte, a "1"
// followed by 39998 zero bytes, and 50000 bytes of '1'.
TEST(DriftCheck, LongestStructuresStayInsideTheBuffer)
{
    const std::string big(39999, 'x');
    // substr(1) drops one byte, so with the leading "1" the structure stays at 39999 bytes.
    std::string stored = "1" + big.substr(1);
    EXPECT_EQ(compareStructures(stored, stored), Drift::Same);
    std::string zeros = "1" + std::string(39998, '\0');
    EXPECT_EQ(compareStructures(zeros, zeros), Drift::Same);
    EXPECT_EQ(compareStructures(std::string(50000, '1'), std::string(50000, '1')), Drift::Same);
}

}  // namespace
