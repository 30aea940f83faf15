// A date inside a report's title.
#pragma once

#include "platform/values/dates.h"

#include <string>

namespace reports {

// dd/mm/yyyy (picture D6) without the blank that stands in for a one-digit
// day's leading zero, so every title reads "... 1/03/2025 To 31/08/2025"
// with single blanks; no date is empty.
std::string titleDate(platform::DayNumber day);

}  // namespace reports
