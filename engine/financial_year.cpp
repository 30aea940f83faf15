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
    fy.yearStart = DATE(fy.yearEndMonth, fy.yearEndDay, fy.prevYearEndYear) + 1;
    return fy;
}

}  // namespace engine
