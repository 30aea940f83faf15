// Worked cases of the depreciation calculation, one table for all methods,
// and an asset followed over its whole life under the cap.
#include "engine/depreciation.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace engine;
using platform::DATE;

namespace platform {
// Amounts in failure messages as text.
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toFixed(2); }
}  // namespace platform

namespace {

Decimal D(const char* text) { return *Decimal::parse(text); }

// "0x3,100.46x8,100.48" -> twelve amounts.
std::vector<std::string> expand(const std::string& pattern)
{
    std::vector<std::string> out;
    std::stringstream ss(pattern);
    std::string item;
    while (std::getline(ss, item, ',')) {
        auto x = item.find('x');
        int n = x == std::string::npos ? 1 : std::stoi(item.substr(x + 1));
        std::string v = item.substr(0, x);
        for (int i = 0; i < n; ++i) out.push_back(v);
    }
    return out;
}

std::string show(const DepreciationResult& r)
{
    std::string s;
    for (const auto& a : r.amounts) s += a.toFixed(2) + " ";
    return s;
}

// A year end of 30 June of the given year.
FinancialYear june(int year) { return financialYearOf(DATE(6, 30, year)); }

struct Case {
    const char* name;
    Side side;
    int code;
    int fyYear;
    char indicator;
    bool listed;
    const char* cost;
    const char* residual;
    const char* initialRate;
    const char* prior;
    const char* rate;
    int life;
    int scheduleYears;   // > 0: a schedule of 50/30/20 style rates below
    std::vector<const char*> scheduleRates;
    platform::DayNumber start;
    const char* expected;
    int lifeYear;        // 0: not written
    platform::DayNumber yearEnd = 0;   // 0: 30 June of fyYear
};

const WriteOffSchedule* scheduleOf(const Case& c, WriteOffSchedule& storage)
{
    if (c.scheduleYears == 0) return nullptr;
    storage.years = c.scheduleYears;
    for (std::size_t i = 0; i < c.scheduleRates.size(); ++i) storage.rates[i] = D(c.scheduleRates[i]);
    return &storage;
}

DepreciationResult runCase(const Case& c)
{
    WriteOffSchedule storage;
    DepreciationInput in;
    in.side = c.side;
    in.method = c.side == Side::Book ? bookMethod(c.code) : taxMethod(c.code);
    in.startDate = c.start;
    in.storedIndicator = c.indicator;
    in.listed = c.listed;
    in.cost = D(c.cost);
    in.residual = D(c.residual);
    in.initialRate = D(c.initialRate);
    in.prior = D(c.prior);
    in.rate = D(c.rate);
    in.lifeYears = c.life;
    in.schedule = scheduleOf(c, storage);
    return calculateDepreciation(in, c.yearEnd == 0 ? june(c.fyYear) : financialYearOf(c.yearEnd));
}

const Case cases[] = {
    // Straight line: start on the 20th pushes to the next period; the
    // remainder 0.0225 is stored as 0.02.
    {"SL first year", Side::Book, 1, 2024, 'N', false, "7777.77", "0", "0", "0", "15.50", 0, 0, {},
     DATE(9, 20, 2023), "0x3,100.46x8,100.48", 0},
    {"SL second year", Side::Book, 1, 2025, 'N', false, "7777.77", "0", "0", "904.16", "15.50", 0, 0, {},
     DATE(9, 20, 2023), "100.46x11,100.49", 0},
    {"SL cap reached in period 9", Side::Book, 1, 2030, 'N', false, "7777.77", "0", "0", "6931.91", "15.50", 0, 0,
     {}, DATE(9, 20, 2023), "100.46x8,42.18,0x3", 0},
    {"SL full first year", Side::Book, 1, 2024, 'Y', false, "7777.77", "0", "0", "0", "15.50", 0, 0, {},
     DATE(9, 20, 2023), "0x3,133.95x9", 0},
    {"SL half-cent remainder rounds up", Side::Book, 1, 2024, 'N', false, "1200.06", "0", "0", "0", "100", 0, 0, {},
     DATE(6, 15, 2024), "0x11,100.01", 0},
    {"SL start on the 16th of the year-end month", Side::Book, 1, 2024, 'N', false, "1200", "0", "0", "0", "10", 0,
     0, {}, DATE(6, 16, 2024), "0x12", 0},
    {"SL the year after a 16th start", Side::Book, 1, 2025, 'N', false, "1200", "0", "0", "0", "10", 0, 0, {},
     DATE(6, 16, 2024), "10.00x12", 0},
    {"SL full year refused with prior depreciation", Side::Book, 1, 2024, 'Y', false, "1200", "0", "0", "50", "10",
     0, 0, {}, DATE(10, 20, 2023), "0x4,10.00x8", 0},
    {"SL prior above the cap is corrected once", Side::Book, 1, 2024, 'N', false, "1000", "0", "0", "1010", "10", 0,
     0, {}, DATE(1, 1, 2020), "-10.00,0x11", 0},
    {"SL start after the year end", Side::Book, 1, 2024, 'N', false, "1000", "0", "0", "0", "10", 0, 0, {},
     DATE(7, 1, 2024), "0x12", 0},
    // Reducing balance: 1828.125 is rounded half away from zero.
    {"RB first year", Side::Book, 2, 2024, 'N', false, "10000", "1000", "0", "0", "25", 0, 0, {}, DATE(10, 5, 2023),
     "0x3,187.50x9", 0},
    {"RB half-away annual amount", Side::Book, 2, 2025, 'N', false, "10000", "1000", "0", "1687.50", "25", 0, 0, {},
     DATE(10, 5, 2023), "152.34x11,152.39", 0},
    {"RB prior below cap is never cut", Side::Book, 2, 2025, 'N', false, "1000", "0", "0", "400", "40", 0, 0, {},
     DATE(7, 1, 2020), "20.00x12", 0},
    {"RB stop keeps the total at the cap", Side::Book, 2, 2024, 'N', false, "1000", "0", "0", "0", "133.33", 0, 0, {},
     DATE(7, 1, 2023), "111.10x9,0.10,0,0", 0},
    {"RB after the cap charges nothing", Side::Book, 2, 2025, 'N', false, "1000", "0", "0", "1000", "133.33", 0, 0,
     {}, DATE(7, 1, 2023), "0x12", 0},
    // Sum of digits, split at the start period.
    {"SOD life year 1", Side::Book, 3, 2023, 'N', false, "15000", "0", "0", "0", "0", 5, 0, {}, DATE(3, 20, 2023),
     "0x9,416.66,416.66,416.68", 1},
    {"SOD life year 2", Side::Book, 3, 2024, 'N', false, "15000", "0", "0", "1250", "0", 5, 0, {}, DATE(3, 20, 2023),
     "416.66x9,333.33,333.33,333.40", 2},
    {"SOD last life year takes the rest", Side::Book, 3, 2027, 'N', false, "15000", "0", "0", "12500", "0", 5, 0, {},
     DATE(3, 20, 2023), "166.66x9,83.33,83.33,83.42", 5},
    {"SOD life year after the last", Side::Book, 3, 2028, 'N', false, "15000", "0", "0", "14250.02", "0", 5, 0, {},
     DATE(3, 20, 2023), "83.33x8,83.34,0x3", 6},
    {"SOD full first year", Side::Book, 3, 2023, 'Y', false, "15000", "0", "0", "0", "0", 5, 0, {},
     DATE(3, 20, 2023), "0x9,1666.66,1666.66,1666.68", 1},
    {"SOD half-away share", Side::Book, 3, 2024, 'Y', false, "1000.05", "0", "0", "0", "0", 3, 0, {},
     DATE(7, 1, 2023), "41.66x11,41.77", 1},
    {"SOD life of 0", Side::Book, 3, 2024, 'N', false, "1000", "0", "0", "0", "0", 0, 0, {}, DATE(7, 1, 2023), "0x12",
     1},
    // Immediate write-off and write-off by year end.
    {"immediate write-off", Side::Book, 4, 2024, 'N', false, "2500", "100", "0", "0", "0", 0, 0, {},
     DATE(11, 16, 2023), "0x5,2400.00,0x6", 0},
    {"write-off by year end", Side::Book, 7, 2024, 'N', false, "1000", "100", "0", "0", "0", 0, 0, {},
     DATE(12, 1, 2023), "0x5,128.57x6,128.58", 0},
    // Variable write-off with a three-year schedule.
    {"variable life year 1", Side::Book, 6, 2024, 'N', false, "12000", "0", "0", "0", "0", 0, 3, {"50", "30", "20"},
     DATE(10, 20, 2023), "0x4,500.00x8", 1},
    {"variable life year 2", Side::Book, 6, 2025, 'N', false, "12000", "0", "0", "4000", "0", 0, 3,
     {"50", "30", "20"}, DATE(10, 20, 2023), "500.00x4,300.00x8", 2},
    {"variable last life year", Side::Book, 6, 2026, 'N', false, "12000", "0", "0", "8400", "0", 0, 3,
     {"50", "30", "20"}, DATE(10, 20, 2023), "300.00x4,200.00x8", 3},
    {"variable after the last life year", Side::Book, 6, 2027, 'N', false, "12000", "0", "0", "11200", "0", 0, 3,
     {"50", "30", "20"}, DATE(10, 20, 2023), "200.00x4,0x8", 4},
    // Codes without a method.
    {"book code 5", Side::Book, 5, 2024, 'N', false, "1000", "0", "0", "0", "10", 0, 0, {}, DATE(7, 1, 2023), "0x12",
     0},
    {"tax code 6", Side::Tax, 6, 2024, 'N', false, "1000", "0", "0", "0", "10", 0, 0, {}, DATE(7, 1, 2023), "0x12",
     0},
    {"tax with transfer mark", Side::Tax, 129, 2024, 'N', false, "1000", "0", "0", "0", "10", 0, 0, {},
     DATE(7, 1, 2023), "0x12", 0},
    // Tax: initial allowance and the override list.
    {"tax SL with allowance", Side::Tax, 1, 2024, 'N', false, "10000", "0", "50", "0", "20", 0, 0, {},
     DATE(7, 1, 2023), "83.33x11,83.37", 0},
    {"tax SL allowance exhausts the cap", Side::Tax, 1, 2029, 'N', false, "10000", "0", "50", "5000", "20", 0, 0, {},
     DATE(7, 1, 2023), "0x12", 0},
    {"tax 100% allowance", Side::Tax, 2, 2024, 'N', false, "10000", "0", "100", "0", "20", 0, 0, {},
     DATE(7, 1, 2023), "0x12", 0},
    {"tax listed: full year, no push", Side::Tax, 1, 2024, 'N', true, "9000", "0", "0", "0", "20", 0, 0, {},
     DATE(10, 20, 2023), "0x3,200.00x9", 0},
    {"tax not listed", Side::Tax, 1, 2024, 'N', false, "9000", "0", "0", "0", "20", 0, 0, {}, DATE(10, 20, 2023),
     "0x4,150.00x8", 0},
    {"tax not listed, full year indicator", Side::Tax, 1, 2024, 'Y', false, "9000", "0", "0", "0", "20", 0, 0, {},
     DATE(10, 20, 2023), "0x4,225.00x8", 0},
    {"tax listed with prior", Side::Tax, 1, 2025, 'N', true, "9000", "0", "0", "1800", "20", 0, 0, {},
     DATE(10, 20, 2023), "150.00x12", 0},
    {"tax RB with allowance and residual", Side::Tax, 2, 2024, 'N', false, "20000", "2000", "10", "0", "30", 0, 0, {},
     DATE(8, 10, 2023), "0,400.00x11", 0},
    {"tax RB second year", Side::Tax, 2, 2025, 'N', false, "20000", "2000", "10", "4400", "30", 0, 0, {},
     DATE(8, 10, 2023), "290.00x12", 0},
    {"tax write-off by year end", Side::Tax, 5, 2024, 'N', false, "1000", "100", "10", "0", "0", 0, 0, {},
     DATE(12, 1, 2023), "0x5,114.28x6,114.32", 0},
};

// Corners where the calculation departs from the plain rules: one case each.
const Case corners[] = {
    // A listed variable write-off asset started before the year with no
    // prior takes its whole life-year share from period 1.
    {"listed tax variable started before the year", Side::Tax, 3, 2024, 'N', true, "1200", "0", "0", "0", "0", 0, 3,
     {"50", "30", "20"}, DATE(10, 20, 2022), "30.00x12", 2},
    // Reducing balance correcting a prior above the cap stops exactly on it:
    // the negative half-cent remainder is not added.
    {"RB correction takes no remainder", Side::Book, 2, 2024, 'N', false, "1000", "0", "0", "1000.01", "50", 0, 0, {},
     DATE(7, 1, 2020), "-0.01,0x11", 0},
    {"SL remainder limited by the cap", Side::Book, 1, 2026, 'N', false, "1000.02", "0", "0", "600.02", "40", 0, 0,
     {}, DATE(1, 1, 2024), "33.33x11,33.37", 0},
    {"SL at the cap after the limited remainder", Side::Book, 1, 2027, 'N', false, "1000.02", "0", "0", "1000.02",
     "40", 0, 0, {}, DATE(1, 1, 2024), "0x12", 0},
    // 29 February opens a year ending on 28 February: period 1.
    {"start on the first day of a year opening in February", Side::Book, 1, 2025, 'N', false, "1200", "0", "0", "0",
     "10", 0, 0, {}, DATE(2, 29, 2024), "10.00x12", 0, DATE(2, 28, 2025)},
    // 29 February ends a year ending on it and opens the next: a listed
    // asset started that day (no push) is charged from the next year, life
    // year 1 there, whatever its method.
    {"listed start on the last day of a year ending 29 February", Side::Tax, 3, 2024, 'N', true, "1200", "0", "0",
     "0", "0", 0, 2, {"50", "50"}, DATE(2, 29, 2024), "0x12", 0, DATE(2, 29, 2024)},
    {"listed straight line started on the last day of a year ending 29 February", Side::Tax, 1, 2024, 'N', true,
     "1200", "0", "0", "0", "10", 0, 0, {}, DATE(2, 29, 2024), "0x12", 0, DATE(2, 29, 2024)},
    {"the listed start in the year it opens: life year 1 whole", Side::Tax, 3, 2025, 'N', true, "1200", "0", "0",
     "0", "0", 0, 2, {"50", "50"}, DATE(2, 29, 2024), "50.00x12", 1, DATE(2, 28, 2025)},
    {"life-year asset started on 29 February, later year", Side::Book, 6, 2026, 'N', false, "12000", "0", "0",
     "6000", "0", 0, 3, {"50", "30", "20"}, DATE(2, 29, 2024), "300.00x12", 2, DATE(2, 28, 2026)},
    // A year end of 29 February is the last day of February in every year:
    // 1 March 2022 starts the year ending 28 February 2023 (life year 1), so
    // the years ending 29 February 2024 and 28 February 2025 are life years
    // 2 and 3 (sum of digits 3 years of 1000: 500, 333.33, 166.67).
    {"life year 2 in a year ending on 29 February", Side::Book, 3, 2024, 'Y', false, "1000", "0", "0", "500", "0",
     3, 0, {}, DATE(3, 1, 2022), "27.77x11,27.86", 2, DATE(2, 29, 2024)},
    {"life year 3 in the year after it, ending on the 28th", Side::Book, 3, 2025, 'Y', false, "1000", "0", "0",
     "833.33", "0", 3, 0, {}, DATE(3, 1, 2022), "13.88x11,13.99", 3, DATE(2, 28, 2025)},
    {"life year 1 of a start on 1 March in a 29 February year", Side::Tax, 3, 2024, 'N', false, "1000", "0", "0",
     "0", "0", 0, 2, {"60", "40"}, DATE(3, 1, 2023), "50.00x12", 1, DATE(2, 29, 2024)},
    {"a start on the last day of a 30-day year-end month", Side::Book, 3, 2023, 'N', false, "1200", "0", "0", "0",
     "0", 3, 0, {}, DATE(6, 30, 2022), "50.00x12", 1, DATE(6, 30, 2023)},
    // A life-year asset started after its first year's last period begins
    // in period 1 of the next year, which is its life year 1.
    {"life-year asset started on the 20th of the year-end month", Side::Book, 3, 2024, 'N', false, "1200", "0", "0",
     "0", "0", 3, 0, {}, DATE(6, 20, 2023), "50.00x12", 1},
    {"the same asset a year later", Side::Book, 3, 2025, 'N', false, "1200", "0", "0", "600", "0", 3, 0, {},
     DATE(6, 20, 2023), "33.33x11,33.37", 2},
    {"the same asset in its first year", Side::Book, 3, 2023, 'N', false, "1200", "0", "0", "0", "0", 3, 0, {},
     DATE(6, 20, 2023), "0x12", 0},
    // A listed asset whose first year was whole takes its second year whole:
    // life year 1 is not charged again.
    {"listed tax variable, second year", Side::Tax, 3, 2025, 'N', true, "1200", "0", "0", "600", "0", 0, 2,
     {"50", "50"}, DATE(10, 20, 2023), "50.00x12", 2},
    // Without a start date a life-year method charges nothing and keeps its
    // life year; straight line counts it from the year start.
    {"sum of digits without a start date", Side::Book, 3, 2024, 'N', false, "1000", "0", "0", "0", "0", 5, 0, {}, 0,
     "0x12", 0},
    {"straight line without a start date", Side::Book, 1, 2024, 'N', false, "1200", "0", "0", "0", "10", 0, 0, {}, 0,
     "10.00x12", 0},
    {"life year beyond what the record holds", Side::Book, 3, 2100, 'N', false, "1000", "0", "0", "0", "0", 5, 0, {},
     DATE(1, 10, 1801), "0x12", 0},
    // A base at or below 0 charges nothing; a prior over it goes back to 0.
    {"book base below 0", Side::Book, 1, 2024, 'N', false, "500", "600", "0", "0", "10", 0, 0, {}, DATE(7, 1, 2020),
     "0x12", 0},
    {"tax base below 0 with a prior", Side::Tax, 1, 2024, 'N', false, "1000", "100", "100", "50", "20", 0, 0, {},
     DATE(7, 1, 2020), "-50.00,0x11", 0},
    {"tax immediate write-off on a base below 0", Side::Tax, 4, 2024, 'N', false, "1000", "100", "100", "0", "0", 0,
     0, {}, DATE(9, 1, 2023), "0x12", 0},
};

void checkCases(const Case* begin, const Case* end)
{
    for (const Case* it = begin; it != end; ++it) {
        const Case& c = *it;
        const DepreciationResult r = runCase(c);
        const auto expected = expand(c.expected);
        ASSERT_EQ(expected.size(), 12u) << c.name;
        std::string want;
        for (const auto& e : expected) want += D(e.c_str()).toFixed(2) + " ";
        EXPECT_EQ(show(r), want) << c.name;
        if (c.lifeYear == 0) {
            EXPECT_FALSE(r.lifeYear.has_value()) << c.name;
        } else {
            EXPECT_EQ(r.lifeYear.value_or(-1), c.lifeYear) << c.name;
        }
    }
}

}  // namespace

TEST(Depreciation, Corners) { checkCases(std::begin(corners), std::end(corners)); }

TEST(Depreciation, WorkedCases) { checkCases(std::begin(cases), std::end(cases)); }

TEST(Depreciation, MissingScheduleComputesNothing)
{
    DepreciationInput in;
    in.method = Method::VariableWriteOff;
    in.startDate = DATE(7, 1, 2023);
    in.cost = D("1000");
    const auto r = calculateDepreciation(in, june(2024));
    EXPECT_TRUE(r.scheduleMissing);
    for (const auto& a : r.amounts) EXPECT_TRUE(a.isZero());
}

// Follows an asset year after year: the accumulated depreciation reaches the
// cap exactly and never passes it, and no year is negative.
TEST(Depreciation, WholeLifeStaysUnderTheCap)
{
    struct Life {
        const char* name;
        int code;
        const char* cost;
        const char* rate;
        int life;
        platform::DayNumber start;
        bool reachesCap;
    };
    const Life lives[] = {
        {"SL remainder after the last period", 1, "1000.02", "40", 0, DATE(1, 1, 2024), true},
        {"SL odd cents", 1, "7777.77", "15.50", 0, DATE(9, 20, 2023), true},
        {"RB rate above 100", 2, "1000", "133.33", 0, DATE(7, 1, 2023), true},
        {"RB ordinary", 2, "5000", "25", 0, DATE(2, 15, 2023), false},
        {"SOD five years", 3, "15000", "0", 5, DATE(3, 20, 2023), true},
        {"SOD odd cents", 3, "1000.05", "0", 3, DATE(11, 30, 2022), true},
    };
    for (const Life& l : lives) {
        DepreciationInput in;
        in.method = bookMethod(l.code);
        in.startDate = l.start;
        in.cost = D(l.cost);
        in.rate = D(l.rate);
        in.lifeYears = l.life;
        const Decimal cap = in.cost;
        for (int year = 2023; year <= 2060; ++year) {
            const auto r = calculateDepreciation(in, june(year));
            Decimal total;
            for (const auto& a : r.amounts) {
                EXPECT_GE(a.sign(), 0) << l.name << " " << year << ": " << show(r);
                total += a;
            }
            in.prior += total;
            ASSERT_LE(in.prior, cap) << l.name << " " << year << ": " << show(r);
        }
        if (l.reachesCap) {
            EXPECT_EQ(in.prior, cap) << l.name;
        }
    }
}

// Random assets (fixed seed): whatever the inputs, a capped method never
// takes the accumulated total past the cap.
TEST(Depreciation, CapHoldsForRandomAssets)
{
    std::mt19937 rng(20261212);
    auto money = [&](int maxWhole) {
        return Decimal(static_cast<long long>(rng() % (maxWhole * 100 + 1))) / 100;
    };
    const int codes[] = {1, 2, 3, 6};
    WriteOffSchedule schedule;
    schedule.years = 4;
    schedule.rates[0] = D("40");
    schedule.rates[1] = D("30");
    schedule.rates[2] = D("20.5");
    schedule.rates[3] = D("9.5");
    for (int i = 0; i < 2000; ++i) {
        DepreciationInput in;
        in.method = bookMethod(codes[rng() % 4]);
        in.cost = money(100000);
        in.residual = money(100);
        if (in.residual > in.cost) in.residual = Decimal{};
        in.rate = money(150);
        in.lifeYears = static_cast<int>(rng() % 8);
        in.schedule = &schedule;
        in.storedIndicator = rng() % 2 ? 'Y' : 'N';
        in.startDate = DATE(static_cast<int>(rng() % 12 + 1), static_cast<int>(rng() % 28 + 1), 2020);
        const Decimal cap = in.cost - in.residual;
        for (int year = 2020; year <= 2032; ++year) {
            const auto r = calculateDepreciation(in, june(year));
            for (const auto& a : r.amounts) in.prior += a;
            ASSERT_LE(in.prior, cap) << "asset " << i << " year " << year << ": " << show(r);
        }
    }
}

TEST(FinancialYear, LeapYearEndRollsForward)
{
    const FinancialYear fy = financialYearOf(DATE(2, 29, 2008));
    EXPECT_EQ(fy.yearStart, DATE(3, 2, 2007));
    EXPECT_EQ(fy.yearEndMonth, 2);
    EXPECT_EQ(fy.yearEndDay, 29);
    EXPECT_EQ(fy.prevYearEndYear, 2007);
    EXPECT_EQ(financialYearOf(DATE(6, 30, 2024)).yearStart, DATE(7, 1, 2023));
}

namespace {

// The period an asset starting on d0 begins in, in the year of `fy` that
// contains it (13: none that year), by the month rule with the push from
// the 16th; the first day of the year is period 1, and the last day of a
// year ending on 29 February, which opens the next year, is period 13.
int firstPeriod(platform::DayNumber d0, const FinancialYear& fy, bool push)
{
    if (d0 == fy.yearStart) return 1;
    if (d0 == financialYearOf(nextYearEnd(fy.yearEnd)).yearStart) return 13;
    const int me = fy.yearEndMonth, md = platform::MONTH(d0);
    const int s = md <= me ? 12 - (me - md) : md - me;
    return s + (push && platform::DAY(d0) >= 16 ? 1 : 0);
}

Decimal total(const DepreciationResult& r)
{
    Decimal t;
    for (const auto& a : r.amounts) t += a;
    return t;
}

}  // namespace

// Random assets of every method (fixed seed), started on every day of the
// year-end month, followed year after year under year ends of 28 February,
// 29 February (then 28 February) and 30 June until they are done:
//   - each schedule starts in the first period its start date allows, this
//     year or (from period 13) period 1 of the next;
//   - the accumulated total never passes cost less residual (less the
//     allowance) and no year is negative;
//   - the capped methods end exactly on it (reducing balance only where its
//     rate writes off the balance: below 100 percent it approaches the cap);
//   - a life-year asset is done within its life (plus the split year);
//   - a prior above the cap is corrected once, exactly to the cap; a base
//     at or below 0 charges nothing beyond bringing a prior back to 0.
TEST(Depreciation, WholeLifeProperty)
{
    std::mt19937 rng(12122026);
    auto pick = [&](int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1)); };
    auto cents = [&](int loWhole, int hiWhole) {
        return Decimal(static_cast<long long>(pick(loWhole * 100, hiWhole * 100))) / 100;
    };
    struct Pattern {
        const char* name;
        platform::DayNumber firstYearEnd;
    };
    const Pattern patterns[] = {
        {"28 February", DATE(2, 28, 2023)}, {"29 February", DATE(2, 29, 2024)}, {"30 June", DATE(6, 30, 2023)}};
    struct Kind {
        Side side;
        int code;
    };
    const Kind kinds[] = {{Side::Book, 1}, {Side::Book, 2}, {Side::Book, 3}, {Side::Book, 4}, {Side::Book, 6},
                          {Side::Book, 7}, {Side::Tax, 1},  {Side::Tax, 2},  {Side::Tax, 3},  {Side::Tax, 4},
                          {Side::Tax, 5}};
    int followed = 0;
    for (const Pattern& pattern : patterns) {
        const int month = platform::MONTH(pattern.firstYearEnd);
        for (int yearOffset = 0; yearOffset <= 1; ++yearOffset) {
            const int year = platform::YEAR(pattern.firstYearEnd) + yearOffset;
            for (int day = 1; day <= 31; ++day) {
                const platform::DayNumber d0 = DATE(month, day, year);
                if (platform::MONTH(d0) != month) break;
                for (const Kind& kind : kinds) {
                    for (int variant = 0; variant < 2; ++variant) {
                        WriteOffSchedule schedule;
                        DepreciationInput in;
                        in.side = kind.side;
                        in.method = kind.side == Side::Book ? bookMethod(kind.code) : taxMethod(kind.code);
                        in.startDate = d0;
                        in.storedIndicator = pick(0, 1) ? 'Y' : 'N';
                        in.listed = kind.side == Side::Tax && pick(0, 2) == 0;
                        in.cost = cents(100, 100000);
                        in.residual = pick(0, 1) ? Decimal{} : cents(0, 50);
                        if (kind.side == Side::Tax) in.initialRate = Decimal(pick(0, 10) * 5);
                        in.rate = in.method == Method::ReducingBalance ? cents(10, 150) : cents(5, 100);
                        in.lifeYears = pick(1, 10);
                        schedule.years = pick(1, 10);
                        // Rates of at least 1 percent adding up to 100.
                        int leftCents = 10000;
                        for (int k = 0; k < schedule.years; ++k) {
                            const int rest = schedule.years - 1 - k;
                            const int rateCents =
                                rest == 0 ? leftCents : pick(100, std::max(100, (leftCents - rest * 100) / 2));
                            schedule.rates[static_cast<std::size_t>(k)] = Decimal(rateCents) / 100;
                            leftCents -= rateCents;
                        }
                        in.schedule = &schedule;

                        const Decimal cap =
                            in.cost - in.residual -
                            (kind.side == Side::Tax ? initialAllowance(in.initialRate, in.cost) : Decimal{});
                        // Some assets carry a prior above the cap, some have no base.
                        const int situation = pick(0, 9);
                        if (situation == 0) in.prior = cap.sign() > 0 ? cap + cents(0, 20) + Decimal(1) / 100 : Decimal{};
                        if (situation == 1) in.residual = in.cost + cents(0, 100);
                        const Decimal base = in.cost - in.residual -
                                             (kind.side == Side::Tax ? initialAllowance(in.initialRate, in.cost) : Decimal{});
                        const Decimal startPrior = in.prior;

                        std::ostringstream who;
                        who << pattern.name << " start " << platform::YEAR(d0) << "-" << month << "-" << day << " "
                            << (kind.side == Side::Book ? "book " : "tax ") << kind.code << " variant " << variant
                            << " ind " << in.storedIndicator << (in.listed ? " listed" : "") << " cost "
                            << in.cost.toFixed(2) << " res " << in.residual.toFixed(2) << " rate "
                            << in.rate.toFixed(2) << " prior " << startPrior.toFixed(2);

                        // The year containing the start.
                        platform::DayNumber ye = pattern.firstYearEnd;
                        while (ye < d0) ye = nextYearEnd(ye);
                        const bool capped = in.method == Method::StraightLine || in.method == Method::ReducingBalance ||
                                            in.method == Method::SumOfDigits || in.method == Method::VariableWriteOff;
                        const bool lifeYears = in.method == Method::SumOfDigits || in.method == Method::VariableWriteOff;
                        const bool wholeYears =
                            lifeYears && (in.storedIndicator == 'Y' || (kind.side == Side::Tax && in.listed));
                        int firstCharged = -1, done = -1;
                        for (int n = 0; n < 40; ++n, ye = nextYearEnd(ye)) {
                            const FinancialYear fy = financialYearOf(ye);
                            const DepreciationResult r = calculateDepreciation(in, fy);
                            const Decimal t = total(r);
                            const std::string at = who.str() + " year end " + std::to_string(platform::YEAR(ye)) +
                                                   ": " + show(r);
                            if (n == 0 && base.sign() > 0 && startPrior.isZero()) {
                                const int p0 = firstPeriod(d0, fy, !in.listed);
                                for (int p = 1; p < std::min(p0, 13); ++p)
                                    ASSERT_TRUE(r.amounts[static_cast<std::size_t>(p - 1)].isZero()) << at;
                                if (p0 <= 12) {
                                    ASSERT_FALSE(r.amounts[static_cast<std::size_t>(p0 - 1)].isZero()) << at;
                                } else {
                                    ASSERT_TRUE(t.isZero()) << at;
                                }
                            }
                            if (n == 1 && firstCharged < 0 && base.sign() > 0 && startPrior.isZero()) {
                                ASSERT_FALSE(r.amounts[0].isZero()) << "begins in period 1 of the next year: " << at;
                            }
                            if (!t.isZero() && firstCharged < 0) firstCharged = n;
                            if (wholeYears && firstCharged >= 0 && base.sign() > 0 && startPrior.isZero()) {
                                // Each life year but the last charges its own share, once.
                                const int k = n - firstCharged + 1;
                                const int life = in.method == Method::SumOfDigits ? in.lifeYears : schedule.years;
                                const Decimal share =
                                    in.method == Method::SumOfDigits
                                        ? (cap * (life - k + 1) / (life * (life + 1) / 2)).roundTo(2)
                                        : (cap * schedule.rates[static_cast<std::size_t>(std::min(k, 20) - 1)] / 100)
                                              .roundTo(2);
                                if (k < life && in.prior + share <= cap) {
                                    ASSERT_EQ(t, share) << "life year " << k << ": " << at;
                                }
                            }

                            if (base.sign() <= 0) {
                                // Nothing to depreciate: only a positive prior goes back to 0, once.
                                if (!t.isZero()) {
                                    ASSERT_EQ(n, firstCharged) << "charged twice: " << at;
                                    ASSERT_EQ(t, -startPrior) << at;
                                }
                            } else if (startPrior > cap) {
                                // One correction, exactly to the cap, then nothing.
                                if (n == firstCharged) {
                                    ASSERT_EQ(in.prior + t, cap) << at;
                                } else {
                                    ASSERT_TRUE(t.isZero()) << at;
                                }
                            } else {
                                ASSERT_GE(t.sign(), 0) << "negative year: " << at;
                            }
                            in.prior += t;
                            if (capped && startPrior <= cap) {
                                ASSERT_LE(in.prior, std::max(cap, Decimal{})) << at;
                            }
                            if (done < 0 && base.sign() > 0 && in.prior == cap) done = n;
                        }
                        if (base.sign() > 0 && startPrior <= cap) {
                            ASSERT_GE(firstCharged, 0) << "never starts: " << who.str();
                            ASSERT_LE(firstCharged, 1) << who.str();
                            const bool endsOnCap =
                                in.method != Method::ReducingBalance || in.rate >= Decimal(100);
                            if (endsOnCap) {
                                ASSERT_EQ(in.prior, cap) << "does not end on the cap: " << who.str();
                            }
                            if (lifeYears) {
                                const int life = in.method == Method::SumOfDigits ? in.lifeYears : schedule.years;
                                ASSERT_LE(done - firstCharged + 1, life + 1) << "done late: " << who.str();
                            }
                        }
                        ++followed;
                    }
                }
            }
        }
    }
    EXPECT_GT(followed, 2000);
}
