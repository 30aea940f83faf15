// Dates and times as the runtime counts them.
//
// A date is a day number counted from 28 December 1800 (1 January 1801 is
// day 4); 0 means "no date". A time is hundredths of a second since
// midnight plus one (1 is midnight, 0 means "no time"). Calendar arithmetic is
// built on <chrono>; DATE() keeps the runtime's rule that impossible days and
// months roll forward (DATE(2, 30, 2023) is 2 March 2023, month 13 is January
// of the next year, month 0 December of the year before).
#pragma once

#include <cstdint>

namespace platform {

using DayNumber = std::int32_t;
using TimeValue = std::int32_t;

DayNumber DATE(int month, int day, int year);
int DAY(DayNumber d);
int MONTH(DayNumber d);
int YEAR(DayNumber d);
// 0 Sunday .. 6 Saturday, the runtime's d % 7.
int DAYOFWEEK(DayNumber d);
int daysInMonth(int month, int year);
bool isLeapYear(int year);
// A date with day, month and year that exist (1801..9999); false for 0.
bool isValidDate(int month, int day, int year);

DayNumber TODAY();
TimeValue CLOCK();
// Whole years between birth and asOf (asOf defaults to today).
int AGE(DayNumber birth, DayNumber asOf = 0);

// Time parts: hours 0-23, minutes, seconds, hundredths.
TimeValue makeTime(int hours, int minutes, int seconds, int hundredths = 0);
int timeHours(TimeValue t);
int timeMinutes(TimeValue t);
int timeSeconds(TimeValue t);
int timeHundredths(TimeValue t);

// Storage forms inside records: DATE is 4 bytes (day, month, 16-bit year),
// TIME is 4 bytes (hundredths, seconds, minutes, hours). An impossible stored
// value reads as 0.
std::uint32_t packDate(DayNumber d);
DayNumber unpackDate(std::uint32_t stored);
std::uint32_t packTime(TimeValue t);
TimeValue unpackTime(std::uint32_t stored);

// For tests: makes TODAY() and CLOCK() answer fixed values (0: the clock).
void setTestClock(DayNumber today, TimeValue now);

}  // namespace platform
