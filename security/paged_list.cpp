// The paged list over ds_Operators.
#include "security/paged_list.h"

#include "security/security_files.h"

#include "data/warnings.h"

#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/event.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

#include <algorithm>

namespace security {

using platform::ERRORCODE;
using platform::Prop;
namespace Event = platform::Event;

// The source reads page_ 1-based: the row count is the page's size, and row 1, field 1 is the
// first entry's first cell.
PagedList::PagedList(std::function<bool()> filter, std::vector<ListOrder> orders, BuildEntry build)
    : filter_(std::move(filter)), orders_(std::move(orders)), build_(std::move(build)),
      view_(std::make_unique<platform::View>(ds_Operators()))
{
    source_ = std::make_shared<platform::FunctionListSource>(
        [this] { return int(page_.size()); },
        [this](int row, int field) {
            const auto& c = page_[std::size_t(row - 1)].cells;
            // A field outside 1 to the cell count gives an empty text instead of reading past the
            // entry.
            return field >= 1 && field <= int(c.size()) ? c[std::size_t(field - 1)] : std::string();
        });
}

PagedList::~PagedList()
{
    if (view_->isOpen()) view_->CLOSE();
}

// A button number of 0 is skipped by show; before attach, rows() is 1 and show changes nothing on
// screen.
void PagedList::attach(platform::Window& window, int list, int change, int remove)
{
    window_ = &window;
    list_ = list;
    change_ = change;
    remove_ = remove;
}

// Gives the list control's visible item count, never less than 1; a page holding rows() entries
// counts as full.
int PagedList::rows() const { return std::max(1, window_ ? window_->propInt(list_, Prop::Items) : 1); }

void PagedList::reopen()
{
    if (view_->isOpen()) view_->CLOSE();
    // order_ is 1-based into orders_, and each reopen applies that order's key and the filter
    // anew.
    view_->setOrder(orders_[std::size_t(order_ - 1)].key);
    view_->setFilter(filter_);
    view_->OPEN();
    // A failed open is warned about but not returned; the reads that follow then meet the error.
    if (ERRORCODE() != 0) data::ShowWarningNoText(36);
}

// Reads up to n records beyond the page's edge in direction (+1 forward,
// -1 backward), dropping entries at the far end of a full page. The view
// must already stand where reading starts when the page is empty.
int PagedList::read(int n, int direction)
{
    platform::KeyedFile& ope = ds_Operators();
    // QUICKSCAN is only used for reads of more than one record, and every break out of the loop
    // still reaches the line that turns it off.
    if (n > 1) ope.SEND("QUICKSCAN=on");
    std::string edge;
    if (!page_.empty()) {
        edge = direction > 0 ? page_.back().position : page_.front().position;
        // Standing on the edge record first makes NEXT or PREVIOUS carry on beyond the page's
        // edge.
        view_->RESET(edge);
    }
    int got = 0;
    while (got < n) {
        if (direction > 0) view_->NEXT();
        else view_->PREVIOUS();
        if (ERRORCODE() == platform::err::RecordNotAvailable) break;
        if (ERRORCODE() != 0) {
            data::ShowWarningWithText(35, "ds_operators");
            if (window_) window_->POST(Event::CloseWindow);
            break;
        }
        // The edge record itself is read again to stand on it: it is never
        // built into an entry of its own (building shows its debug stop).
        std::string position = view_->POSITION();
        if (!edge.empty() && position == edge) continue;
        Entry e{build_(), ope.record(), std::move(position)};
        // A full page drops an entry at the far end, so it keeps rows() entries: reading forward
        // into a full 10-row page erases the first entry and appends the new one.
        if (int(page_.size()) >= rows()) {
            if (direction > 0) page_.erase(page_.begin());
            else page_.pop_back();
        }
        if (direction > 0) page_.push_back(std::move(e));
        else page_.insert(page_.begin(), std::move(e));
        ++got;
    }
    if (n > 1) ope.SEND("QUICKSCAN=off");
    return got;
}

void PagedList::bufferFromHighlight()
{
    platform::KeyedFile& ope = ds_Operators();
    if (highlight_ == 0) {
        ope.CLEAR();
        return;
    }
    // The record buffer always mirrors the selection: cleared with no highlight, else the
    // highlighted entry's stored image.
    ope.record() = page_[std::size_t(highlight_ - 1)].image;
}

void PagedList::show(const std::string& keepPosition, bool lastWhenMissing)
{
    if (page_.empty()) {
        highlight_ = 0;
    } else {
        // When keepPosition matches no entry, the highlight falls on the last entry if
        // lastWhenMissing, else on the first.
        highlight_ = lastWhenMissing ? size() : 1;
        for (int i = 0; i < size(); ++i)
            if (!keepPosition.empty() && page_[std::size_t(i)].position == keepPosition) {
                highlight_ = i + 1;
                break;
            }
    }
    // A page shorter than the control shows the whole list, so the thumb goes to the top.
    if (size() < rows()) thumb_ = 0;
    bufferFromHighlight();
    if (!window_) return;
    for (int button : {change_, remove_}) {
        if (button == 0) continue;
        if (page_.empty()) window_->DISABLE(button);
        else window_->ENABLE(button);
    }
    window_->setProp(list_, Prop::Selected, highlight_);
    window_->setProp(list_, Prop::VScroll, size() >= rows() ? 1 : 0);
    window_->setProp(list_, Prop::VScrollPos, thumb_);
    window_->DISPLAY(list_);
}

void PagedList::fill(bool atBuffer)
{
    platform::SETCURSOR(platform::Cursor::Wait);
    page_.clear();
    reopen();
    std::string keep;
    if (atBuffer) {
        view_->SETfromBuffer();
        read(rows(), 1);
        if (!page_.empty()) keep = page_.front().position;
        // If the buffer's key lies past the last record, the forward read gets nothing, so the
        // last rows() records are read backward, the last is highlighted and the thumb goes to the
        // bottom.
        if (page_.empty()) {
            // Beyond the last record: the last page, its last entry.
            reopen();
            view_->SET();
            read(rows(), -1);
            thumb_ = 100;
            show({}, true);
            platform::SETCURSOR();
            return;
        }
        // A short read near the end is topped up backward so the page stays full, while keep still
        // highlights the located record.
        if (size() < rows()) read(rows() - size(), -1);
    } else {
        view_->SET();
        read(rows(), 1);
    }
    // The thumb is 0 at the top, 100 at the bottom and 50 anywhere between.
    thumb_ = atBuffer ? 50 : 0;
    show(keep, false);
    platform::SETCURSOR();
}

void PagedList::setOrder(int order)
{
    if (order < 1 || order > int(orders_.size()) || order == order_) return;
    order_ = order;
    // The highlighted record goes into the buffer so fill can find it again in the new order; with
    // no highlight the list restarts from the top.
    bufferFromHighlight();
    fill(highlight_ != 0);
}

void PagedList::locate() { fill(true); }

void PagedList::refillCurrent()
{
    if (page_.empty()) {
        fill(false);
        return;
    }
    platform::SETCURSOR(platform::Cursor::Wait);
    // The highlight is clamped into the page so keep always names an existing entry.
    const int h = std::clamp(highlight_, 1, size());
    const std::string keep = page_[std::size_t(h - 1)].position;
    const std::string first = page_.front().position;
    page_.clear();
    reopen();
    // Reading again from the old first entry keeps the page in place; if nothing is found from
    // there, the last page is read instead.
    view_->RESET(first);
    read(rows(), 1);
    if (page_.empty()) {
        reopen();
        view_->SET();
        read(rows(), -1);
    } else if (size() < rows()) {
        read(rows() - size(), -1);   // near the end: filled upwards
    }
    show(keep, true);
    platform::SETCURSOR();
}

void PagedList::removeHighlighted()
{
    if (highlight_ == 0) return;
    page_.erase(page_.begin() + (highlight_ - 1));
    if (page_.empty()) {
        highlight_ = 0;
        fill(false);
        return;
    }
    // Removing the last entry moves the highlight onto the new last one before the page is read
    // again from the store.
    highlight_ = std::min(highlight_, size());
    refillCurrent();
}

void PagedList::scroll(int event)
{
    if (page_.empty()) return;
    const int full = rows();
    bool shortRead = false;
    switch (event) {
    case Event::ScrollUp:
        // At the top edge one record is read backward; a read of 0 means the list's start, and the
        // thumb goes to 0 only if the page is also full.
        if (highlight_ > 1) --highlight_;
        else shortRead = read(1, -1) == 0;
        thumb_ = shortRead && size() == full ? 0 : 50;
        break;
    case Event::ScrollDown:
        if (highlight_ < size()) ++highlight_;
        else {
            shortRead = read(1, 1) == 0;
            highlight_ = size();
        }
        thumb_ = shortRead && size() == full ? 100 : 50;
        break;
    case Event::PageUp: {
        // s counts the records the page read could not get: with 10 rows and 4 earlier records, s
        // is 6, the highlight rises 6 and the thumb goes to the top.
        const int s = full - read(full, -1);
        highlight_ = std::max(1, highlight_ - s);
        thumb_ = s > 0 && size() == full ? 0 : 50;
        break;
    }
    case Event::PageDown: {
        const int s = full - read(full, 1);
        highlight_ = std::min(size(), highlight_ + s);
        thumb_ = s > 0 && size() == full ? 100 : 50;
        break;
    }
    case Event::ScrollTop:
    case Event::ScrollBottom: {
        const bool top = event == Event::ScrollTop;
        page_.clear();
        reopen();
        view_->SET();
        read(full, top ? 1 : -1);
        highlight_ = top ? 1 : size();
        thumb_ = top ? 0 : 100;
        break;
    }
    default: return;
    }
    // keep names the new highlight, so show selects that same entry.
    const std::string keep = highlight_ > 0 ? page_[std::size_t(highlight_ - 1)].position : std::string();
    show(keep, false);
}

void PagedList::locator(char c)
{
    if (c == ' ' || page_.empty()) return;
    const ListOrder& o = orders_[std::size_t(order_ - 1)];
    platform::KeyedFile& ope = ds_Operators();
    OperatorRecord::View rec(ope.record(), ope.buffer().memos);
    auto startsWithTyped = [&] {
        const std::string v = rec.field(o.locatorField).toText();
        return !v.empty() && platform::upperChar(v[0]) == platform::upperChar(c);
    };
    bufferFromHighlight();
    // When the highlighted record already starts with the typed letter, one step down is tried
    // first, so pressing the same letter again walks through its records.
    if (startsWithTyped()) {
        scroll(Event::ScrollDown);
        if (startsWithTyped()) return;
    }
    ope.CLEAR();
    // The buffer holds only the letter in the locator field, so locate lands on the first record
    // at or after it; a named clearField is blanked too.
    rec.field(o.locatorField).set(std::string(1, c));
    if (!o.clearField.empty()) rec.field(o.clearField).set("");
    locate();
}

void PagedList::select(int row)
{
    // A row outside the page is ignored, leaving the highlight as it was.
    if (row < 1 || row > size()) return;
    highlight_ = row;
    bufferFromHighlight();
    if (window_) window_->setProp(list_, Prop::VScroll, size() >= rows() ? 1 : 0);
}

bool PagedList::rereadHighlighted()
{
    // Returns false with no highlight, else whether the highlighted record could be read again by
    // its position.
    if (highlight_ == 0) return false;
    view_->WATCH();
    view_->REGET(page_[std::size_t(highlight_ - 1)].position);
    return ERRORCODE() == 0;
}

}  // namespace security
