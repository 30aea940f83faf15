// Derivation of the financial-year values from a year end.
#include "engine/financial_year.h"

namespace engine {

using namespace platform;

FinancialYear financialYearOf(DayNumber yearEnd)
{
    FinancialYear fy;
    fy.yearEnd = yearEnd;
    fy.prevYearEndYear = YEAR(yearEnd) - 1;
    fy.yearEndMonth = MONTH(yearEnd);
    fy.yearEndDay = DAY(yearEnd);
    // Year end 30 June 2024 gives prevYearEndYear 2023 and yearStart DATE(6, 30, 2023) + 1, which
    // is 1 July 2023.
    fy.yearStart = DATE(fy.yearEndMonth, fy.yearEndDay, fy.prevYearEndYear) + 1;
    return fy;
}

DayNumber nextYearEnd(DayNumber yearEnd)
{
    const int month = MONTH(yearEnd);
    const int day = DAY(yearEnd);
    const int year = YEAR(yearEnd) + 1;
    // Without this, DATE(2, 29, 2009) would roll forward to 1 March and the next year would end a
    // day late.
    if (month == 2 && day == 29) return DATE(2, 28, year);
    return DATE(month, day, year);
}

DayNumber nextYearStart(const FinancialYear& fy)
{
    return financialYearOf(nextYearEnd(fy.yearEnd)).yearStart;
}

}  // namespace engine
