// Building a record layout from its declaration: offsets in declaration
// order, groups sized over their members, overlays placed on their targets,
// and the checks that make every row safe to address in the image.
#include "platform/values/record_layout.h"

#include "platform/values/text.h"

#include <stdexcept>

namespace platform {

namespace {

// Every check in this file reports through this throw, so one bad declaration line aborts building
// the whole layout; being noreturn also lets the target lambda below end without a return.
[[noreturn]] void bad(std::string_view field, std::string_view why)
{
    throw std::invalid_argument("record declaration: " + std::string(field) + ": " + std::string(why));
}

// Only kind, name, type and size are set; digits, places, dims, offset and the overlay fields keep
// the defaults FieldInfo gives them.
FieldSpec make(FieldSpec::Kind kind, std::string_view name, FieldType type, std::uint32_t size)
{
    FieldSpec s;
    s.kind = kind;
    s.info.name = std::string(name);
    s.info.type = type;
    s.info.size = size;
    return s;
}

FieldSpec packed(std::string_view name, FieldType type, int digits, int places)
{
    // After this check digits and places both fit the byte-sized fields they are cast into, and
    // the byte size comes from decimalSizeFor(digits).
    if (digits < 1 || digits > 31 || places < 0 || places > digits)
        bad(name, "packed decimals take 1 to 31 digits and no more places than digits");
    FieldSpec s = make(FieldSpec::Kind::Field, name, type, decimalSizeFor(digits));
    s.info.digits = static_cast<std::uint8_t>(digits);
    s.info.places = static_cast<std::uint8_t>(places);
    return s;
}

FieldSpec text(std::string_view name, FieldType type, int size)
{
    // The upper bound keeps the size within 24 bits, although the message names only the lower
    // one.
    if (size < 1 || size > 0xFFFFFF)
        bad(name, "a text field needs a size of at least 1");
    // A PSTRING spends its first byte on the length, so size 256 is the largest: one length byte
    // plus 255 characters.
    if (type == FieldType::PString && size > 256)
        bad(name, "a PSTRING holds at most 255 characters");
    return make(FieldSpec::Kind::Field, name, type, static_cast<std::uint32_t>(size));
}

// Checks a row against the record's size; 64-bit so that no product wraps.
void checkInside(const FieldInfo& row, std::uint64_t size)
{
    // Dimensions must be a run of nonzero entries from the first: {3,4,0,0} gives two, {3,0,4,0}
    // is rejected. The row then covers size times their product, for example a SHORT with {3,4}
    // covers 2*3*4 = 24 bytes, which must end at or before the record's size.
    int seen = 0;
    bool gap = false;
    for (std::uint16_t d : row.dims) {
        if (d == 0)
            gap = true;
        else if (gap)
            bad(row.name, "dimensions must be given from the first");
        else
            ++seen;
    }
    std::uint64_t total = row.size;
    for (int i = 0; i < seen; ++i)
        total *= row.dims[i];
    if (row.offset + total > size)
        bad(row.name, "lies outside the record");
}

}  // namespace

// ---- declaration lines --------------------------------------------------------------

FieldSpec FieldSpec::with(std::initializer_list<Modifier> modifiers) const
{
    // Modifiers apply in order on a copy, so a later dim or over replaces an earlier one; a
    // modifier with no dims or no name leaves that part as it was.
    FieldSpec s = *this;
    for (const Modifier& m : modifiers) {
        if (m.dims[0] != 0) {
            if (s.kind != Kind::Field)
                bad(s.info.name, "only fields can be dimensioned");
            s.info.dims = m.dims;
        }
        if (!m.overName.empty())
            s.overName = m.overName;
    }
    return s;
}

FieldSpec FieldSpec::scalar(std::string_view name, FieldType type)
{
    // A type whose fixed size is 0 can only be declared through decimal, pdecimal, string,
    // cstring, pstring or memo, which give it a size.
    const std::uint32_t size = fixedSizeOf(type);
    if (size == 0)
        bad(name, "this type needs a size");
    return make(Kind::Field, name, type, size);
}

FieldSpec FieldSpec::decimal(std::string_view name, int digits, int places)
{
    return packed(name, FieldType::Decimal, digits, places);
}

FieldSpec FieldSpec::pdecimal(std::string_view name, int digits, int places)
{
    return packed(name, FieldType::PDecimal, digits, places);
}

FieldSpec FieldSpec::string(std::string_view name, int size) { return text(name, FieldType::String, size); }
FieldSpec FieldSpec::cstring(std::string_view name, int size) { return text(name, FieldType::CString, size); }
FieldSpec FieldSpec::pstring(std::string_view name, int size) { return text(name, FieldType::PString, size); }
// A group starts with size 0; the constructor sets its size when the matching end() arrives, and
// the end() spec itself never becomes a row.
FieldSpec FieldSpec::group(std::string_view name) { return make(Kind::Group, name, FieldType::Group, 0); }
FieldSpec FieldSpec::end() { return make(Kind::End, "", FieldType::Group, 0); }

FieldSpec FieldSpec::memo(std::string_view name, int size)
{
    if (size < 1)
        bad(name, "a memo needs a size");
    return make(Kind::Memo, name, FieldType::Memo, static_cast<std::uint32_t>(size));
}

FieldSpec::Modifier dim(int d1, int d2, int d3, int d4)
{
    FieldSpec::Modifier m;
    const int given[4] = {d1, d2, d3, d4};
    for (int i = 0; i < 4; ++i) {
        // Only the first dimension must be given; later ones may be 0, meaning absent, and
        // checkInside then rejects a nonzero dimension that follows a 0.
        if (given[i] < 0 || given[i] > 0xFFFF || (i == 0 && given[i] == 0))
            bad("DIM", "dimensions run from 1 to 65535");
        m.dims[i] = static_cast<std::uint16_t>(given[i]);
    }
    return m;
}

FieldSpec::Modifier over(std::string_view name)
{
    FieldSpec::Modifier m;
    m.overName = std::string(name);
    return m;
}

// ---- the layout ------------------------------------------------------------------

RecordLayout::RecordLayout(std::string prefix, std::initializer_list<FieldSpec> declaration)
    : prefix_(std::move(prefix))
{
    // One entry per GROUP still waiting for its end(); nesting works as a stack.
    struct Open {
        std::size_t row;          // the GROUP's row
        std::uint32_t resumeAt;   // where the next field goes after an overlay group
        bool overlay;
    };
    std::vector<Open> open;
    // The next free byte offset in the image, advanced by each plain field.
    std::uint32_t at = 0;
    const std::string namePrefix = prefix_.empty() ? std::string() : prefix_ + ":";

    // Only rows already in fields_ are searched, so OVER can name only an earlier field, never a
    // memo; names compare in upper case with the prefix added, so over("Amount") under prefix
    // "Inv" finds INV:AMOUNT.
    auto target = [this, &namePrefix](const FieldSpec& s) -> std::size_t {
        const std::string wanted = UPPER(namePrefix + s.overName);
        for (std::size_t i = 0; i < fields_.size(); ++i)
            if (UPPER(fields_[i].name) == wanted)
                return i;
        bad(s.info.name, "OVER names no field declared before it: " + s.overName);
    };

    for (const FieldSpec& s : declaration) {
        if (s.kind == FieldSpec::Kind::End) {
            if (open.empty())
                bad("end()", "closes no group");
            // The group's size is the space its members took, and groupFields counts every row
            // pushed after it, nested members included. An overlay group takes no space of its
            // own: it is checked against its target (overEntry is that row's index plus one) and
            // the offset goes back to where it stood before the group.
            const Open g = open.back();
            open.pop_back();
            FieldInfo& row = fields_[g.row];
            row.size = at - row.offset;
            row.groupFields = static_cast<std::uint32_t>(fields_.size() - g.row - 1);
            if (g.overlay) {
                if (row.size > fields_[row.overEntry - 1].totalSize())
                    bad(row.name, "is larger than the field it overlays");
                at = g.resumeAt;
            }
            continue;
        }
        FieldInfo row = s.info;
        if (row.name.empty())
            bad("(unnamed)", "a field needs a name");
        row.name = namePrefix + row.name;
        // Memos are not part of the image: offset holds the memo's index, and the declared_ entry
        // carries kMemoBit so rowAt looks in memos_.
        if (s.kind == FieldSpec::Kind::Memo) {
            row.offset = static_cast<std::uint32_t>(memos_.size());
            declared_.push_back(kMemoBit | static_cast<std::uint32_t>(memos_.size()));
            memos_.push_back(std::move(row));
            continue;
        }
        const bool overlay = !s.overName.empty();
        if (overlay) {
            const std::size_t t = target(s);
            row.overlay = true;
            row.overEntry = static_cast<std::uint32_t>(t + 1);
            row.offset = fields_[t].offset;
            // A plain overlay field is checked against its target here; an overlay group is
            // checked at its end(), once its size is known.
            if (s.kind == FieldSpec::Kind::Field && row.totalSize() > fields_[t].totalSize())
                bad(row.name, "is larger than the field it overlays");
        } else {
            row.offset = at;
        }
        declared_.push_back(static_cast<std::uint32_t>(fields_.size()));
        // Members of a group start at the group's offset, which for an overlay group is its
        // target's offset; resumeAt saves the running offset so end() can restore it.
        if (s.kind == FieldSpec::Kind::Group) {
            open.push_back({fields_.size(), at, overlay});
            at = row.offset;
        } else if (!overlay) {
            const std::uint64_t next = std::uint64_t(at) + std::uint64_t(row.size) * row.elements();
            if (next > 0x7FFFFFFF)
                bad(row.name, "the record is too large");
            at = static_cast<std::uint32_t>(next);
        }
        fields_.push_back(std::move(row));
    }
    if (!open.empty())
        bad(fields_[open.back().row].name, "group not closed with end()");
    size_ = at;
    check();
    indexNames();
}

// Rows arrive with their offsets already set and are trusted only after check(); memo rows get
// their type and index forced, and are listed after the fields in declared_.
RecordLayout::RecordLayout(std::string prefix, std::vector<FieldInfo> rows, std::uint32_t size,
                           std::vector<FieldInfo> memos)
    : prefix_(std::move(prefix)), size_(size), fields_(std::move(rows)), memos_(std::move(memos))
{
    for (std::size_t i = 0; i < fields_.size(); ++i)
        declared_.push_back(static_cast<std::uint32_t>(i));
    for (std::size_t i = 0; i < memos_.size(); ++i) {
        memos_[i].type = FieldType::Memo;
        memos_[i].offset = static_cast<std::uint32_t>(i);
        declared_.push_back(kMemoBit | static_cast<std::uint32_t>(i));
    }
    check();
    indexNames();
}

const FieldInfo& RecordLayout::rowAt(std::uint32_t ref) const
{
    // The kMemoBit flag picks the table; the remaining bits are the index into it.
    return (ref & kMemoBit) ? memos_[ref & ~kMemoBit] : fields_[ref];
}

void RecordLayout::check() const
{
    // For a GROUP row, the groupFields rows that follow it must lie within its bytes, and an
    // overlay must point at an earlier row, overEntry 0 meaning none.
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        const FieldInfo& row = fields_[i];
        if (row.type == FieldType::Memo)
            bad(row.name, "a memo is not part of the image");
        if (row.size == 0 && row.type != FieldType::Group)
            bad(row.name, "has no size");
        checkInside(row, size_);
        if (row.type == FieldType::Group) {
            if (i + row.groupFields >= fields_.size())
                bad(row.name, "covers more rows than follow it");
            for (std::size_t k = i + 1; k <= i + row.groupFields; ++k) {
                const FieldInfo& member = fields_[k];
                if (member.offset < row.offset ||
                    std::uint64_t(member.offset) + member.totalSize() > std::uint64_t(row.offset) + row.size)
                    bad(member.name, "lies outside its group " + row.name);
            }
        }
        if (row.overlay && (row.overEntry == 0 || row.overEntry > i))
            bad(row.name, "overlays no field declared before it");
    }
}

void RecordLayout::indexNames()
{
    byName_.clear();
    // Fields and memos share one name space compared in upper case, so Total and TOTAL count as
    // the same name and the second one throws.
    for (std::uint32_t ref : declared_) {
        const std::string key = UPPER(rowAt(ref).name);
        if (!byName_.emplace(key, ref).second)
            bad(rowAt(ref).name, "declared twice");
    }
}

const FieldInfo* RecordLayout::find(std::string_view name) const
{
    // A name with no colon is tried as given, then with the prefix: with prefix Inv,
    // find("amount") misses AMOUNT and then looks up INV:AMOUNT.
    std::string key = UPPER(CLIP(name));
    auto it = byName_.find(key);
    if (it == byName_.end() && key.find(':') == std::string::npos && !prefix_.empty())
        it = byName_.find(UPPER(prefix_) + ":" + key);
    return it == byName_.end() ? nullptr : &rowAt(it->second);
}

}  // namespace platform
