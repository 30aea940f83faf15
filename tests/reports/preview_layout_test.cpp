// The preview's layout arithmetic: cell geometry by grid and page shape,
// the pages the cells hold, and the status texts.
#include "reports/preview_layout.h"

#include <gtest/gtest.h>

namespace reports {
namespace {

using platform::PageView;
using platform::Rect;

TEST(PreviewLayout, CellsKeepThePageShapeAndFollowEachOtherThreeUnitsApart)
{
    struct Case {
        int width, height, across, down;
        double ratio;
        Rect first, last;   // the first and last cell
    };
    // A 460 x 290 window leaves 272 units of height for the grid.
    const Case cases[] = {
        // Portrait page in one cell: the height fills, the width is cut (270 / 1.3 = 207.69).
        {460, 290, 1, 1, 1.3, {1, 1, 207, 270}, {1, 1, 207, 270}},
        // Landscape page: the width fills, the height is cut (458 x 0.5).
        {460, 290, 1, 1, 0.5, {1, 1, 458, 229}, {1, 1, 458, 229}},
        // 2 x 2: (460 - 5) / 2 = 227 wide, (272 - 5) / 2 = 133 high, width cut to 133 / 1.3.
        {460, 290, 2, 2, 1.3, {1, 1, 102, 133}, {106, 137, 102, 133}},
        // 3 across, 1 down, a wide page: each 150 wide, height cut to 75.
        {460, 290, 3, 1, 0.5, {1, 1, 150, 75}, {307, 1, 150, 75}},
    };
    for (const Case& c : cases) {
        auto cells = gridCells(c.width, c.height, c.across, c.down, c.ratio, 1, 100);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(c.across * c.down));
        auto same = [](const Rect& a, const Rect& b) {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        };
        const Rect& f = cells.front().at;
        const Rect& l = cells.back().at;
        EXPECT_TRUE(same(f, c.first)) << c.across << "x" << c.down << " ratio " << c.ratio << ": first " << f.x << ","
                                      << f.y << " " << f.width << "x" << f.height;
        EXPECT_TRUE(same(l, c.last)) << c.across << "x" << c.down << " ratio " << c.ratio << ": last " << l.x << ","
                                     << l.y << " " << l.width << "x" << l.height;
    }
}

TEST(PreviewLayout, CellsPastTheLastPageAreHidden)
{
    auto cells = gridCells(460, 290, 2, 2, 1.4, 5, 5);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0].page, 5u);
    EXPECT_EQ(cells[1].page, 0u);
    EXPECT_EQ(cells[2].page, 0u);
    EXPECT_EQ(cells[3].page, 0u);
}

TEST(PreviewLayout, StatusTexts)
{
    struct Case {
        int first, perScreen, total;
        const char* text;
    };
    const Case cases[] = {
        {1, 1, 3, "Page 1 of 3"},    {1, 4, 5, "Pages 1-4 of 5"}, {5, 4, 5, "Page 5 of 5"},
        {5, 4, 6, "Pages 5-6 of 6"}, {3, 4, 6, "Pages 3-6 of 6"}, {1, 1, 1, "Page 1 of 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pageStatusText(c.first, c.perScreen, c.total), c.text) << c.first << " " << c.perScreen << " " << c.total;

    EXPECT_EQ(zoomStatusText(PreviewZoom::None), "No Zoom");
    EXPECT_EQ(zoomStatusText(PreviewZoom::PageWidth), "Zoom (Page Width)");
    EXPECT_EQ(zoomStatusText(PreviewZoom::Percent75), "Zoom (75%)");
    EXPECT_EQ(zoomStatusText(PreviewZoom::Percent300), "Zoom (300%)");
    EXPECT_DOUBLE_EQ(zoomFactor(PreviewZoom::PageWidth, 460, 230), 2);
    EXPECT_DOUBLE_EQ(zoomFactor(PreviewZoom::Percent50, 460, 230), 0.5);
}

}  // namespace
}  // namespace reports
