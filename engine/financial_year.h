// The financial year the engine and the reports work in, derived from the
// register's year end.
//
// The year ends on the year end and starts on the day after the same date
// one year earlier. That date is built with DATE(), which rolls an
// impossible day forward: a year end of 29 February 2008 builds 1 March 2007
// and so starts the year on 2 March 2007.
#pragma once

#include "platform/values/dates.h"

namespace engine {

struct FinancialYear {
    platform::DayNumber yearEnd = 0;     // CNT:YEAR_END
    platform::DayNumber yearStart = 0;   // GLO:YearStart
    int prevYearEndYear = 0;             // GLO:PrevYearEndYear
    int yearEndMonth = 0;                // GLO:YearEndMonth
    int yearEndDay = 0;                  // GLO:YearEndDay
};

// The four financial-year values of a year end (0 gives the values of day 0).
FinancialYear financialYearOf(platform::DayNumber yearEnd);

// The same day and month one year later; 29 February becomes 28 February.
platform::DayNumber nextYearEnd(platform::DayNumber yearEnd);

// The first day of the year after `fy`: the day after its year end, except
// after a year ending on 29 February. The next year then ends on 28 February
// and starts on the day after 28 February, which is the year end itself: that
// day opens the next year and so belongs to it.
platform::DayNumber nextYearStart(const FinancialYear& fy);

}  // namespace engine
