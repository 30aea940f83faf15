// A list's in-place editor: however an edit ends, the row takes the value
// and the window's store (where it works out its total) runs once; Enter
// ends the edit without pressing the window's default button.
#include "platform/windows/list_cell_editor.h"

#include "platform/values/decimal.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
namespace {

struct ListCellEditing : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    std::vector<Decimal> rates{Decimal(0), Decimal(0), Decimal(0)};
    Decimal edited, total;
    int stores = 0, okPresses = 0;
    Decimal totalAtOk;

    void SetUp() override
    {
        runtime.START([this] {
            auto rows = std::make_shared<FunctionListSource>(
                [this] { return static_cast<int>(rates.size()); },
                [this](int row, int field) {
                    return field == 1 ? std::to_string(row) : rates[static_cast<std::size_t>(row - 1)].toFixed(2);
                });
            Window w(WINDOW("Rates").at(0, 0, 200, 120).controls({
                LIST().at(10, 10, 80, 50).name("?List").format("24R(2)~Year~@n3@40R(2)~Rate~@n-7.2@").from(rows),
                ENTRY("@n-7.2").at(34, 20, 40, 10).name("?Edit").use(USE(edited)).inPlace().hide(),
                ENTRY("@s10").at(100, 10, 60, 10).name("?Other"),
                BUTTON("OK").at(100, 90, 40, 14).name("?OK").isDefault(),
            }));
            w.OPEN();
            const int list = w.FEQ("?List"), ok = w.FEQ("?OK");
            w.setProp(list, Prop::Column, 1);
            ListCellEditor editor(
                w, list, w.FEQ("?Edit"), 2, [this](int row) { edited = rates[static_cast<std::size_t>(row - 1)]; },
                [this](int row) {
                    rates[static_cast<std::size_t>(row - 1)] = edited;
                    total = Decimal(0);
                    for (const Decimal& r : rates) total += r;
                    ++stores;
                });
            while (w.ACCEPT()) {
                if (editor.take()) continue;
                if (w.EVENT() == Event::Accepted && w.FIELD() == ok) {
                    editor.finish();
                    totalAtOk = total;
                    ++okPresses;
                }
            }
        });
        user.run();
    }
    DriverWindow rates_() { return user.window("Rates"); }
    // The Rate cell of a row clicked, then a digit key: the edit starts
    // with that digit; the rest is typed and not yet accepted.
    void startTyping(int row, const std::string& text)
    {
        DriverWindow w = rates_();
        WindowInput(w.window()).row(w.feq("?List"), row, Key::MouseLeft, 2);
        user.run();
        w.key(Key::Digit0 + (text[0] - '0'), text[0]);
        ASSERT_TRUE(w.visible("?Edit"));
        ASSERT_EQ(w.read("?Edit"), text.substr(0, 1));
        WindowInput(w.window()).text(w.feq("?Edit"), text);
    }
};

TEST_F(ListCellEditing, EveryWayAnEditEndsStoresTheRowOnce)
{
    struct Case {
        const char* how;
        std::function<void(DriverWindow&)> end;
        int selectedAfter;
    } cases[] = {
        {"Enter", [](DriverWindow& w) { w.key(Key::Enter); }, 1},
        {"Tab", [](DriverWindow& w) { w.key(Key::Tab); }, 1},
        {"a click on another row", [](DriverWindow& w) { WindowInput(w.window()).row(w.feq("?List"), 3); }, 3},
        {"a click in another field", [](DriverWindow& w) { w.focus("?Other"); }, 1},
        {"Down", [](DriverWindow& w) { w.key(Key::Down); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        rates = {Decimal(0), Decimal(30), Decimal(20)};
        stores = 0;
        startTyping(1, "50");
        DriverWindow w = rates_();
        c.end(w);
        user.run();
        EXPECT_EQ(stores, 1);
        EXPECT_EQ(rates[0], Decimal(50));
        EXPECT_EQ(total, Decimal(100)) << "the store ran with the row's new value";
        EXPECT_FALSE(w.visible("?Edit"));
        EXPECT_EQ(w.window().FOCUS(), w.feq("?List"));
        EXPECT_EQ(w.window().CHOICE(w.feq("?List")), c.selectedAfter);
        EXPECT_EQ(w.rows("?List")[0], "1|50.00");
        EXPECT_EQ(okPresses, 0) << "Enter in the cell ends its edit only";
    }
}

TEST_F(ListCellEditing, TheFirstKeyOnlyAndOkEndTheEditBeforeTheWindowReadsTheRows)
{
    // Left with nothing typed after the key that started it, by OK.
    startTyping(2, "7");
    DriverWindow w = rates_();
    WindowInput(w.window()).text(w.feq("?Edit"), "7");
    w.press("?OK");
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(okPresses, 1);
    EXPECT_EQ(totalAtOk, Decimal(7));

    // Enter on the list starts an edit of the selected Rate cell; on a
    // Year cell no key starts one.
    w.key(Key::Enter);
    EXPECT_TRUE(w.visible("?Edit"));
    w.key(Key::Enter);
    EXPECT_FALSE(w.visible("?Edit"));
    EXPECT_EQ(stores, 2);
    WindowInput(w.window()).row(w.feq("?List"), 1, Key::MouseLeft, 1);
    user.run();
    w.key(Key::Digit0 + 5, '5');
    EXPECT_FALSE(w.visible("?Edit"));
    EXPECT_EQ(okPresses, 1);
}

}  // namespace
}  // namespace platform
