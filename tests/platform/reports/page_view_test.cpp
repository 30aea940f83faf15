// The page view's state without a screen: its two modes, which pages it
// shows, which cell a point falls in, and the natural size of a page.
#include "platform/reports/page_view.h"

#include "platform/reports/page_file.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(PageView, GridAndZoomAreExclusiveAndEveryChangeIsHeard)
{
    PageView view({"a.tvpg", "b.tvpg", "c.tvpg"});
    EXPECT_EQ(view.kind(), PageView::Kind);
    int heard = 0;
    view.setListener([&] { ++heard; });

    view.showGrid({{{1, 1, 50, 70}, 2}, {{54, 1, 50, 70}, 3}, {{107, 1, 50, 70}, 0}});
    EXPECT_FALSE(view.zoomed());
    EXPECT_EQ(view.shownPages(), (std::vector<std::size_t>{2, 3}));
    struct Case {
        int x, y, cell;
    };
    const Case cases[] = {
        {1, 1, 1}, {50, 70, 1}, {51, 10, 0},   // the gap between cells
        {60, 30, 2}, {120, 30, 0},             // a hidden cell holds nothing to click
        {0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(view.cellAt(c.x, c.y), c.cell) << c.x << "," << c.y;

    view.showZoomed(3, Rect{0, 0, 400, 520});
    EXPECT_TRUE(view.zoomed());
    EXPECT_TRUE(view.cells().empty());
    EXPECT_EQ(view.shownPages(), (std::vector<std::size_t>{3}));
    EXPECT_EQ(view.cellAt(10, 10), 0);

    view.showGrid({{{1, 1, 50, 70}, 1}});
    EXPECT_FALSE(view.zoomed());
    EXPECT_EQ(view.zoomPage(), 0u);
    EXPECT_EQ(heard, 3);
    view.setListener({});
    view.showGrid({});
    EXPECT_EQ(heard, 3);
}

TEST(PageView, NaturalSizeIsThePageInDialogUnitsAndAPageThatCannotBeReadSaysWhy)
{
    Page a4;
    a4.width = 21000;
    a4.height = 29700;
    NaturalSize size = naturalSize(a4);
    EXPECT_NEAR(size.width, 210 / MmPerDialogUnitX, 1e-9);
    EXPECT_NEAR(size.height, 297 / MmPerDialogUnitY, 1e-9);
    EXPECT_NEAR(size.width, 529.1, 0.1);   // 794 pixels at 96 dpi, 1.5 pixels a unit

    std::string dir, error;
    ASSERT_TRUE(makePageDirectory(dir, error)) << error;
    PageQueue queue{pageFileName(dir, 1), pageFileName(dir, 2)};
    ASSERT_TRUE(writePageFile(queue[0], a4, error)) << error;
    NaturalSize measured;
    ASSERT_TRUE(measureQueuedPage(queue, 1, measured, error)) << error;
    EXPECT_DOUBLE_EQ(measured.width, size.width);
    EXPECT_FALSE(measureQueuedPage(queue, 2, measured, error));   // never written
    EXPECT_NE(error.find("cannot open page file"), std::string::npos) << error;
    EXPECT_FALSE(measureQueuedPage(queue, 3, measured, error));
    freePageQueue(queue);
}

}  // namespace
}  // namespace platform
