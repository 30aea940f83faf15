// Short years of 1 to 11 periods through the register's own year ends:
// each asset's years charge every calendar month once, a short year folds
// only what it charged (a listed asset's full first year of tax whole, an
// asset started after its end nothing), whole life years run in order each
// charging its share once, and the lives end on their caps.
#include "tests/engine/whole_life_fixture.h"

namespace engine_test {
namespace {

TEST_F(WholeLife, ShortYearsOf1To11PeriodsChargeEachMonthOnce)
{
    for (int periods = 1; periods <= 11; ++periods) {
        for (const char indicator : {'N', 'Y'}) {
            SCOPED_TRACE(std::to_string(periods) + " periods, indicator " + indicator);
            onThread([&] {
                startRegister(DATE(6, 30, 2023), indicator);
                // The short year closes on the last day of its n-th month.
                const DayNumber shortEnd = DATE(7 + periods, 1, 2023) - 1;
                const DayNumber starts[] = {DATE(9, 30, 2022), DATE(3, 20, 2023), DATE(8, 10, 2023),
                                            shortEnd - 5, shortEnd + 10};
                int n = 0;
                for (const DayNumber start : starts) {
                    const std::string k = std::to_string(n++);
                    make({.code = "SL" + k, .start = start, .residual = "100.00", .initialRate = "10"});
                    make({.code = "SOD" + k, .bookType = 3, .life = 3, .start = start});
                    make({.code = "LST" + k, .start = start, .listed = true});
                }
                year();           // to 30 June 2024
                ASSERT_EQ(engine::shortYearPeriods(yearEnd, shortEnd), periods);
                year(shortEnd);   // closes early
                for (int i = 0; i < 7; ++i) year();
                for (const auto& [code, plan] : plans) {
                    // Whole life years: each share once, also where the
                    // short year moved the calendar past the asset's start.
                    if (plan.bookType == 3 && indicator == 'Y') expectLifeYearsInOrder(code, true);
                    expectEachMonthOnce(code, false);
                    expectEachMonthOnce(code, true);
                    expectEndsOnTheCap(code);
                }
                // Bought after the short year's end: nothing folded at it,
                // then a whole first year in the new one.
                for (const char* code : {"SL4", "LST4"}) {
                    const Year& shortYear = years[code][1];
                    EXPECT_TRUE(shortYear.foldedBook.isZero() && shortYear.foldedTax.isZero()) << story(code);
                }
            });
        }
    }
}

}  // namespace
}  // namespace engine_test
