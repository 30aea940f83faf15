// Records and field references: addressing a field, an element or a memo of
// a record (its own image or a viewed buffer), and reading, writing and
// clearing it through the encodings of record_codec.h.
#include "platform/values/record.h"

#include "platform/values/record_codec.h"
#include "platform/values/text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace platform {

namespace {

// Throws for a FieldRef made without a row, such as the one field() returns for an unknown name;
// at() and memo() call it, so any read, write or CLEAR of such a reference throws a
// std::logic_error.
[[noreturn]] void noField()
{
    throw std::logic_error("record field reference used without a field (unknown name?)");
}

// The number of elements from dimension `from` on (1 when there are none).
std::uint32_t elementsFrom(const FieldInfo& info, int from)
{
    // Multiplies the nonzero dimensions from index `from` through 3. For example, dims {3, 4, 0,
    // 0} give 12 from 0, 4 from 1 and 1 from 2.
    std::uint32_t n = 1;
    for (int k = from; k < 4; ++k)
        if (info.dims[k] != 0)
            n *= info.dims[k];
    return n;
}

// Clears rows [first, last) of a layout, each whole, skipping overlays (their
// bytes belong to the field they overlay) and GROUP rows (their members are
// cleared one by one).
void clearRows(const RecordStorage& storage, const std::vector<FieldInfo>& rows, std::size_t first,
               std::size_t last, int mode)
{
    // An overlay GROUP row also skips its member rows (i += groupFields), because they share bytes
    // with the field it overlays. A plain GROUP row clears nothing itself, since its members
    // follow it and are cleared on their own turns.
    for (std::size_t i = first; i < last; ++i) {
        const FieldInfo& row = rows[i];
        if (row.overlay) {
            if (row.type == FieldType::Group)
                i += row.groupFields;
            continue;
        }
        if (row.type != FieldType::Group)
            FieldRef(storage, row).CLEAR(mode);
    }
}

}  // namespace

// ---- FieldRef -------------------------------------------------------------------------

std::uint8_t* RecordStorage::data() const
{
    // An owned image returns its buffer directly; a view is checked again on every access.
    if (!viewed)
        return own;
    // The viewed string may have been replaced since the view was made; one
    // of another length would let field offsets run past its end.
    if (viewed->size() != layout->size())
        throw std::logic_error("record " + layout->prefix() + " viewed over a buffer now " +
                               std::to_string(viewed->size()) + " bytes long, not " +
                               std::to_string(layout->size()));
    return reinterpret_cast<std::uint8_t*>(viewed->data());
}

FieldRef::FieldRef(Record& record, const FieldInfo& info) : FieldRef(record.storage_, info) {}

// For a memo, info.offset indexes the memo vector rather than the image, so offset_ starts at 0.
// The bounds sum is done in 64 bits so that offset plus size cannot wrap.
FieldRef::FieldRef(const RecordStorage& storage, const FieldInfo& info)
    : storage_(storage), info_(&info), offset_(info.type == FieldType::Memo ? 0 : info.offset)
{
    // A row of another layout could point past this image: refuse it here,
    // so that no later read or write can leave the image.
    const bool fits = info.type == FieldType::Memo
                          ? info.offset < storage.memos->size()
                          : std::uint64_t(info.offset) + info.totalSize() <= storage.layout->size();
    if (!fits)
        throw std::out_of_range(info.name + ": not a field of this record");
}

FieldRef FieldRef::subscripted(int i) const
{
    if (!info_)
        noField();
    if (info_->type == FieldType::Memo || depth_ >= info_->dimensionCount())
        throw std::out_of_range(info_->name + ": subscript given to a field that is not an array");
    const int bound = info_->dims[depth_];
    if (i < 1 || i > bound)
        throw std::out_of_range(info_->name + ": subscript " + std::to_string(i) + " outside 1.." +
                                std::to_string(bound));
    FieldRef r = *this;
    // Skips i-1 blocks of every element below this dimension. With dims {3, 4} and size 5, [2]
    // adds 1*5*4 = 20 bytes, then [3] adds 2*5*1 = 10.
    r.offset_ += static_cast<std::uint32_t>(i - 1) * info_->size * elementsFrom(*info_, depth_ + 1);
    r.depth_ = depth_ + 1;
    return r;
}

FieldRef FieldRef::operator[](int i) { return subscripted(i); }
const FieldRef FieldRef::operator[](int i) const { return subscripted(i); }

// Memos and empty references take no bytes in the image. Otherwise this covers every element left
// below the current depth: the whole array unsubscripted, or one element once fully subscripted.
std::uint32_t FieldRef::byteCount() const
{
    if (!info_ || info_->type == FieldType::Memo)
        return 0;
    return info_->size * elementsFrom(*info_, depth_);
}

const std::uint8_t* FieldRef::bytes() const { return at(); }

std::uint8_t* FieldRef::at() const
{
    if (!info_)
        noField();
    return storage_.data() + offset_;
}

std::string* FieldRef::memo() const
{
    if (!info_)
        noField();
    // Gives a null pointer for image fields, and callers use that to choose the image path. at()
    // still guards the index, though the constructor already checked it.
    return info_->type == FieldType::Memo ? &storage_.memos->at(info_->offset) : nullptr;
}

FieldInfo FieldRef::viewInfo() const
{
    // A whole array behaves as text over its bytes, like a GROUP.
    FieldInfo v;
    // The view spans byteCount() bytes from the current offset, so a partly subscripted array
    // reads as the text of its remaining rows.
    v.name = info_->name;
    v.type = FieldType::Group;
    v.size = byteCount();
    v.offset = offset_;
    return v;
}

Decimal FieldRef::toDecimal() const
{
    // A memo is read as text and then converted to a number.
    if (const std::string* m = memo())
        return textToNumber(*m);
    if (isWholeArray())
        return readNumber(viewInfo(), at());
    return readNumber(*info_, at());
}

long long FieldRef::toInteger() const
{
    // A REAL element is converted straight from its double, which truncates toward zero. Every
    // other case goes through Decimal.
    if (info_ && !isWholeArray() && info_->type == FieldType::Real)
        return static_cast<long long>(readReal(*info_, at()));
    return toDecimal().toInteger();
}

double FieldRef::toDouble() const
{
    if (info_ && info_->type != FieldType::Memo && !isWholeArray())
        return readReal(*info_, at());
    return toDecimal().toDouble();
}

std::string FieldRef::toText() const
{
    if (const std::string* m = memo())
        return *m;
    if (isWholeArray())
        return readText(viewInfo(), at());
    return readText(*info_, at());
}

void FieldRef::set(const Decimal& value)
{
    if (memo()) {
        set(std::string_view(numberToText(value)));
    } else if (isWholeArray()) {
        writeNumber(viewInfo(), at(), value);
    } else {
        writeNumber(*info_, at(), value);
    }
}

void FieldRef::set(std::string_view text)
{
    // A memo keeps at most info_->size characters of the text; the rest is dropped.
    if (std::string* m = memo()) {
        *m = std::string(text.substr(0, std::min<std::size_t>(text.size(), info_->size)));
    } else if (isWholeArray()) {
        writeText(viewInfo(), at(), text);
    } else {
        writeText(*info_, at(), text);
    }
}

void FieldRef::setReal(double value)
{
    // Memos and whole arrays have no binary real encoding, so the value passes through Decimal and
    // then the number-writing path.
    if (memo() || isWholeArray())
        set(Decimal::fromDouble(value));
    else
        writeReal(*info_, at(), value);
}

void FieldRef::CLEAR(int mode)
{
    if (std::string* m = memo()) {
        m->clear();
        return;
    }
    // The group's member rows are found by its position in this layout's row vector. That needs
    // info_ to point into that vector, so a row from another layout is refused.
    if (info_->type == FieldType::Group) {
        const std::vector<FieldInfo>& rows = storage_.layout->fields();
        if (info_ < rows.data() || info_ >= rows.data() + rows.size())
            throw std::out_of_range(info_->name + ": a group of another layout");
        const std::size_t self = static_cast<std::size_t>(info_ - rows.data());
        // The groupFields rows right after the group are its members; nested overlays and groups
        // among them are handled by clearRows.
        clearRows(storage_, rows, self + 1, self + 1 + info_->groupFields, mode);
        return;
    }
    // An element that is fully subscripted counts 1; an unsubscripted array clears every element.
    const std::uint32_t count = elementsFrom(*info_, depth_);
    std::uint8_t* p = at();
    for (std::uint32_t k = 0; k < count; ++k, p += info_->size)
        clearElement(*info_, p, mode);
}

// Uses compareText, so trailing blanks on either side do not make the two texts unequal.
bool operator==(const TextRef& a, std::string_view b) { return compareText(a.toText(), b) == 0; }

// ---- Record -----------------------------------------------------------------------------

Record::Record(const RecordLayout& layout)
    : layout_(&layout),
      image_(layout.size(), 0),
      memos_(layout.memos().size()),
      storage_{&layout, image_.data(), nullptr, &memos_}
{
    // The fields are set to their mode-0 cleared values, not just zero bytes.
    CLEAR(0);
}

Record::Record(const RecordLayout& layout, std::string& image, std::vector<std::string>& memos)
    : layout_(&layout), storage_{&layout, nullptr, &image, &memos}
{
    // The sizes are checked once here, and data() checks the image length again on each access,
    // because the string can be replaced later.
    if (image.size() != layout.size() || memos.size() != layout.memos().size())
        throw std::invalid_argument("record " + layout.prefix() + " (" + std::to_string(layout.size()) +
                                    " bytes, " + std::to_string(layout.memos().size()) +
                                    " memos) viewed over " + std::to_string(image.size()) + " bytes and " +
                                    std::to_string(memos.size()) + " memos");
}

// A copy always owns its image and memos, even when the source is a view, so changes to the copy
// never reach the viewed buffer.
Record::Record(const Record& other)
    : layout_(other.layout_),
      image_(other.data(), other.data() + other.size()),
      memos_(other.memoTexts()),
      storage_{layout_, image_.data(), nullptr, &memos_}
{
}

Record& Record::operator=(const Record& other)
{
    // Equal layouts guarantee equal sizes and memo counts, so memcpy and the memo assignment fit
    // exactly.
    if (other.layout_ != layout_)
        throw std::invalid_argument("record assigned from a record of another layout");
    const std::uint8_t* from = other.data();
    std::uint8_t* to = data();
    if (from != to && size() != 0)  // equal: a view assigned another view of its buffer
        std::memcpy(to, from, size());
    *storage_.memos = other.memoTexts();  // vector assignment copes with itself
    return *this;
}

std::string& Record::viewedImage() const
{
    if (!storage_.viewed)
        throw std::logic_error("record " + layout_->prefix() + " is not a view");
    return *storage_.viewed;
}

std::vector<std::string>& Record::viewedMemos() const
{
    if (!storage_.viewed)
        throw std::logic_error("record " + layout_->prefix() + " is not a view");
    return *storage_.memos;
}

bool Record::loadImage(const std::uint8_t* bytes, std::size_t count)
{
    // On a size mismatch, or a null pointer with a nonzero count, it returns false and leaves the
    // image as it was. memmove allows bytes that overlap the image.
    if (count != size() || (count != 0 && bytes == nullptr))
        return false;
    if (count != 0)
        std::memmove(data(), bytes, count);
    return true;
}

FieldRef Record::field(std::string_view name)
{
    const FieldInfo* row = layout_->find(name);
    // An unknown name gives an empty reference instead of throwing here; the error comes only when
    // that reference is used.
    return row ? FieldRef(storage_, *row) : FieldRef();
}

const FieldRef Record::field(std::string_view name) const
{
    // This only forwards to the non-const look-up; the result is returned as const.
    return const_cast<Record&>(*this).field(name);
}

void Record::CLEAR(int mode)
{
    std::fill(data(), data() + size(), 0);  // bytes no field covers stay zero
    const std::vector<FieldInfo>& rows = layout_->fields();
    // Fields are cleared row by row after the zero fill, so the whole image is covered. The memos
    // are then emptied separately, since they live outside the image.
    clearRows(storage_, rows, 0, rows.size(), mode);
    for (std::string& m : *storage_.memos)
        m.clear();
}

}  // namespace platform
