// The depreciation calculation: start period, the methods, monthly amounts,
// remainders and the cap.
//
// Rounding happens only in the two helpers below, where a two-place working
// value is formed: toCents() rounds half away from zero, cutToCents() cuts
// toward zero (monthly amounts). Everything between is exact.
//
// The cap holds exactly. The period where the cap stops the loop takes no
// remainder (for every method, reducing balance included), and a remainder
// added after a loop that ran through is limited to what is left under the
// cap. Without both, the accumulated depreciation ended a few cents past the
// cap and the next year charged a negative catch-up.
#include "engine/depreciation.h"

#include <algorithm>
#include <utility>

namespace engine {

using namespace platform;

namespace {

Decimal toCents(const Decimal& v) { return v.roundTo(2); }
Decimal cutToCents(const Decimal& v) { return v.truncateTo(2); }

struct MethodCode {
    int code;
    Method method;
};

constexpr MethodCode bookCodes[] = {
    {1, Method::StraightLine},      {2, Method::ReducingBalance},
    {3, Method::SumOfDigits},       {4, Method::ImmediateWriteOff},
    {6, Method::VariableWriteOff},  {7, Method::WriteOffByYearEnd},
};

constexpr MethodCode taxCodes[] = {
    {1, Method::StraightLine},      {2, Method::ReducingBalance},
    {3, Method::VariableWriteOff},  {4, Method::ImmediateWriteOff},
    {5, Method::WriteOffByYearEnd},
};

template <std::size_t N>
Method lookup(const MethodCode (&table)[N], int code)
{
    for (const auto& mc : table)
        if (mc.code == code) return mc.method;
    return Method::None;
}

// The working values of one calculation; nothing outlives run().
class DepreciationRun {
public:
    DepreciationRun(const DepreciationInput& in, const FinancialYear& fy)
        : in_(in), fy_(fy), nextYearStart_(nextYearStart(fy)), indicator_(in.storedIndicator)
    {
        allowance_ = in.side == Side::Tax ? initialAllowance(in.initialRate, in.cost) : Decimal{};
        cap_ = in.cost - in.residual - allowance_;
        running_ = in.prior;
    }

    DepreciationResult run();
    std::optional<int> wholeLifeYear();

private:
    // Book: sum of digits and variable write-off; tax: variable write-off.
    bool isLifeYearMethod() const
    {
        return in_.method == Method::VariableWriteOff ||
               (in_.side == Side::Book && in_.method == Method::SumOfDigits);
    }
    bool fullFirstYear() const { return indicator_ == 'Y'; }
    // A listed tax asset: full first year, no day-16 push.
    bool listed() const { return in_.side == Side::Tax && in_.listed; }

    bool prepare();
    int periodOf(DayNumber d) const;
    DayNumber yearEndInYear(int year) const;
    int lifeYear() const;
    bool splitYear() const { return !fullFirstYear() && startPeriod_ > 1; }
    void StartPeriod(DayNumber working);
    void StraightLine();
    void ReducingBalance();
    void ImmediateWriteOff();
    void WriteOffByYearEnd();
    void LifeYearMethod();

    void chargeBase();
    Decimal share(int lifeYear) const;
    int chargeCapped(int from, int to, const Decimal& monthly);
    void addRemainder(int period, Decimal remainder);
    Decimal& amount(int period) { return out_.amounts[static_cast<std::size_t>(period - 1)]; }

    const DepreciationInput& in_;
    const FinancialYear& fy_;
    const DayNumber nextYearStart_;
    DepreciationResult out_;
    char indicator_;           // working copy of the full-year indicator
    int startPeriod_ = 13;
    int divisor_ = 0;
    int months_ = 0;
    Decimal allowance_;
    Decimal cap_;
    Decimal running_;
};

// Sets the start period, divisor and months of the year; false when the
// year charges nothing.
bool DepreciationRun::prepare()
{
    const DayNumber d0 = in_.startDate;
    if (d0 > fy_.yearEnd) return false;
    // Without a start date a life-year method has no life year to charge.
    if (d0 == 0 && isLifeYearMethod()) return false;

    if (d0 < fy_.yearStart) {
        // Worked as a start on the year start, except that a life-year method
        // without the full first year keeps its own start period, which marks
        // the anniversary of the asset's start inside this year.
        if (isLifeYearMethod() && in_.storedIndicator != 'Y') {
            StartPeriod(fy_.yearStart);
        } else {
            startPeriod_ = 1;
            divisor_ = 12;
            months_ = 12;
        }
    } else {
        StartPeriod(d0);
    }
    return divisor_ != 0 && months_ != 0 && in_.method != Method::None;
}

DepreciationResult DepreciationRun::run()
{
    if (!prepare()) return out_;
    if (isLifeYearMethod()) {
        LifeYearMethod();
        return out_;
    }
    if (cap_.sign() <= 0) {
        chargeBase();
        return out_;
    }
    switch (in_.method) {
    case Method::StraightLine: StraightLine(); break;
    case Method::ReducingBalance: ReducingBalance(); break;
    case Method::ImmediateWriteOff: ImmediateWriteOff(); break;
    case Method::WriteOffByYearEnd: WriteOffByYearEnd(); break;
    default: break;
    }
    return out_;
}

// A base at or below 0 has nothing to depreciate: it charges nothing, and a
// positive prior is brought back to 0 in the start period.
void DepreciationRun::chargeBase()
{
    if (in_.prior.sign() > 0) amount(startPeriod_) = -in_.prior;
}

std::optional<int> DepreciationRun::wholeLifeYear()
{
    if (!isLifeYearMethod() || !prepare() || splitYear()) return std::nullopt;
    return lifeYear();
}

// The period of a date by its month: the year-end month is period 12, the
// month after it period 1; a date on or after the 16th counts from the next
// period (13: none this year), except for a listed tax asset. The first day
// of a financial year, the day after a year end, is always period 1, also
// when it falls in the year-end month (29 February after a year ending on
// the 28th). A day that opens the next year belongs to it, whatever the
// list: 29 February ends a year ending on it and opens the next, which ends
// on 28 February and counts it as its own first day (period 1) and life year
// 1, so this year must not charge it as well.
int DepreciationRun::periodOf(DayNumber d) const
{
    if (d >= nextYearStart_) return 13;
    const int me = fy_.yearEndMonth;
    if (d - 1 == DATE(me, fy_.yearEndDay, YEAR(d - 1))) return 1;
    const int md = MONTH(d);
    int s = md <= me ? 12 - (me - md) : md - me;
    if (DAY(d) >= 16 && !listed()) ++s;   // the 15th still counts for its own month
    return s;
}

// The year end that falls in calendar year `year`: the year end's day of its
// month, or the month's last day when the month is shorter.
DayNumber DepreciationRun::yearEndInYear(int year) const
{
    const DayNumber lastOfMonth = DATE(fy_.yearEndMonth + 1, 1, year) - 1;
    return std::min(DATE(fy_.yearEndMonth, fy_.yearEndDay, year), lastOfMonth);
}

// `working` is the start date as the calculation sees it: the stored date,
// or the year start for an asset started before the year.
void DepreciationRun::StartPeriod(DayNumber working)
{
    if (listed()) indicator_ = 'Y';
    // An asset that already carries prior depreciation never gets the full
    // first year.
    if (fullFirstYear() && in_.prior.sign() > 0) indicator_ = 'N';

    // A life-year method without the full first year starts at the
    // anniversary of its own start date. A listed asset had its first year
    // whole (and with no prior yet it has it now), so its years stay whole.
    const DayNumber d0 = in_.startDate;
    const bool anniversary = isLifeYearMethod() && !fullFirstYear() && !listed();
    int s = periodOf(anniversary ? d0 : working);
    // An asset whose start fell after its first year's last period began in
    // period 1 of the next year: that is its anniversary.
    if (s == 13 && d0 < fy_.yearStart) s = 1;
    startPeriod_ = s;
    if (fullFirstYear()) {
        divisor_ = 13 - s;
        months_ = 12;
    } else {
        divisor_ = 12;
        months_ = 13 - s;
    }
}

// Sets periods from..to to the monthly amount, adding each to the running
// total; at the cap the period is cut to it and the loop stops. Returns the
// period where the cap stopped the loop, or 0 when it ran through.
int DepreciationRun::chargeCapped(int from, int to, const Decimal& monthly)
{
    if (running_ >= cap_ && from <= to) {
        // At or past the cap already: one period brings the total back to
        // it, whatever the monthly amount.
        amount(from) = cap_ - running_;
        running_ = cap_;
        return from;
    }
    for (int p = from; p <= to; ++p) {
        amount(p) = monthly;
        running_ += monthly;
        if (running_ == cap_) return p;
        if (running_ > cap_) {
            amount(p) -= running_ - cap_;
            running_ = cap_;
            return p;
        }
    }
    return 0;
}

// Adds a remainder after a loop the cap did not stop, never past the cap.
void DepreciationRun::addRemainder(int period, Decimal remainder)
{
    if (running_ + remainder > cap_) remainder = std::max(cap_ - running_, Decimal{});
    amount(period) += remainder;
    running_ += remainder;
}

void DepreciationRun::StraightLine()
{
    const Decimal annual = toCents(cap_ * in_.rate / 100);
    const Decimal monthly = cutToCents(annual / divisor_);
    const Decimal remainder = toCents((annual - monthly * divisor_) * months_ / 12);
    if (chargeCapped(startPeriod_, 12, monthly) == 0) addRemainder(12, remainder);
}

void DepreciationRun::ReducingBalance()
{
    const Decimal balance = in_.cost - in_.prior;
    const Decimal annual = toCents((balance - in_.residual - allowance_) * in_.rate / 100);
    const Decimal monthly = cutToCents(annual / divisor_);
    const Decimal remainder = toCents((annual - monthly * divisor_) * months_ / 12);
    if (chargeCapped(startPeriod_, 12, monthly) == 0) addRemainder(12, remainder);
}

void DepreciationRun::ImmediateWriteOff()
{
    amount(startPeriod_) = cap_ - in_.prior;
}

void DepreciationRun::WriteOffByYearEnd()
{
    const int months = 13 - startPeriod_;
    const Decimal annual = cap_ - in_.prior;
    const Decimal monthly = cutToCents(annual / months);
    const Decimal remainder = annual - monthly * months;
    for (int p = startPeriod_; p <= 12; ++p) amount(p) = monthly;
    amount(12) += remainder;
}

// The amount of life year k: sum of digits (cost - residual) x digit / sum,
// variable write-off (cost - residual) x rate of the year / 100. A life year
// outside the life (or a life of 0) has no share.
Decimal DepreciationRun::share(int k) const
{
    if (in_.method == Method::SumOfDigits) {
        const int life = in_.lifeYears;
        const int sum = life * (life + 1) / 2;
        if (k < 1 || k > life || sum == 0) return {};
        return toCents(cap_ * (life - k + 1) / sum);
    }
    if (k < 1 || k > static_cast<int>(in_.schedule->rates.size())) return {};
    return toCents(cap_ * in_.schedule->rates[static_cast<std::size_t>(k - 1)] / 100);
}

// Life year 1 is the financial year in which the asset was first charged:
// the one it started in, or the next one when its start fell after that
// year's last period. The year a date falls in is the one whose year end is
// the first on or after it; in a year whose month is shorter than the year
// end's day (29 February), the year end is the month's last day, so that 1
// March is never counted in the year ending before it.
int DepreciationRun::lifeYear() const
{
    const DayNumber d0 = in_.startDate;
    const DayNumber yearEndOfStart = yearEndInYear(YEAR(d0));
    int year = YEAR(fy_.yearEnd) - YEAR(d0) + (d0 <= yearEndOfStart ? 1 : 0);
    if (periodOf(d0) == 13) --year;
    return year;
}

void DepreciationRun::LifeYearMethod()
{
    if (in_.method == Method::VariableWriteOff && in_.schedule == nullptr) {
        out_.scheduleMissing = true;
        return;
    }
    const int life = in_.method == Method::SumOfDigits ? in_.lifeYears : in_.schedule->years;
    const int year = lifeYear();
    if (year <= MaxLifeYear) out_.lifeYear = year;

    if (cap_.sign() <= 0) {
        chargeBase();
        return;
    }
    const int s = startPeriod_;
    const bool split = splitYear();
    if (split ? year > life + 1 : year > life) return;

    if (!split) {
        const Decimal annual = year == life ? cap_ - in_.prior : share(year);
        const Decimal monthly = cutToCents(annual / divisor_);
        const Decimal remainder = toCents((annual - monthly * divisor_) * months_ / 12);
        if (chargeCapped(s, 12, monthly) == 0) addRemainder(12, remainder);
        return;
    }

    // Split year: periods 1..s-1 finish the previous life year (part 1),
    // periods s..12 carry the current one (part 2).
    Decimal remainder1;
    int lastPeriod = 12;
    if (year >= 2) {
        Decimal monthly1;
        if (year == life + 1) {
            const Decimal rest = cap_ - in_.prior;
            monthly1 = cutToCents(rest / (s - 1));
            remainder1 = rest - monthly1 * (s - 1);
            lastPeriod = s - 1;
        } else {
            const Decimal annual1 = share(year - 1);
            monthly1 = cutToCents(annual1 / 12);
            remainder1 = toCents((annual1 - monthly1 * 12) * (s - 1) / 12);
        }
        if (chargeCapped(1, s - 1, monthly1) != 0) return;   // the cap ends the year here
    }

    Decimal annual2;
    if (year == life + 1) annual2 = Decimal{};
    else if (year == life) annual2 = cap_ - running_;
    else annual2 = share(year);
    const Decimal monthly2 = cutToCents(annual2 / 12);
    const Decimal remainder = toCents((annual2 - monthly2 * 12) * (13 - s) / 12) + remainder1;
    if (chargeCapped(s, 12, monthly2) == 0) addRemainder(lastPeriod, remainder);
}

}  // namespace

Method bookMethod(int code) { return lookup(bookCodes, code); }
Method taxMethod(int code) { return lookup(taxCodes, code); }

std::optional<int> wholeLifeYear(const DepreciationInput& in, const FinancialYear& fy)
{
    return DepreciationRun(in, fy).wholeLifeYear();
}

bool listingGivesFullYear(const DepreciationInput& in, const FinancialYear& fy)
{
    if (in.side != Side::Tax || !in.listed || in.prior.sign() > 0) return false;
    const DayNumber d0 = in.startDate;
    if (d0 >= nextYearStart(fy)) return false;
    if (d0 >= fy.yearStart) return true;
    // Before the year: only a variable write-off without the full-year
    // indicator reads its start (the anniversary).
    return in.method == Method::VariableWriteOff && d0 != 0 && in.storedIndicator != 'Y';
}

Decimal initialAllowance(const Decimal& initialRate, const Decimal& cost)
{
    return toCents(initialRate / 100 * cost);
}

DepreciationResult calculateDepreciation(const DepreciationInput& in, const FinancialYear& fy)
{
    return DepreciationRun(in, fy).run();
}

}  // namespace engine
