// Tests of the day-number calendar, DATE's roll-forward, times and the
// stored DATE/TIME forms.
#include "platform/values/dates.h"

#include <gtest/gtest.h>

using namespace platform;

// Day numbers count days from 28 Dec 1800, which is day 0 and means no date; in every row the
// weekday equals the day number mod 7, so 0 is Sunday and day 4, 1 Jan 1801, is a Thursday.
TEST(Dates, DayNumbersAndTheirParts)
{
    struct Row { int m, d, y; DayNumber day; int weekday; };
    const Row rows[] = {
        {12, 28, 1800, 0, 0},      // the origin itself is "no date"
        {12, 29, 1800, 1, 1},
        {1, 1, 1801, 4, 4},        // a Thursday
        {1, 1, 2000, 72687, 6},    // a Saturday
        {2, 29, 2000, 72746, 2},   // a Tuesday
        {12, 31, 9999, 2994626, 5},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DATE(r.m, r.d, r.y), r.day) << r.d << "/" << r.m << "/" << r.y;
        EXPECT_EQ(DAYOFWEEK(r.day), r.weekday) << r.day;
        // Day 0 has no parts to check; what no date gives for its parts is checked by the loop
        // below.
        if (r.day != 0) {
            EXPECT_EQ(DAY(r.day), r.d);
            EXPECT_EQ(MONTH(r.day), r.m);
            EXPECT_EQ(YEAR(r.day), r.y);
        }
    }
    // A day number before day 1 or after 31 Dec 9999 (day 2994626) is no date at all.
    for (DayNumber bad : {0, -5, 2994627})
        EXPECT_EQ(DAY(bad) + MONTH(bad) + YEAR(bad), 0) << bad;
}

// Out-of-range days and months roll forward: 30 Feb 2023 is two days past 28 Feb, so 2 Mar; month
// 13 is January of the next year, month 0 December and month -1 November of the year before; day 0
// of March 2024 is 29 Feb; day 366 of January 2023 is 1 Jan 2024.
TEST(Dates, ImpossibleDaysAndMonthsRollForward)
{
    struct Row { int m, d, y; int em, ed, ey; };
    const Row rows[] = {
        {2, 30, 2023, 3, 2, 2023},   {2, 29, 2023, 3, 1, 2023},  {2, 29, 2024, 2, 29, 2024},
        {13, 1, 2023, 1, 1, 2024},   {13, 31, 2023, 1, 31, 2024}, {0, 15, 2023, 12, 15, 2022},
        {25, 1, 2023, 1, 1, 2025},   {-1, 1, 2023, 11, 1, 2022},  {4, 31, 2023, 5, 1, 2023},
        {3, 0, 2024, 2, 29, 2024},   {1, 366, 2023, 1, 1, 2024},
    };
    for (const Row& r : rows)
        EXPECT_EQ(DATE(r.m, r.d, r.y), DATE(r.em, r.ed, r.ey)) << r.d << "/" << r.m << "/" << r.y;
    // The month after a period: DATE(month + 1, 1, year) - 1 is its last day.
    EXPECT_EQ(DAY(DATE(12 + 1, 1, 2023) - 1), 31);
    // Years 0 and 10000 lie outside the calendar and give no date rather than rolling.
    EXPECT_EQ(DATE(1, 1, 0), 0);
    EXPECT_EQ(DATE(1, 1, 10000), 0);
}

TEST(Dates, CalendarFacts)
{
    // The century rule: 1900 is not a leap year, 2000 is.
    EXPECT_TRUE(isLeapYear(2000));
    EXPECT_FALSE(isLeapYear(1900));
    EXPECT_TRUE(isLeapYear(2024));
    EXPECT_EQ(daysInMonth(2, 2023), 28);
    EXPECT_EQ(daysInMonth(2, 2024), 29);
    // Unlike DATE, daysInMonth does not roll month 13 forward; it gives 0.
    EXPECT_EQ(daysInMonth(13, 2024), 0);
    EXPECT_TRUE(isValidDate(2, 29, 2024));
    EXPECT_FALSE(isValidDate(2, 29, 2023));
    // 1 Jan 1800 lies before the origin, so it is not a valid date.
    EXPECT_FALSE(isValidDate(1, 1, 1800));
    EXPECT_FALSE(isValidDate(0, 0, 0));
}

TEST(Dates, AgeCountsWholeYears)
{
    // Only whole years count: the day before the 40th anniversary still gives 39, and no date as
    // the start gives 0.
    EXPECT_EQ(AGE(DATE(6, 15, 1980), DATE(6, 14, 2020)), 39);
    EXPECT_EQ(AGE(DATE(6, 15, 1980), DATE(6, 15, 2020)), 40);
    EXPECT_EQ(AGE(0, DATE(1, 1, 2020)), 0);
    // The one-argument AGE measures to TODAY, so the test clock fixes it; setting 0, 0 goes back
    // to the real clock, which the other tests rely on.
    setTestClock(DATE(1, 1, 2021), 0);
    EXPECT_EQ(AGE(DATE(6, 15, 1980)), 40);
    setTestClock(0, 0);
}

TEST(Dates, TestClockAndRealClock)
{
    setTestClock(DATE(3, 4, 2025), makeTime(13, 5, 0));
    EXPECT_EQ(TODAY(), DATE(3, 4, 2025));
    EXPECT_EQ(CLOCK(), makeTime(13, 5, 0));
    setTestClock(0, 0);
    // The real clock varies, so only its bounds are checked.
    EXPECT_GE(YEAR(TODAY()), 2024);
    TimeValue now = CLOCK();
    EXPECT_GE(now, 1);
    EXPECT_LE(now, 8640000);
}

TEST(Times, PartsAndLimits)
{
    // A time is hundredths of a second since midnight plus one, so midnight is 1 and 0 stays free
    // for no time: 23:59:59.99 is 23*360000 + 59*6000 + 59*100 + 99 + 1 = 8640000.
    EXPECT_EQ(makeTime(0, 0, 0), 1);
    TimeValue t = makeTime(23, 59, 59, 99);
    EXPECT_EQ(t, 8640000);
    EXPECT_EQ(timeHours(t), 23);
    EXPECT_EQ(timeMinutes(t), 59);
    EXPECT_EQ(timeSeconds(t), 59);
    EXPECT_EQ(timeHundredths(t), 99);
    // Hours, minutes or seconds out of range give 0, no time, and the parts of an out-of-range
    // value are all 0.
    EXPECT_EQ(makeTime(24, 0, 0), 0);
    EXPECT_EQ(makeTime(-1, 0, 0), 0);
    EXPECT_EQ(timeHours(0) + timeMinutes(-3) + timeSeconds(9000000), 0);
}

TEST(StoredForms, DatesAndTimesRoundTripAndRejectDamage)
{
    DayNumber d = DATE(2, 29, 2024);
    // A stored date holds the day in the low byte, the month in the next and the year in the top
    // 16 bits.
    EXPECT_EQ(packDate(d), 29u | 2u << 8 | 2024u << 16);
    EXPECT_EQ(unpackDate(packDate(d)), d);
    EXPECT_EQ(packDate(0), 0u);
    EXPECT_EQ(unpackDate(0), 0);
    // Unpacking checks the date, so 29 Feb in a plain year, month 13 or all-ones bytes give no
    // date.
    EXPECT_EQ(unpackDate(29u | 2u << 8 | 2023u << 16), 0);  // 29 Feb in a plain year
    EXPECT_EQ(unpackDate(1u | 13u << 8 | 2023u << 16), 0);
    EXPECT_EQ(unpackDate(0xFFFFFFFFu), 0);
    TimeValue t = makeTime(9, 30, 15, 42);
    // A stored time holds hundredths, seconds, minutes and hours from the low byte up; no time
    // packs to 0, and 0 unpacks to midnight.
    EXPECT_EQ(packTime(t), 42u | 15u << 8 | 30u << 16 | 9u << 24);
    EXPECT_EQ(unpackTime(packTime(t)), t);
    EXPECT_EQ(packTime(0), 0u);
    EXPECT_EQ(unpackTime(0), 1);  // all-zero bytes are midnight
    EXPECT_EQ(unpackTime(0xFFFFFFFFu), 0);
}
