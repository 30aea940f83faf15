// Reading a page as text: reading order, lookup by position, search.
#include "platform/reports/page_text.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds an A4 portrait page of 21000 by 29700 units with one default font and the given runs in
// order. Runs at 700 units are found at 7 mm, so a unit is a hundredth of a millimetre. A PageLine
// is added last so that every test also checks that items other than text are passed over.
Page pageOf(std::initializer_list<PageText> texts) {
    Page p;
    p.width = 21000;
    p.height = 29700;
    p.fonts.push_back(PageFont{});
    for (const PageText& t : texts) p.items.emplace_back(std::in_place_type<PageText>, t);
    p.items.emplace_back(std::in_place_type<PageLine>, PageLine{0, 500, 100, 500, 20, {}});   // not text: ignored
    return p;
}

// Only position and text are set; every other PageText field keeps its default.
PageText at(PageUnits x, PageUnits y, const char* s) {
    PageText t;
    t.x = x;
    t.y = y;
    t.text = s;
    return t;
}

}  // namespace

TEST(PageText, LinesAreTopToBottomAndRunsLeftToRight) {
    Page p = pageOf({at(2600, 1600, "Cost"), at(700, 1600, "Asset"), at(700, 1000, "Title"),
                     at(700, 2200, "COMPANY TOTALS"), at(13300, 2200, "1,234.50")});
    // Runs with the same y form one line, and lines go by y. Title at 1000 comes first although it
    // was given third, and on the 1600 line Asset at x 700 comes before Cost at x 2600.
    std::vector<std::string> lines = pageText(p);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Title");
    EXPECT_EQ(lines[1], "Asset Cost");
    EXPECT_EQ(lines[2], "COMPANY TOTALS 1,234.50");
}

TEST(PageText, TextAtFindsTheRunStartingThereWithinATwentiethOfAMillimetre) {
    Page p = pageOf({at(700, 1600, "Date :"), at(1500, 1600, " 5/03/2026")});
    EXPECT_EQ(textAt(p, 7, 16), "Date :");
    // 15.04 mm is 1504 units, 4 from the run at 1500, so it is within the 5-unit tolerance. 15.1
    // mm on the next line is 10 units off and finds nothing.
    EXPECT_EQ(textAt(p, 15.04, 15.96), " 5/03/2026");
    EXPECT_EQ(textAt(p, 15.1, 16), "");
    EXPECT_EQ(textAt(p, 50, 50), "");
}

TEST(PageText, FindTextGivesEveryRunContainingTheNeedleWithItsPlace) {
    Page p = pageOf({at(700, 3000, "* TOTALS FOR  "), at(700, 1000, "** TOTALS FOR "), at(900, 2000, "other")});
    // Hits come top to bottom: the run at y 1000 is first although it was added second.
    auto hits = findText(p, "TOTALS FOR");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_DOUBLE_EQ(hits[0].y, 10.0);
    EXPECT_EQ(hits[0].text, "** TOTALS FOR ");
    EXPECT_DOUBLE_EQ(hits[1].x, 7.0);
    EXPECT_TRUE(findText(p, "absent").empty());
}
