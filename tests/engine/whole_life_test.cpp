// Assets followed over their whole lives through the register's own year
// ends: year ends on 29 February followed by 28 February, a short year end
// that moves the calendar, and year ends on 30 June with a part transfer
// followed by a part sale. Over the life:
//   - a life-year asset's life years run 1, 2, 3, ... without a repeat or a
//     gap, and in whole years each charges its own share (the last the rest);
//   - no calendar month is charged in two financial years;
//   - the folded charges end on cost less residual (less the allowance).
#include "tests/engine/whole_life_fixture.h"

namespace engine_test {
namespace {

TEST_F(WholeLife, LifeYearsAcrossYearEndsOn29FebruaryThen28February)
{
    for (const char indicator : {'N', 'Y'}) {
        SCOPED_TRACE(std::string("indicator ") + indicator);
        onThread([&] {
            startRegister(DATE(2, 28, 2023), indicator);
            const DayNumber starts[] = {DATE(3, 1, 2022), DATE(2, 10, 2023), DATE(2, 20, 2023), DATE(3, 1, 2023),
                                        DATE(9, 15, 2023), DATE(2, 29, 2024)};
            int n = 0;
            for (const DayNumber start : starts) {
                const std::string k = std::to_string(n++);
                make({.code = "SOD" + k, .bookType = 3, .life = 3, .start = start});
                make({.code = "VAR" + k, .bookType = 6, .rates = {50, 30, 20}, .start = start, .residual = "0"});
                make({.code = "TXV" + k, .taxType = 3, .rates = {40, 30, 20, 10}, .start = start,
                      .initialRate = "10"});
                // Listed: whole years from the first, also from 29 February
                // 2024, the last day of the year ending then and the first
                // of the next.
                make({.code = "LTX" + k, .taxType = 3, .rates = {40, 30, 20, 10}, .start = start, .listed = true});
            }
            year();                          // to 28 February 2024
            setYearEnd(DATE(2, 29, 2024), indicator);   // the company moves it to the leap day
            for (int i = 0; i < 7; ++i) year();         // 28 February 2025, 2026, ...
            EXPECT_EQ(yearEnd, DATE(2, 28, 2031));
            for (const auto& [code, plan] : plans) {
                expectLifeYearsInOrder(code, indicator == 'Y' || plan.listed);
                expectEachMonthOnce(code, false);
                expectEachMonthOnce(code, true);
                expectEndsOnTheCap(code);
            }
        });
    }
}

// A short year end moves the calendar: from 30 June to 31 December (6
// periods) or to 29 February (8 periods, the next year ending 28 February
// 2025 and starting on 29 February 2024). Whole life years (the full-year
// indicator, or a listed asset) still run 1, 2, 3, ... each charging its
// share once, also for a start between the new and the old year-end month,
// which the new calendar counts in an earlier year than the old one did.
TEST_F(WholeLife, LifeYearsAcrossAShortYearEndThatMovesTheCalendar)
{
    for (const DayNumber shortEnd : {DATE(12, 31, 2023), DATE(2, 29, 2024)}) {
        for (const char indicator : {'N', 'Y'}) {
            SCOPED_TRACE(std::to_string(platform::MONTH(shortEnd)) + " short year end, indicator " + indicator);
            onThread([&] {
                startRegister(DATE(6, 30, 2023), indicator);
                const DayNumber starts[] = {DATE(9, 30, 2022), DATE(12, 31, 2022), DATE(3, 20, 2023),
                                            DATE(6, 30, 2023),  DATE(8, 10, 2023),  DATE(2, 28, 2024),
                                            DATE(2, 29, 2024)};
                int n = 0;
                for (const DayNumber start : starts) {
                    const std::string k = std::to_string(n++);
                    make({.code = "SOD" + k, .bookType = 3, .life = 3, .start = start});
                    make({.code = "VAR" + k, .bookType = 6, .rates = {50, 30, 20}, .start = start});
                    make({.code = "TXV" + k, .taxType = 3, .rates = {40, 30, 20, 10}, .start = start,
                          .initialRate = "10"});
                    make({.code = "LTX" + k, .taxType = 3, .rates = {40, 30, 20, 10}, .start = start, .listed = true});
                }
                year();           // to 30 June 2024
                year(shortEnd);   // closes early
                for (int i = 0; i < 6; ++i) year();
                for (const auto& [code, plan] : plans) {
                    if (indicator == 'Y' || plan.listed) expectLifeYearsInOrder(code, true);
                    expectEachMonthOnce(code, false);
                    expectEachMonthOnce(code, true);
                    expectEndsOnTheCap(code);
                }
            });
        }
    }
}

TEST_F(WholeLife, LifeYearsOn30JuneWithAPartTransferAndALaterPartSale)
{
    for (const char indicator : {'N', 'Y'}) {
        SCOPED_TRACE(std::string("indicator ") + indicator);
        onThread([&] {
            startRegister(DATE(6, 30, 2023), indicator);
            const DayNumber starts[] = {DATE(7, 1, 2022), DATE(9, 30, 2022), DATE(3, 20, 2023), DATE(6, 15, 2023),
                                        DATE(6, 30, 2023)};
            int n = 0;
            for (const DayNumber start : starts) {
                const std::string k = std::to_string(n++);
                make({.code = "SOD" + k, .bookType = 3, .life = 4, .start = start, .residual = "100.00"});
                make({.code = "TXV" + k, .taxType = 3, .rates = {40, 30, 20, 10}, .start = start});
                make({.code = "LTX" + k, .taxType = 3, .rates = {40, 30, 20, 10}, .start = start, .listed = true});
            }
            make({.code = "PT", .bookType = 3, .life = 5, .start = DATE(9, 20, 2022), .cost = "1000.03",
                  .residual = "10.00", .taxCost = "1000.03", .qty = 4});
            year();   // to 30 June 2024
            year(0, [this] {
                // Period 3: one item moved under a new code; period 8: one of
                // the three left sold.
                engine::TransferOrder order;
                order.period = 3;
                order.fromDepartment = 1, order.fromCostCentre = 10;
                order.toDepartment = 2, order.toCostCentre = 20;
                order.fromCode = "PT";
                order.newCode = "PT2";
                order.quantity = 1;
                order.today = DATE(9, 5, 2023);
                const engine::TransferResult moved = engine::postTransfer(order);
                ASSERT_EQ(moved.moved, 1);
                EXPECT_TRUE(moved.notices.empty());
                readAsset("PT");
                const std::string asRead = model::AssetMaster().record();
                const engine::SaleSplit split = engine::splitAssetForSale(Decimal(2));
                EXPECT_TRUE(engine::splitNotices(split).empty());
                model::Sales().CLEAR();
                auto sal = model::SAL();
                sal.ASSET_NUM() = model::ASS().ASSET_NUM().str();
                sal.INDICATOR() = "S";
                sal.PERIOD() = 8;
                sal.DATE() = DATE(2, 10, 2024);
                sal.QTY() = 1;
                engine::fillSoldPart(split, engine::disposalPeriods(8, 'B'));
                ASSERT_EQ(engine::postSale(asRead, Decimal(2)).outcome, engine::MovementResult::Outcome::Done);
            });
            for (int i = 0; i < 6; ++i) year();
            for (const auto& [code, plan] : plans) {
                if (code == "PT") continue;
                expectLifeYearsInOrder(code, indicator == 'Y' || plan.listed);
                expectEachMonthOnce(code, false);
                expectEachMonthOnce(code, true);
                expectEndsOnTheCap(code);
            }
            // The two parts and the part sold: each record continues the
            // asset's life years and ends on its own cap; the three costs are
            // the asset's.
            for (const char* code : {"PT", "PT2"}) {
                const std::vector<Year>& life = years[code];
                for (std::size_t i = 1; i < life.size(); ++i)
                    EXPECT_EQ(life[i].lifeYear, life[i - 1].lifeYear + 1) << story(code);
                expectEachMonthOnce(code, false);
                expectEndsOnTheCap(code);
            }
            EXPECT_EQ(years["PT2"].front().lifeYear, 2) << story("PT2");
            readAsset("PT");
            Decimal kept = model::ASS().COST_PRICE();
            readAsset("PT2");
            kept += Decimal(model::ASS().COST_PRICE());
            EXPECT_EQ(kept + D("250.01"), D("1000.03")) << "one of four moved, one of the three left sold";
        });
    }
}

}  // namespace
}  // namespace engine_test
