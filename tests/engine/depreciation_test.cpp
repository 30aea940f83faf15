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
    return calculateDepreciation(in, june(c.fyYear));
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

}  // namespace

TEST(Depreciation, WorkedCases)
{
    for (const Case& c : cases) {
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
