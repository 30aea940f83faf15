// The report preview's layout arithmetic (see preview_layout.h).
#include "reports/preview_layout.h"

#include <algorithm>

namespace reports {

namespace {
// Cells are 3 units apart and 1 unit in from the edges: for n cells the
// gaps take (n - 1) x 3 + 2 units.
constexpr int Gap = 3;
// The strip below the grid left free.
constexpr int BottomStrip = 18;

// For 460 units and 2 cells: (460 - (3 + 2)) / 2 = 227 each. Integer division drops the remainder,
// and a window too small gives zero or less, which gridCells raises to 1.
int cellLength(int usable, int count) { return (usable - ((count - 1) * Gap + 2)) / count; }
}  // namespace

std::vector<platform::PageView::Cell> gridCells(int windowWidth, int windowHeight, int across, int down,
                                                double ratio, int first, int total)
{
    across = std::clamp(across, 1, 10);
    down = std::clamp(down, 1, 10);
    int width = cellLength(windowWidth, across);
    // The height leaves the bottom strip free.
    int height = cellLength(windowHeight - BottomStrip, down);
    // The cell keeps the page's shape: cut whichever side is too long
    // (truncated to whole units).
    if (ratio > 0 && width > 0 && height > 0) {
        // With one cell in a 460 x 290 window, width is 458 and height is 270. For ratio 1.414,
        // 270/458 is below the ratio, so width becomes int(270 / 1.414) = 190.
        if (static_cast<double>(height) / width > ratio) height = static_cast<int>(width * ratio);
        else width = static_cast<int>(height / ratio);
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<platform::PageView::Cell> cells;
    cells.reserve(static_cast<std::size_t>(across * down));
    for (int row = 0; row < down; ++row)
        for (int col = 0; col < across; ++col) {
            // Row by row: with across 3, row 1 column 2 shows first + 5. A page below 1 or past
            // total gives 0, an empty cell.
            int page = first + row * across + col;
            platform::PageView::Cell cell;
            cell.at = {1 + col * (width + Gap), 1 + row * (height + Gap), width, height};
            cell.page = page >= 1 && page <= total ? static_cast<std::size_t>(page) : 0;
            cells.push_back(cell);
        }
    return cells;
}

double zoomFactor(PreviewZoom zoom, int windowWidth, double naturalWidth)
{
    switch (zoom) {
    // A natural width of 460 in a 460-unit window gives 1.0, and 230 gives 2.0. A natural width of
    // zero or less falls back to 1, as None does.
    case PreviewZoom::PageWidth: return naturalWidth > 0 ? windowWidth / naturalWidth : 1;
    case PreviewZoom::Percent50: return 0.5;
    case PreviewZoom::Percent75: return 0.75;
    case PreviewZoom::Percent100: return 1;
    case PreviewZoom::Percent200: return 2;
    case PreviewZoom::Percent300: return 3;
    case PreviewZoom::None: break;
    }
    return 1;
}

std::string zoomStatusText(PreviewZoom zoom)
{
    switch (zoom) {
    case PreviewZoom::None: return "No Zoom";
    case PreviewZoom::PageWidth: return "Zoom (Page Width)";
    case PreviewZoom::Percent50: return "Zoom (50%)";
    case PreviewZoom::Percent75: return "Zoom (75%)";
    case PreviewZoom::Percent100: return "Zoom (100%)";
    case PreviewZoom::Percent200: return "Zoom (200%)";
    case PreviewZoom::Percent300: return "Zoom (300%)";
    }
    return {};
}

std::string pageStatusText(int first, int perScreen, int total)
{
    const std::string of = " of " + std::to_string(total);
    // first 5, perScreen 4, total 6 gives "Pages 5-6 of 6". With one page per screen, or first at
    // or past total, only first is named.
    if (perScreen <= 1 || first >= total) return "Page " + std::to_string(first) + of;
    int last = std::min(first + perScreen - 1, total);
    return "Pages " + std::to_string(first) + "-" + std::to_string(last) + of;
}

}  // namespace reports
