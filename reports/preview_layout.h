// The report preview's arithmetic: where the grid's cells go, the zoom
// factors and the status texts. Pure functions of the preview's state, so
// the window procedure (preview_pages.cpp) only applies what they give.
#pragma once

#include "platform/reports/page_view.h"

#include <string>
#include <vector>

namespace reports {

// The preview shows either a grid of pages (None) or one page at a zoom.
enum class PreviewZoom { None, PageWidth, Percent50, Percent75, Percent100, Percent200, Percent300 };

// The grid's cells for a window of width x height dialog units: across x
// down cells, row by row, each keeping the page's height / width ratio;
// cell k (from 1) shows page first + k - 1, or nothing past the last page.
std::vector<platform::PageView::Cell> gridCells(int windowWidth, int windowHeight, int across, int down,
                                                double ratio, int first, int total);

// The factor a zoom mode scales a page's natural size by; Page Width fits
// the page to the window's width.
double zoomFactor(PreviewZoom zoom, int windowWidth, double naturalWidth);

// The third status zone: "No Zoom", "Zoom (Page Width)", "Zoom (50%)", ...
std::string zoomStatusText(PreviewZoom zoom);

// The second status zone for a screen showing perScreen pages from first:
// "Page 5 of 6" or "Pages 1-4 of 6".
std::string pageStatusText(int first, int perScreen, int total);

}  // namespace reports
