// PageView: an owner-drawn control that shows report pages, described
// without any toolkit.
//
// The program declares it with CUSTOM(view) and tells it what to show: a
// grid of cells (each a frame holding one page, or hidden) or one page at
// a size of its own (a zoom). Positions are dialog units in the window, as
// every control's are. The Qt back end draws the pages through renderPage
// (platform/qt/page_view_widget.h); the headless back end draws nothing and
// tests read the state here.
//
// Guarantees:
//   1. The view is in exactly one of two modes: grid (cells()) or zoomed
//      (zoomPage() != 0); showing one drops the other.
//   2. Page numbers are 1-based positions in the page queue the view was
//      made with; a cell holding page 0 shows nothing (a hidden cell).
//   3. Every change tells the listener (the back end's widget), so it
//      repaints; reading pages is left to whoever draws them.
//
// Natural size: a page's size in dialog units at 100 %, taken at the
// nominal 96 dpi screen with the nominal window font (a horizontal dialog
// unit 1.5 pixels, a vertical one 1.625 pixels).
#pragma once

#include "platform/windows/control.h"
#include "platform/reports/page.h"
#include "platform/reports/page_queue.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

inline constexpr double MmPerDialogUnitX = 25.4 * 1.5 / 96;
inline constexpr double MmPerDialogUnitY = 25.4 * 1.625 / 96;

struct NaturalSize {
    double width = 0, height = 0;   // dialog units
};

NaturalSize naturalSize(const Page& page);
// Reads the page at position of the queue for its natural size ("a
// temporary image of the page"); false with the reason when it cannot.
bool measureQueuedPage(const PageQueue& queue, std::size_t position, NaturalSize& size, std::string& error);

class PageView final : public CustomControl {
public:
    static constexpr const char* Kind = "page-view";

    struct Cell {
        Rect at;                 // the cell's frame, window dialog units
        std::size_t page = 0;    // 0: hidden
        friend bool operator==(const Cell&, const Cell&) = default;
    };

    explicit PageView(PageQueue pages) : pages_(std::move(pages)) {}
    std::string kind() const override { return Kind; }

    const PageQueue& pages() const { return pages_; }

    void showGrid(std::vector<Cell> cells);
    void showZoomed(std::size_t page, Rect at);

    bool zoomed() const { return zoomPage_ != 0; }
    const std::vector<Cell>& cells() const { return cells_; }
    std::size_t zoomPage() const { return zoomPage_; }
    const Rect& zoomRect() const { return zoomAt_; }
    // The pages shown now, in cell order (the zoomed page alone when zoomed).
    std::vector<std::size_t> shownPages() const;
    // The 1-based number of the shown cell at x, y (window dialog units);
    // 0 when none is there.
    int cellAt(int x, int y) const;

    // The back end's widget listens for changes; an empty function stops it.
    void setListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    void changed() { if (listener_) listener_(); }

    PageQueue pages_;
    std::vector<Cell> cells_;
    std::size_t zoomPage_ = 0;
    Rect zoomAt_;
    std::function<void()> listener_;
};

}  // namespace platform
