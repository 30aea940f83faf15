// The browse page loader (see page_loader.h).
#include "ui/page_loader.h"

#include "ui/frame_events.h"

#include "data/code_names.h"
#include "data/warnings.h"
#include "platform/values/errors.h"
#include "platform/values/record_codec.h"
#include "platform/values/text.h"
#include "platform/windows/control.h"
#include "platform/windows/event.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <stdexcept>

namespace ui {

using namespace platform;

namespace {

// Directions for fill: Backward reads with PREVIOUS and adds entries at the top of the page,
// Forward reads with NEXT and adds them at the bottom.
constexpr int Backward = 1;
constexpr int Forward = 2;

// Every non-text field type is handled as a number; only Real and SReal are read and written as
// doubles, the others through Decimal.
bool numeric(const FieldInfo& f) { return !isTextType(f.type); }
bool real(const FieldInfo& f) { return f.type == FieldType::Real || f.type == FieldType::SReal; }

// The field as it lies alone in a string of its own bytes.
FieldInfo alone(const FieldInfo& f)
{
    // The offset is zeroed so the field can be read from a string holding only its bytes, such as
    // Entry::keyBytes.
    FieldInfo k = f;
    k.offset = 0;
    return k;
}

double numberAt(const FieldInfo& f, const std::uint8_t* p)
{
    return real(f) ? readReal(f, p) : readNumber(f, p).toDouble();
}

}  // namespace

// Each display label is resolved to its field here, and the same labels in the same order become
// the view's projection, so an entry's shown and bytes line up with fields_.
PageLoader::PageLoader(KeyedFile& file, std::vector<std::string> displayFields)
    : file_(file), view_(file)
{
    for (const std::string& label : displayFields) fields_.push_back(&fieldOf(file, label));
    view_.project(std::move(displayFields));
}

// A button number of zero means there is no such button: settle enables or disables only nonzero
// ones.
void PageLoader::attach(Window& window, int list, int changeButton, int deleteButton)
{
    window_ = &window;
    list_ = list;
    change_ = changeButton;
    delete_ = deleteButton;
}

std::shared_ptr<ListSource> PageLoader::rows()
{
    // The list asks for 1-based rows; a field outside the entry's shown texts gives an empty
    // string. The source reads page_ live through this pointer, so the loader must outlive it.
    return std::make_shared<FunctionListSource>(
        [this] { return count(); },
        [this](int row, int field) {
            const Entry& e = page_[static_cast<std::size_t>(row - 1)];
            return field >= 1 && field <= static_cast<int>(e.shown.size()) ? e.shown[static_cast<std::size_t>(field - 1)]
                                                                          : std::string();
        });
}

void PageLoader::setOrder(const PageOrder& order)
{
    order_ = order;
    view_.setOrder(order.key);
}

int PageLoader::rowsShown() const
{
    const Control* c = window_ ? window_->control(list_) : nullptr;
    // With no window or no list control one row is assumed, and never fewer than one, so fill
    // always reads.
    return c ? std::max(1, listRowsShown(*c)) : 1;
}

const FieldInfo& PageLoader::keyInfo() const { return fieldOf(file_, order_.keyField); }

// Reopens the view in the current order and calls SET; a failure to open or to SET shows warning
// 36.
void PageLoader::reset()
{
    view_.CLOSE();
    view_.setOrder(order_.key);
    view_.OPEN();
    if (ERRORCODE() == 0) view_.SET();
    if (ERRORCODE() != 0) data::ShowWarningNoText(36);
}

void PageLoader::emptyPage()
{
    page_.clear();
}

// Copies each display field's text and raw bytes from the record image, plus the order's key
// bytes, so that copyEntry can later put the entry back into the buffer. rowTexts_ may rewrite the
// shown texts but not the bytes.
PageLoader::Entry PageLoader::entryFromBuffer()
{
    Entry e;
    const std::string& image = file_.record();
    e.shown.reserve(fields_.size());
    e.bytes.reserve(fields_.size());
    for (const FieldInfo* f : fields_) {
        e.shown.push_back(fieldText(image, *f));
        e.bytes.push_back(image.substr(f->offset, f->totalSize()));
    }
    if (rowTexts_) rowTexts_(e.shown);
    if (!order_.keyField.empty()) {
        const FieldInfo& k = keyInfo();
        e.keyBytes = image.substr(k.offset, k.totalSize());
    }
    // The position is made when it is first asked for (most never are).
    e.id = view_.lastId();
    e.key = view_.order().index;
    e.image = view_.lastImage();
    return e;
}

const std::string& PageLoader::positionOf(const Entry& e) const
{
    // e.position is assigned in a const method: it is worked out from the key, id and image the
    // first time and reused after that.
    if (e.position.empty()) e.position = file_.positionOf(e.key, e.id, e.image);
    return e.position;
}

void PageLoader::copyEntry(const Entry& e)
{
    std::string& image = file_.record();
    // Only the display and key fields are written back; every other field keeps what the buffer
    // already holds.
    for (std::size_t i = 0; i < fields_.size(); ++i) image.replace(fields_[i]->offset, e.bytes[i].size(), e.bytes[i]);
    if (!order_.keyField.empty()) image.replace(keyInfo().offset, e.keyBytes.size(), e.keyBytes);
}

void PageLoader::copyHighlighted()
{
    if (choice_ >= 1 && choice_ <= count()) copyEntry(page_[static_cast<std::size_t>(choice_ - 1)]);
}

void PageLoader::readFailed()
{
    data::ShowWarningWithText(35, file_.declaration().label());
    if (window_) window_->POST(Event::CloseWindow);
}

// Reads up to items records in the given direction and returns how many it added. Unless readOn is
// set, a non-empty page is continued from its edge: the view is reset to the last entry going
// forward or the first going backward, and that edge record is skipped when read again. Once
// pageFull_ is set, each added entry drops one off the far end, so the page stays at rowsShown
// rows.
int PageLoader::fill(int items, int direction, bool readOn)
{
    const data::NamesPass names;   // a page reads each description once
    const int wanted = items;
    bool skipFirst = false;
    std::string from;
    if (!page_.empty() && !readOn) {
        from = positionOf(direction == Forward ? page_.back() : page_.front());
        view_.RESET(from);
        skipFirst = true;
    }
    while (items > 0) {
        if (direction == Forward) view_.NEXT();
        else view_.PREVIOUS();
        // End of file stops quietly; any other error shows a warning, closes the window and
        // returns the count so far.
        if (ERRORCODE() == err::RecordNotAvailable) break;
        if (ERRORCODE() != 0) {
            readFailed();
            return wanted - items;
        }
        if (skipFirst) {
            skipFirst = false;
            // The edge record itself, read again to stand on it: no entry
            // is built for it.
            if (file_.positionOf(view_.order().index, view_.lastId(), view_.lastImage()) == from) continue;
        }
        Entry e = entryFromBuffer();
        if (pageFull_ && count() >= rowsShown()) {
            if (direction == Forward) page_.erase(page_.begin());
            else page_.pop_back();
        }
        if (direction == Forward) page_.push_back(std::move(e));
        else page_.insert(page_.begin(), std::move(e));
        --items;
    }
    // pageFull_ is left true after every fill; findFirst clears it only around its single-record
    // read.
    pageFull_ = true;
    return wanted - items;
}

void PageLoader::highlight()
{
    if (!window_) return;
    window_->setProp(list_, Prop::Selected, choice_);
    window_->DISPLAY(list_);
}

void PageLoader::postNewSelection()
{
    // At most one NewSelection is posted while newSelectionPosted_ stays set.
    if (newSelectionPosted_ || !window_) return;
    newSelectionPosted_ = true;
    window_->POST(Event::NewSelection, list_);
}

void PageLoader::refresh(Refresh mode)
{
    const data::NamesPass names;   // one page: each description read once
    SETCURSOR(Cursor::Wait);
    // OnPosition highlights the view's current position and fills from it as the top row. With a
    // page shown, the chosen entry (or the last one) stays highlighted and filling restarts from
    // the top entry. With no page, the view is reset and nothing is highlighted.
    if (mode == OnPosition) {
        highlighted_ = view_.POSITION();
        view_.RESET(highlighted_);
        mode = OnTop;
    } else if (!page_.empty()) {
        const int c = choice_ >= 1 && choice_ <= count() ? choice_ : count();
        highlighted_ = positionOf(page_[static_cast<std::size_t>(c - 1)]);
        view_.RESET(positionOf(page_.front()));
        mode = OnCurrent;
    } else {
        highlighted_.clear();
        reset();
    }

    page_.clear();
    // Only OnBottom fills backward, so the last record read lands on the bottom row.
    const int direction = mode == OnBottom ? Backward : Forward;
    fill(rowsShown(), direction);
    settle(mode, direction);
}

// The page filled from its first read on: filled from the other side when
// the highlighted record is too near the end, the highlight and buttons set.
void PageLoader::settle(Refresh mode, int direction)
{
    // Example: with the highlight near the end of a 10-row list, the forward fill gets 4 rows, and
    // 6 more are read backward from the top of the page to fill it.
    if (!highlighted_.empty() && count() < rowsShown()) {
        if (page_.empty()) reset();
        fill(rowsShown() - count(), direction == Forward ? Backward : Forward);
    }

    if (!page_.empty()) {
        if (!highlighted_.empty()) {
            // The highlight is found by position; when it is not on the page, the last row is
            // chosen.
            choice_ = count();
            for (int i = 0; i < count(); ++i)
                if (positionOf(page_[static_cast<std::size_t>(i)]) == highlighted_) {
                    choice_ = i + 1;
                    break;
                }
        } else {
            choice_ = mode == OnBottom ? count() : 1;
        }
        highlight();
        copyHighlighted();
        if (window_ && change_) window_->ENABLE(change_);
        if (window_ && delete_) window_->ENABLE(delete_);
    } else {
        // An empty page clears the record buffer and disables change and delete.
        file_.CLEAR();
        choice_ = 0;
        highlight();
        if (window_ && change_) window_->DISABLE(change_);
        if (window_ && delete_) window_->DISABLE(delete_);
    }
    SETCURSOR();
}

void PageLoader::locate(Locate mode)
{
    const data::NamesPass names;
    findFirst(mode);
    showFound();
}

// OnEdit starts at the buffer record's position in the page order (the file's own position when
// the order has no key index); other modes start at the key value in the buffer. One record is
// read as the page's first, with pageFull_ off so nothing is dropped.
void PageLoader::findFirst(Locate mode)
{
    view_.CLOSE();
    view_.setOrder(order_.key);
    if (mode == OnEdit) {
        const std::string position = order_.key.index < 0 ? file_.POSITION() : file_.POSITION(order_.key);
        view_.OPEN();
        if (ERRORCODE() == 0) view_.RESET(position);
    } else {
        view_.OPEN();
        if (ERRORCODE() == 0) view_.SETfromBuffer();
    }
    if (ERRORCODE() != 0) data::ShowWarningNoText(36);

    page_.clear();
    pageFull_ = false;
    fill(1, Forward);
    pageFull_ = true;
}

void PageLoader::showFound()
{
    if (!page_.empty()) {
        // The record found heads the page: the view reads on from it.
        SETCURSOR(Cursor::Wait);
        highlighted_ = positionOf(page_.front());
        // readOn stops fill from resetting to the page edge and skipping a record, because the
        // view already stands past the found one.
        fill(rowsShown() - 1, Forward, true);
        settle(OnTop, Forward);
    } else {
        // When nothing lies at or after the value, the last page of the file is shown instead,
        // ending at its bottom row.
        reset();
        refresh(OnBottom);
    }
    postNewSelection();
}

// True only when the order has a valid key index whose key is not marked nocase.
bool PageLoader::keyTellsCasesApart() const
{
    const auto& keys = file_.declaration().keys();
    const int index = order_.key.index;
    return index >= 0 && index < static_cast<int>(keys.size()) && !keys[static_cast<std::size_t>(index)].nocase();
}

void PageLoader::locateTyped(const std::string& typed)
{
    if (order_.keyField.empty()) return;
    const data::NamesPass names;
    const FieldInfo& k = keyInfo();
    // put clears the whole buffer and writes only the key field, so the search starts from that
    // key value alone.
    const auto put = [&](const std::string& text) {
        file_.CLEAR();
        writeText(k, reinterpret_cast<std::uint8_t*>(file_.record().data()) + k.offset, text);
    };
    if (!keyTellsCasesApart()) {
        put(typed);
        locate(OnValue);
        return;
    }
    // On a key that tells the cases apart "ab1" sorts after every code in
    // capitals: the text as typed first, so that a code typed as stored is
    // reached, then the other cases, so that "l" still finds LATHE1.
    std::vector<std::string> tries{typed};
    for (std::string other : {UPPER(typed), LOWER(typed)})
        if (std::find(tries.begin(), tries.end(), other) == tries.end()) tries.push_back(std::move(other));
    for (const std::string& text : tries) {
        put(text);
        findFirst(OnValue);
        // A try counts as found only when the first record's key begins with the text as tried,
        // cut to the key's size; typing "l" tries "l", then "L", which finds "LATHE1".
        const std::string wanted = text.substr(0, k.totalSize());
        if (!page_.empty() && page_.front().keyBytes.compare(0, wanted.size(), wanted) == 0) {
            showFound();
            return;
        }
    }
    // When no case matches, the record at or after the upper-case text is shown.
    put(UPPER(typed));
    findFirst(OnValue);
    showFound();
}

void PageLoader::scroll(int event)
{
    // ScrollUp and ScrollDown move the highlight within the page and read a record only at its
    // edge. PageUp and PageDown read a page's worth and shift the highlight by the rows that could
    // not be read: with 10 rows and 3 records left, PageDown adds 3 and moves the choice down 7.
    if (page_.empty()) return;
    const data::NamesPass names;
    const int rows = rowsShown();
    switch (event) {
    case Event::ScrollUp:
        if (choice_ > 1) --choice_;
        else fill(1, Backward);
        break;
    case Event::ScrollDown:
        if (choice_ < count()) ++choice_;
        else fill(1, Forward);
        break;
    case Event::PageUp:
    case Event::PageDown: {
        const int missing = rows - fill(rows, event == Event::PageUp ? Backward : Forward);
        if (event == Event::PageUp) choice_ = std::max(1, choice_ - missing);
        else choice_ = std::min(count(), choice_ + missing);
        break;
    }
    case Event::ScrollTop:
    case Event::ScrollBottom:
        // Top and bottom rebuild the page from a fresh reset, reading forward for top and backward
        // for bottom.
        page_.clear();
        reset();
        fill(rows, event == Event::ScrollTop ? Forward : Backward);
        choice_ = event == Event::ScrollTop ? 1 : count();
        break;
    default:
        return;
    }
    highlight();
    postNewSelection();
}

// Returns the 1-based index of the first step at or above the key, comparing text trimmed and
// upper-cased, or 0 when the key lies past every step.
int PageLoader::stepIndexFor(const std::string& keyBytes) const
{
    const FieldInfo& k = keyInfo();
    const auto* p = reinterpret_cast<const std::uint8_t*>(keyBytes.data());
    if (numeric(k)) {
        const double value = numberAt(alone(k), p);
        for (std::size_t i = 0; i < steps_.size(); ++i)
            if (steps_[i].number >= value) return static_cast<int>(i) + 1;
        return 0;
    }
    const std::string value = CLIP(UPPER(readText(alone(k), p)));
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (CLIP(UPPER(steps_[i].text)) >= value) return static_cast<int>(i) + 1;
    return 0;
}

void PageLoader::selectionSync()
{
    if (page_.empty() || !window_) return;
    choice_ = std::clamp(window_->CHOICE(list_), 1, count());
    copyHighlighted();
    // The scroll bar is shown only when the page is full.
    if (count() >= rowsShown()) {
        window_->setProp(list_, Prop::VScroll, 1);
        if (!steps_.empty() && !order_.keyField.empty()) {
            const int index = stepIndexFor(page_[static_cast<std::size_t>(choice_ - 1)].keyBytes);
            // Step 1 maps to thumb 0, a key past every step to 101, and any other step to its own
            // index.
            thumb_ = index == 1 ? 0 : index == 0 ? 101 : index;
        }
    } else {
        window_->setProp(list_, Prop::VScroll, 0);
    }
}

// Typing the letter that the highlighted key already starts with steps to the next record. If that
// record starts differently, or no further record could be read, the search goes to the first
// record with the letter.
void PageLoader::firstLetter(char typed)
{
    if (order_.keyField.empty()) return;
    const char wanted = upperChar(typed);
    const FieldInfo& k = keyInfo();
    auto firstOf = [&](const Entry& e) {
        const std::string text = fieldText(e.keyBytes, alone(k));
        return text.empty() ? '\0' : upperChar(text[0]);
    };
    if (!page_.empty() && firstOf(page_[static_cast<std::size_t>(choice_ - 1)]) == wanted) {
        const std::string before = positionOf(page_[static_cast<std::size_t>(choice_ - 1)]);
        if (choice_ < count()) ++choice_;
        else fill(1, Forward);
        const Entry& now = page_[static_cast<std::size_t>(choice_ - 1)];
        // Past the last record with the letter (or at the end of the file):
        // back to the first of them.
        if (positionOf(now) != before && firstOf(now) == wanted) {
            highlight();
            copyHighlighted();
            postNewSelection();
            return;
        }
    }
    // Not on a record beginning with the letter (or past the last of them):
    // to the first record that begins with it.
    locateTyped(std::string(1, typed));
}

void PageLoader::thumb()
{
    if (!window_) return;
    const int position = window_->propInt(list_, Prop::VScrollPos);
    // Positions of 1 or less and of 100 or more post top and bottom scrolls; the others write the
    // value of step position-1 into the buffer's key field and locate it.
    if (position <= 1) {
        window_->POST(Event::ScrollTop, list_);
    } else if (position >= 100) {
        window_->POST(Event::ScrollBottom, list_);
    } else if (!steps_.empty()) {
        const Step& s = steps_[static_cast<std::size_t>(position - 1)];
        const FieldInfo& k = keyInfo();
        auto* p = reinterpret_cast<std::uint8_t*>(file_.record().data()) + k.offset;
        if (numeric(k)) {
            if (real(k)) writeReal(k, p, s.number);
            else writeNumber(k, p, Decimal::fromDouble(s.number));
        } else {
            writeText(k, p, s.text);
        }
        locate(OnValue);
    }
}

// Reads the last key of the order, then the first (reset then PREVIOUS, reset then NEXT), and
// spreads 100 steps between them; an empty file or any read error leaves steps_ as it was.
void PageLoader::buildSteps()
{
    if (!order_.steps || order_.keyField.empty()) return;
    const FieldInfo& k = keyInfo();
    reset();
    view_.PREVIOUS();
    if (ERRORCODE() == err::RecordNotAvailable) return;
    if (ERRORCODE() != 0) {
        readFailed();
        return;
    }
    const std::string high = file_.record().substr(k.offset, k.totalSize());
    reset();
    view_.NEXT();
    if (ERRORCODE() == err::RecordNotAvailable) return;
    if (ERRORCODE() != 0) {
        readFailed();
        return;
    }
    const std::string low = file_.record().substr(k.offset, k.totalSize());
    // The buffer goes back to the highlighted entry's fields.
    copyHighlighted();

    ScrollSteps build;
    // There are 100 steps, and thumb() indexes them by scroll position minus one.
    steps_.assign(100, Step{});
    auto* lowP = reinterpret_cast<const std::uint8_t*>(low.data());
    auto* highP = reinterpret_cast<const std::uint8_t*>(high.data());
    const FieldInfo at0 = alone(k);
    if (numeric(k)) {
        build.initNumber(numberAt(at0, lowP), numberAt(at0, highP));
        for (Step& s : steps_) s.number = build.nextNumber();
    } else {
        build.initText(readText(at0, lowP), readText(at0, highP), static_cast<int>(k.size), order_.stepFlags, 0);
        for (Step& s : steps_) s.text = build.nextText();
    }
}

std::vector<std::string> PageLoader::stepTexts() const
{
    std::vector<std::string> out;
    // A step with empty text is treated as numeric and shown as its number.
    for (const Step& s : steps_) out.push_back(s.text.empty() ? numberToText(Decimal::fromDouble(s.number)) : s.text);
    return out;
}

// Takes the list's current choice, then reads that record again through the view after WATCH; it
// returns false when there is no page or no window, or when the read fails.
bool PageLoader::getHighlighted()
{
    if (page_.empty() || !window_) return false;
    choice_ = std::clamp(window_->CHOICE(list_), 1, count());
    const Entry& e = page_[static_cast<std::size_t>(choice_ - 1)];
    view_.WATCH();
    view_.REGET(positionOf(e));
    return ERRORCODE() == 0;
}

void PageLoader::removeHighlighted()
{
    // Only the page entry is dropped; the list display and choice_ are not updated here.
    if (choice_ >= 1 && choice_ <= count()) page_.erase(page_.begin() + (choice_ - 1));
}

}  // namespace ui
