// The page view's state and the natural size of a page (see page_view.h).
#include "platform/reports/page_view.h"

#include <cassert>

namespace platform {

NaturalSize naturalSize(const Page& page)
{
    // A4 portrait is 210 / 0.396875 ≈ 529.1 wide and 297 / 0.42995 ≈ 690.8 high, in dialog units.
    return {unitsToMm(page.width) / MmPerDialogUnitX, unitsToMm(page.height) / MmPerDialogUnitY};
}

bool measureQueuedPage(const PageQueue& queue, std::size_t position, NaturalSize& size, std::string& error)
{
    Page page;
    if (!readQueuedPage(queue, position, page, error)) return false;
    // A size of zero or less would give an empty or negative natural size, so it is refused.
    if (page.width <= 0 || page.height <= 0) {
        error = "page " + std::to_string(position) + " has no size";
        return false;
    }
    size = naturalSize(page);
    return true;
}

void PageView::showGrid(std::vector<Cell> cells)
{
    cells_ = std::move(cells);
    // Clearing the zoom keeps the view in exactly one mode.
    zoomPage_ = 0;
    zoomAt_ = {};
    changed();
}

void PageView::showZoomed(std::size_t page, Rect at)
{
    // Page 0 would read as grid mode. This is checked only in debug builds.
    assert(page != 0);
    cells_.clear();
    zoomPage_ = page;
    zoomAt_ = at;
    changed();
}

std::vector<std::size_t> PageView::shownPages() const
{
    if (zoomed()) return {zoomPage_};
    std::vector<std::size_t> out;
    for (const Cell& c : cells_)
        if (c.page != 0) out.push_back(c.page);
    return out;
}

int PageView::cellAt(int x, int y) const
{
    for (std::size_t k = 0; k < cells_.size(); ++k) {
        const Cell& c = cells_[k];
        // Frames are half-open: the right and bottom edges belong to the next cell. The first
        // matching cell wins, and its index is reported as `k+1`.
        if (c.page != 0 && x >= c.at.x && x < c.at.x + c.at.width && y >= c.at.y && y < c.at.y + c.at.height)
            return static_cast<int>(k) + 1;
    }
    return 0;
}

}  // namespace platform
