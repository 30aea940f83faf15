// The depreciation of one asset for the twelve periods of the financial year.
//
// One calculation serves both sides of an asset: the book side (cost,
// residual, book method codes) and the tax side (tax cost, tax residual, the
// initial allowance, tax method codes and the tax-override list). The caller
// gathers the side's fields from the asset record into a DepreciationInput,
// calls calculateDepreciation() and stores the result back; nothing here
// reads or writes a file, so one calculation never sees another's working
// values.
//
// Period 1 is the month after the year-end month, period 12 the year-end
// month. Every amount is exact; a working value of two places is rounded half
// away from zero when it is formed, and a monthly amount is the annual amount
// divided exactly and then cut toward zero to whole cents.
//
// Invariants of every calculation (checked by the tests):
//   1. For the capped methods (straight line, reducing balance, sum of
//      digits, variable write-off), prior + the year's amounts never exceeds
//      cost - residual - allowance unless the prior alone already did; then
//      the first charged period brings the total back to exactly that cap,
//      and the year charges nothing else. A remainder never takes the total
//      past the cap.
//   2. A base (cost - residual - allowance) at or below 0 charges nothing;
//      a positive prior over it is brought back to 0 once, never below.
//   3. The first day of a financial year is in period 1, and in no period of
//      the year before (29 February ends a year ending on it and opens the
//      next). An asset with a start date begins in the first period its
//      start date allows, this year or the next; life years count from that
//      first charged year, and each life year's share is charged once.
//   4. A life-year method without a start date charges nothing and reports
//      no life year; a life year is reported only when it fits the stored
//      field (1 to MaxLifeYear).
//   5. The stored start date is never changed; periods before the start
//      period are 0.
#pragma once

#include "engine/financial_year.h"
#include "platform/values/decimal.h"
#include "platform/values/dates.h"

#include <array>
#include <optional>

namespace engine {

using platform::Decimal;
using platform::DayNumber;

enum class Side { Book, Tax };

enum class Method {
    None,
    StraightLine,
    ReducingBalance,
    SumOfDigits,
    ImmediateWriteOff,
    VariableWriteOff,
    WriteOffByYearEnd,
};

// The method of a stored code: book 1, 2, 3, 4, 6, 7; tax 1 to 5. Any other
// code, and a tax code carrying the transfer selection mark (+128), is None.
Method bookMethod(int code);
Method taxMethod(int code);

// The write-off schedule of a variable write-off asset: its life in years
// and the percent written off in each life year.
struct WriteOffSchedule {
    int years = 0;
    std::array<Decimal, 20> rates{};   // rates[0] is life year 1
};

struct DepreciationInput {
    Side side = Side::Book;
    Method method = Method::None;
    DayNumber startDate = 0;         // d0, as stored
    char storedIndicator = 'N';      // full year in the first year: 'Y'
    bool listed = false;             // tax only: on the tax-override list
    Decimal cost;
    Decimal residual;
    Decimal initialRate;             // tax only: percent of cost, never depreciated
    Decimal prior;                   // accumulated before this year
    Decimal rate;                    // straight line, reducing balance
    int lifeYears = 0;               // sum of digits
    const WriteOffSchedule* schedule = nullptr;   // variable write-off; null: none found
};

// The largest life year the asset record can hold (one byte).
inline constexpr int MaxLifeYear = 255;

struct DepreciationResult {
    std::array<Decimal, 12> amounts{};   // periods 1..12 at [0..11]
    std::optional<int> lifeYear;         // written by the life-year methods
    bool scheduleMissing = false;        // variable write-off without a schedule
};

DepreciationResult calculateDepreciation(const DepreciationInput& in, const FinancialYear& fy);

// The life year a life-year method (sum of digits, variable write-off)
// charges whole in the year `fy`: none when the year charges nothing or is
// split at the anniversary of the start (the end of one life year, the
// beginning of the next). No schedule is needed.
std::optional<int> wholeLifeYear(const DepreciationInput& in, const FinancialYear& fy);

// Whether the tax-override list gives the asset its full first year in the
// year `fy`: it is listed, carries no prior tax depreciation, starts before
// the next year's first day, and the year's start-period rule reads its
// start (a start within the year, or a variable write-off's anniversary
// without the full-year indicator). Such a year charges the whole first-year amount,
// however few of its periods have passed.
bool listingGivesFullYear(const DepreciationInput& in, const FinancialYear& fy);

// The initial allowance: initial rate / 100 x cost, rounded to cents.
Decimal initialAllowance(const Decimal& initialRate, const Decimal& cost);

}  // namespace engine
