// SelectDate: the date picker behind every calendar button.
//
// Shows one month as a grid of day buttons (six weeks, Sunday first) with
// spin boxes for the month (1 to 12) and the year (1805 to 2075), on the
// caller's thread, and returns the day the user presses. Cancel returns
// the date received (0 stays 0); the close box returns the date shown
// (after a spin change, the first of that month). GLO:Response is 2 on
// return in every case.
#pragma once

#include "platform/values/dates.h"

namespace ui {

platform::DayNumber SelectDate(platform::DayNumber date);

// The picture of a calendar button that carries no caption.
inline constexpr const char* CalendarButtonPicture = "CALENDAR.ICO";

namespace Calendar {
inline constexpr int FirstCell = 13;   // cells 13 to 54; a cell's companion image is cell + 1000
inline constexpr int LastCell = 54;
inline constexpr int CancelButton = 55;
inline constexpr int Companion = 1000;
}  // namespace Calendar

}  // namespace ui
