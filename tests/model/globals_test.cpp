// The process-wide globals start with their documented values, and the
// shared queues are ordinary queues of their entries.
#include "model/globals.h"
#include "model/queues.h"

#include <gtest/gtest.h>

using namespace model;

// Pins the starting state before any test changes it: the two text globals, empty register name,
// path and open settings, and zero for the date and both group settings.
TEST(Globals, InitialValues)
{
    EXPECT_EQ(GLO_VersionText, "Version 1.38");
    EXPECT_EQ(GLO_AppName, "TARVEL");
    EXPECT_EQ(GLO_RegisterName, "");
    EXPECT_EQ(GLO_RegisterPath, "");
    EXPECT_EQ(GLO_RegisterOpen, "");
    EXPECT_EQ(Cur_Date, 0);
    EXPECT_EQ(GLO_SortGrp, 0);
    EXPECT_EQ(GLO_GrpCode, 0);

    // MonthNames is indexed from 1, so months[m - 1] is its entry m; each name is blank-padded to
    // nine characters, the length of "September", as the size check below requires.
    const char* months[] = {"January  ", "February ", "March    ", "April    ", "May      ", "June     ",
                            "July     ", "August   ", "September", "October  ", "November ", "December "};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(MonthNames[std::size_t(m)], months[m - 1]) << m;
        EXPECT_EQ(MonthNames[std::size_t(m)].size(), 9u) << m;
    }
}

TEST(SharedQueues, SortedQueueOrdersByDescriptionIgnoringCase)
{
    // SortedQueue is shared by the whole process, so it is emptied first and last to keep other
    // tests' entries out of the order and count.
    SortedQueue.FREE();
    const std::pair<int, const char*> entries[] = {{3, "zeta"}, {1, "Alpha"}, {2, "beta"}};
    for (const auto& [num, desc] : entries) {
        SortedQueue->NUM = std::int16_t(num);
        SortedQueue->DESC = desc;
        SortedQueue.ADD();
    }
    // Case-blind: "Alpha" < "beta" < "zeta", so NUMs come out 1, 2, 3; the check only passes if
    // each ADD kept the values set before it.
    SortedQueue.SORT(platform::by(&SortedQueueEntry::DESC).noCase());
    std::string order;
    for (const SortedQueueEntry& e : SortedQueue.entries()) order += std::to_string(e.NUM);
    EXPECT_EQ(order, "123");
    SortedQueue.FREE();

    // One entry added to RateQueue must give RECORDS of 1.
    RateQueue->YEAR = 1;
    RateQueue->RATE = platform::Decimal(25);
    RateQueue.ADD();
    EXPECT_EQ(RateQueue.RECORDS(), 1);
    RateQueue.FREE();
}
