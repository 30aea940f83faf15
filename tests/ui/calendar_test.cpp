// The calendar: month layouts and what each way of leaving returns.
#include "ui/calendar.h"

#include "model/globals.h"
#include "platform/values/dates.h"
#include "platform/windows/headless_driver.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct Calendar : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    DayNumber result = -1;

    void open(DayNumber date)
    {
        runtime.START([this, date] { result = ui::SelectDate(date); });
        user.run();
        ASSERT_TRUE(user.hasWindow("Calendar"));
    }
    DriverWindow cal() { return user.window("Calendar"); }
    std::string cell(int n) { return "?Day:" + std::to_string(n); }
    // The texts of the shown cells, in order, and the first cell shown.
    std::pair<int, std::vector<std::string>> shownCells()
    {
        int first = 0;
        std::vector<std::string> texts;
        for (int c = ui::Calendar::FirstCell; c <= ui::Calendar::LastCell; ++c) {
            if (!cal().visible(cell(c))) continue;
            if (!first) first = c;
            texts.push_back(cal().window().prop(c, Prop::Text));
        }
        return {first, texts};
    }
};

TEST_F(Calendar, MonthLayouts)
{
    struct Case { int month, year, firstCell, days; };
    const Case cases[] = {
        {2, 2000, 13 + 2, 29},   // a leap February, starting on a Tuesday
        {2, 1900, 13 + 4, 28},   // 1900 is no leap year; starts on a Thursday
        {10, 2022, 13 + 6, 31},  // starts on a Saturday: the sixth row is used
        {12, 2075, 13 + 0, 31},  // the last month the spin boxes reach
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        open(DATE(c.month, 1, c.year));
        auto [first, texts] = shownCells();
        EXPECT_EQ(first, c.firstCell);
        ASSERT_EQ(int(texts.size()), c.days);
        EXPECT_EQ(texts.front(), "1");
        EXPECT_EQ(texts.back(), std::to_string(c.days));
        EXPECT_EQ(cal().window().FOCUS(), c.firstCell) << "the date's own day has the focus";
        cal().press("?Cancel");
    }
    // October 2022's 31st lies in the sixth row.
    open(DATE(10, 1, 2022));
    EXPECT_TRUE(cal().visible(cell(13 + 6 + 30)));
    EXPECT_GE(13 + 6 + 30, 13 + 35);
    cal().press("?Cancel");
}

TEST_F(Calendar, PressingADayReturnsIt)
{
    open(DATE(2, 10, 2000));
    cal().press(cell(13 + 2 + 28));
    EXPECT_EQ(result, DATE(2, 29, 2000));
    EXPECT_EQ(model::GLO_Response, 2);
}

TEST_F(Calendar, CancelReturnsTheDateReceived)
{
    open(0);
    EXPECT_EQ(cal().window().FOCUS(), 13 + DAYOFWEEK(DATE(MONTH(TODAY()), 1, YEAR(TODAY()))) + DAY(TODAY()) - 1)
        << "no date shows today";
    cal().press("?Cancel");
    EXPECT_EQ(result, 0);

    open(DATE(5, 17, 2023));
    cal().spin("?Month", "7");
    EXPECT_EQ(shownCells().first, 13 + 6) << "July 2023 starts on a Saturday";
    cal().press("?Cancel");
    EXPECT_EQ(result, DATE(5, 17, 2023)) << "unchanged even after a spin";
}

TEST_F(Calendar, CloseBoxReturnsTheDateShown)
{
    open(DATE(5, 17, 2023));
    cal().close();
    EXPECT_EQ(result, DATE(5, 17, 2023));

    open(DATE(5, 17, 2023));
    cal().spin("?Year", "2024");
    cal().close();
    EXPECT_EQ(result, DATE(5, 1, 2024)) << "after a spin: the first of that month";
}

TEST_F(Calendar, FocusColours)
{
    open(DATE(5, 17, 2023));
    const int focused = cal().window().FOCUS();
    cal().focus(cell(focused + 1));
    EXPECT_EQ(cal().window().propInt(focused + 1, Prop::FontStyle), 700);
    EXPECT_EQ(cal().window().propInt(focused, Prop::FontStyle), 400);
    EXPECT_NE(cal().window().propInt(focused, Prop::FontColor), cal().window().propInt(focused + 1, Prop::FontColor));
    cal().press("?Cancel");
}

// The arrows move through the month: Up and Down a week, Left and Right a
// day, never off the days shown; Enter then takes the day reached.
TEST_F(Calendar, ArrowsMoveByWeekAndDay)
{
    open(DATE(5, 17, 2023));   // May 2023 starts on a Monday
    Window& w = cal().window();
    const int seventeenth = w.FOCUS();
    cal().key(Key::Up);
    EXPECT_EQ(w.FOCUS(), seventeenth - 7);
    cal().key(Key::Up);
    cal().key(Key::Up);
    EXPECT_EQ(w.FOCUS(), seventeenth - 14) << "no 3 May - 7: the focus stays";
    cal().key(Key::Down);
    cal().key(Key::Right);
    EXPECT_EQ(w.FOCUS(), seventeenth - 6);
    cal().key(Key::Left);
    cal().key(Key::Left);
    cal().key(Key::Enter);
    EXPECT_EQ(result, DATE(5, 9, 2023));
}

}  // namespace
