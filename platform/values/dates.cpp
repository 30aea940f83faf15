// Dates and times: the runtime's day numbers and time values on <chrono>.
//
// Day number d is the civil day 28 December 1800 + d, so day 4 is
// 1 January 1801 and d % 7 is the weekday (0 Sunday). Every function takes
// any DayNumber without failing: 0, negative or out-of-calendar values have
// no day, month or year (they answer 0). Time value t is 1 + hundredths of a
// second since midnight; 0 is "no time" and has no parts.
#include "platform/values/dates.h"

#include <chrono>
#include <ctime>

namespace platform {

namespace {

using namespace std::chrono;

constexpr sys_days Epoch = sys_days(year(1800) / December / 28);
// 31 December 9999: the last day the runtime's four-digit years can show.
const DayNumber LastDay = static_cast<DayNumber>(
    (sys_days(year(9999) / December / 31) - Epoch).count());
constexpr TimeValue HundredthsPerDay = 24 * 60 * 60 * 100;

DayNumber testToday = 0;
TimeValue testNow = 0;

bool hasCalendarDay(DayNumber d) { return d > 0 && d <= LastDay; }

year_month_day civil(DayNumber d) { return year_month_day(Epoch + days(d)); }

// Floor division: month 0 is December of the year before, month -1 November.
int floorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

bool isLeapYear(int y) { return year(y).is_leap(); }

int daysInMonth(int m, int y)
{
    if (m < 1 || m > 12)
        return 0;
    return static_cast<int>(unsigned((year(y) / month(static_cast<unsigned>(m)) / last).day()));
}

bool isValidDate(int m, int d, int y)
{
    return y >= 1801 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(m, y);
}

DayNumber DATE(int m, int d, int y)
{
    // Months beyond 1..12 carry into the year; days beyond the month carry
    // into the following months (and day 0 is the last day of the month
    // before), which is how impossible dates roll forward.
    long long carry = floorDiv(m - 1, 12);
    long long yy = static_cast<long long>(y) + carry;
    int mm = m - 1 - static_cast<int>(carry) * 12 + 1;
    if (yy < 1 || yy > 9999)
        return 0;
    sys_days first = sys_days(year(static_cast<int>(yy)) / month(static_cast<unsigned>(mm)) / 1);
    long long n = (first - Epoch).count() + static_cast<long long>(d) - 1;
    if (n <= 0 || n > LastDay)
        return 0;
    return static_cast<DayNumber>(n);
}

int DAY(DayNumber d) { return hasCalendarDay(d) ? static_cast<int>(unsigned(civil(d).day())) : 0; }
int MONTH(DayNumber d) { return hasCalendarDay(d) ? static_cast<int>(unsigned(civil(d).month())) : 0; }
int YEAR(DayNumber d) { return hasCalendarDay(d) ? static_cast<int>(civil(d).year()) : 0; }

int DAYOFWEEK(DayNumber d) { return ((d % 7) + 7) % 7; }

DayNumber TODAY()
{
    if (testToday != 0)
        return testToday;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return DATE(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
}

TimeValue CLOCK()
{
    if (testNow != 0)
        return testNow;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    localtime_r(&ts.tv_sec, &local);
    return makeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec,
                    static_cast<int>(ts.tv_nsec / 10'000'000));
}

int AGE(DayNumber birth, DayNumber asOf)
{
    if (asOf == 0)
        asOf = TODAY();
    if (!hasCalendarDay(birth) || !hasCalendarDay(asOf))
        return 0;
    year_month_day b = civil(birth), a = civil(asOf);
    int years = static_cast<int>(a.year()) - static_cast<int>(b.year());
    // Not yet had the birthday this year: one year fewer.
    if (std::pair(unsigned(a.month()), unsigned(a.day())) < std::pair(unsigned(b.month()), unsigned(b.day())))
        --years;
    return years;
}

TimeValue makeTime(int hours, int minutes, int seconds, int hundredths)
{
    long long t = ((static_cast<long long>(hours) * 60 + minutes) * 60 + seconds) * 100 + hundredths;
    if (t < 0 || t >= HundredthsPerDay)
        return 0;
    return static_cast<TimeValue>(t + 1);
}

namespace {
// Hundredths since midnight, or -1 for "no time".
long long sinceMidnight(TimeValue t) { return t >= 1 && t <= HundredthsPerDay ? t - 1 : -1; }
}  // namespace

int timeHours(TimeValue t) { long long h = sinceMidnight(t); return h < 0 ? 0 : static_cast<int>(h / 360000); }
int timeMinutes(TimeValue t) { long long h = sinceMidnight(t); return h < 0 ? 0 : static_cast<int>(h / 6000 % 60); }
int timeSeconds(TimeValue t) { long long h = sinceMidnight(t); return h < 0 ? 0 : static_cast<int>(h / 100 % 60); }
int timeHundredths(TimeValue t) { long long h = sinceMidnight(t); return h < 0 ? 0 : static_cast<int>(h % 100); }

// Stored DATE: byte 0 day, byte 1 month, bytes 2-3 year (little-endian).
std::uint32_t packDate(DayNumber d)
{
    if (!hasCalendarDay(d))
        return 0;
    return static_cast<std::uint32_t>(DAY(d)) | static_cast<std::uint32_t>(MONTH(d)) << 8 |
           static_cast<std::uint32_t>(YEAR(d)) << 16;
}

DayNumber unpackDate(std::uint32_t stored)
{
    int d = static_cast<int>(stored & 0xFF);
    int m = static_cast<int>(stored >> 8 & 0xFF);
    int y = static_cast<int>(stored >> 16);
    if (m < 1 || m > 12 || d < 1 || d > daysInMonth(m, y) || y < 1800)
        return 0;
    DayNumber n = DATE(m, d, y);
    return n;
}

// Stored TIME: byte 0 hundredths, 1 seconds, 2 minutes, 3 hours.
std::uint32_t packTime(TimeValue t)
{
    if (sinceMidnight(t) < 0)
        return 0;
    return static_cast<std::uint32_t>(timeHundredths(t)) | static_cast<std::uint32_t>(timeSeconds(t)) << 8 |
           static_cast<std::uint32_t>(timeMinutes(t)) << 16 | static_cast<std::uint32_t>(timeHours(t)) << 24;
}

TimeValue unpackTime(std::uint32_t stored)
{
    int hs = static_cast<int>(stored & 0xFF), s = static_cast<int>(stored >> 8 & 0xFF);
    int m = static_cast<int>(stored >> 16 & 0xFF), h = static_cast<int>(stored >> 24);
    if (hs > 99 || s > 59 || m > 59 || h > 23)
        return 0;
    return makeTime(h, m, s, hs);
}

void setTestClock(DayNumber today, TimeValue now)
{
    testToday = today;
    testNow = now;
}

}  // namespace platform
