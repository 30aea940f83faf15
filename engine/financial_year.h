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

}  // namespace engine
