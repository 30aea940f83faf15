// The paged list of the user-maintenance windows: one page of ds_Operators
// records, as many as the list shows rows, read from a filtered view in the
// order of the current key around the current position.
//
// The list never holds the file: scrolling past the page, typing a letter,
// changing the order, coming back from a form or regaining the focus read
// from the file again, so the list shows the stored state even while other
// stations change it.
//
// Invariants:
//  1. The page holds at most rows() entries, in key order, each with the
//     record's view position and its image (from which the ds_Operators
//     buffer is rebuilt when the entry is highlighted).
//  2. The highlight is 0 exactly when the page is empty; otherwise 1..size.
//  3. The thumb is 0, 50 or 100: the list knows only the middle, the first
//     record reached and the last.
#pragma once

#include "platform/files/view.h"
#include "platform/windows/control_list.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace security {

struct ListOrder {
    platform::KeyId key;
    std::string locatorField;   // "OPE:SURNAME"
    std::string clearField;     // cleared when locating ("OPE:FIRSTNAME"), or ""
};

class PagedList {
public:
    // Cells of the entry for the record now in the ds_Operators buffer.
    using BuildEntry = std::function<std::vector<std::string>()>;

    PagedList(std::function<bool()> filter, std::vector<ListOrder> orders, BuildEntry build);
    ~PagedList();

    // What the list control shows (for the window's declaration).
    std::shared_ptr<platform::ListSource> source() const { return source_; }
    // Binds the open window's list and the buttons it enables (0: none).
    void attach(platform::Window& window, int list, int change = 0, int remove = 0);

    int rows() const;
    int size() const { return int(page_.size()); }
    int highlighted() const { return highlight_; }
    int thumb() const { return thumb_; }
    const std::vector<std::string>& cells(int entry) const { return page_[std::size_t(entry - 1)].cells; }

    // Fills from the start of the current order (or at the buffer's record
    // when `atBuffer`).
    void fill(bool atBuffer = false);
    void setOrder(int order);   // 1-based; re-reads at the highlighted record
    int order() const { return order_; }
    // Locates on the record in the buffer: exactly, or at or after its key.
    void locate();
    // Refills keeping the highlighted record where it can.
    void refillCurrent();
    // The highlighted record was deleted: the entry after it is highlighted.
    void removeHighlighted();
    // A scroll event of the list (Event::ScrollUp .. ScrollBottom).
    void scroll(int event);
    // A character typed in the list.
    void locator(char c);
    // The list control's row became the highlight.
    void select(int row);
    // Reads the highlighted record again (watched) into the buffer; false
    // when the page is empty or the record is gone.
    bool rereadHighlighted();

private:
    struct Entry {
        std::vector<std::string> cells;
        std::string image;
        std::string position;
    };
    void reopen();
    int read(int n, int direction);
    void show(const std::string& keepPosition, bool lastWhenMissing);
    void bufferFromHighlight();

    std::function<bool()> filter_;
    std::vector<ListOrder> orders_;
    BuildEntry build_;
    std::shared_ptr<platform::ListSource> source_;
    std::unique_ptr<platform::View> view_;
    std::vector<Entry> page_;
    platform::Window* window_ = nullptr;
    int list_ = 0, change_ = 0, remove_ = 0;
    int order_ = 1, highlight_ = 0, thumb_ = 0;
};

}  // namespace security
