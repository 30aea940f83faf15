// Popup menus: the item text form and the choice.
#include "platform/windows/headless_driver.h"
#include "platform/windows/popup.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PopupParse, ItemsSeparatorsGreyedAndChecked)
{
    // Row holds the fields that parsePopup fills for each item.
    struct Row { std::string text; int number; bool separator, disabled, checkable, checked; };
    // A lone "-" is a separator. "~" greys an item, "+" makes it checkable and checked, and a
    // leading "-" on text makes it checkable but unchecked. Numbers count items only, skipping
    // separators: Add 1, Change 2, No Zoom 3, 50% 4, Both 5.
    auto items = parsePopup("&Add|~&Change|-|+No Zoom|-50%|~+Both|-");
    const std::vector<Row> want{
        {"&Add", 1, false, false, false, false},   {"&Change", 2, false, true, false, false},
        {"", 0, true, false, false, false},        {"No Zoom", 3, false, false, true, true},
        {"50%", 4, false, false, true, false},     {"Both", 5, false, true, true, true},
        {"", 0, true, false, false, false},
    };
    ASSERT_EQ(items.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].text, want[i].text);
        EXPECT_EQ(items[i].number, want[i].number);
        EXPECT_EQ(items[i].separator, want[i].separator);
        EXPECT_EQ(items[i].disabled, want[i].disabled);
        EXPECT_EQ(items[i].checkable, want[i].checkable);
        EXPECT_EQ(items[i].checked, want[i].checked);
    }
    // An empty string yields no items.
    EXPECT_TRUE(parsePopup("").empty());
}

TEST(PopupChoice, TheChosenItemNumberComesBack)
{
    HeadlessDisplay display;
    Runtime runtime(display);
    Driver user(runtime, display);
    std::vector<int> got;
    runtime.START([&] {
        got.push_back(POPUP("&Add|&Change|-|~&Select|-|&What's This?"));
        got.push_back(POPUP("&Add|&Change"));
    });
    user.run();
    // The size counts the two separators along with the four items.
    EXPECT_EQ(user.popup().items.size(), 6u);
    // Counting items only, 3 is the greyed "~&Select" and 4 is "&What's This?".
    EXPECT_THROW(user.choose(3), DriverError);   // greyed out
    user.choose(4);
    // Choosing 0 dismisses the second popup, and POPUP returns 0.
    user.choose(0);                              // dismissed
    EXPECT_EQ(got, (std::vector<int>{4, 0}));
}

}  // namespace
}  // namespace platform
