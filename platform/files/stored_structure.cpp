// Stored structures: writer, reader and the layout comparison behind 47
// (see stored_structure.h).
#include "platform/files/stored_structure.h"

#include <cstring>

namespace platform {

namespace {

// One pairing of a field type with its one-byte stored code; typeTable is searched both ways, by
// typeOfCode when reading and by storedTypeCode when writing.
struct TypeRow {
    FieldType type;
    std::uint8_t code;
};

// A type absent from this table, FieldType::Memo among them, has no code: storedTypeCode gives 0
// for it and fieldEntry refuses the field, while the reader fails on any byte not listed here
// except the two float codes it maps itself.
constexpr TypeRow typeTable[] = {
    {FieldType::Byte, 0x01},    {FieldType::Short, 0x02},   {FieldType::UShort, 0x03},
    {FieldType::Date, 0x04},    {FieldType::Time, 0x05},    {FieldType::Long, 0x06},
    {FieldType::ULong, 0x07},   {FieldType::SReal, 0x08},   {FieldType::Real, 0x09},
    {FieldType::Decimal, 0x0A}, {FieldType::PDecimal, 0x0B}, {FieldType::String, 0x12},
    {FieldType::CString, 0x13}, {FieldType::PString, 0x14}, {FieldType::Group, 0x16},
};

// A linear search over the fifteen rows; on a miss t is left untouched and the false return makes
// the reader fail, naming the code.
bool typeOfCode(std::uint8_t code, FieldType& t)
{
    for (const auto& row : typeTable)
        if (row.code == code) {
            t = row.type;
            return true;
        }
    return false;
}

// Four little-endian bytes, lowest first: 0x00012345 becomes 45 23 01 00, the order Reader::le(v,
// 4) reads back.
void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// The zero byte is the terminator Reader::text searches for; a text that might hold one inside
// goes through putCheckedText instead.
void putText(std::string& out, std::string_view s)
{
    out.append(s);
    out.push_back('\0');
}

// Refusals of the writer carry their reason out of the nested builders.
struct Refusal {
    // The reason handed to writeStoredStructure's problem string; refuse throws it from any depth
    // of checkedStructure, and only writeStoredStructure and storedStructure catch it.
    std::string why;
};

// Never returns, so a builder can stop mid-entry; its partial output is dropped with the stack.
[[noreturn]] void refuse(std::string why) { throw Refusal{std::move(why)}; }

// Texts end at a zero byte, so a text cannot hold one; `limit` is the size of
// the reader's buffer for it (0: none).
void putCheckedText(std::string& out, std::string_view s, std::string_view what, std::size_t limit = 0)
{
    // An inner zero would end the text early on reading and shift every byte after it, so it is
    // refused instead of written.
    if (s.find('\0') != std::string_view::npos) refuse(std::string(what) + " holds a zero byte");
    // Example: with limit 255, a 256-byte owner is refused as "the owner has 256 bytes, at most
    // 255".
    if (limit && s.size() > limit)
        refuse(std::string(what) + " has " + std::to_string(s.size()) + " bytes, at most " + std::to_string(limit));
    putText(out, s);
}

// A string size or an overlay reference: 1, 2 or 3 bytes (40 hh ll).
void putSize(std::string& out, std::uint32_t v, std::string_view what)
{
    // One-byte form: 0 to 0x1F is the value itself, so a 20-byte string's size is the byte 0x14.
    if (v < 0x20) {
        out.push_back(char(v));
    } else if (v < 0x2000) {
        // Two-byte form for 0x20 to 0x1FFF: the high bits added to 0x20, then the low byte; 300
        // (0x12C) becomes 21 2C, which Reader::compactFrom turns back into (0x21 - 0x20) * 256 +
        // 0x2C.
        out.push_back(char(0x20 + (v >> 8)));
        out.push_back(char(v & 0xFF));
    } else if (v <= 0xFFFF) {
        // Three-byte form: the byte 0x40, then the value big-endian; 10000 (0x2710) becomes 40 27
        // 10, read back through u16be.
        out.push_back(char(0x40));
        out.push_back(char((v >> 8) & 0xFF));
        out.push_back(char(v & 0xFF));
    } else {
        // Above 65535 none of the three forms fits, so the whole structure is refused.
        refuse(std::string(what) + ": " + std::to_string(v) + " has no encoding (at most 65535)");
    }
}

// A dimension: a first byte of exactly 0x40 is the 2-byte form 0x2000 + next,
// and a 3-byte form starts at 0x41, so 0x2100 to 0xFFFF have no encoding.
void putDimension(std::string& out, std::uint32_t v, std::string_view label)
{
    if (v < 0x20) {
        out.push_back(char(v));
    } else if (v < 0x2000) {
        out.push_back(char(0x20 + (v >> 8)));
        out.push_back(char(v & 0xFF));
    } else if (v < 0x2100) {
        // Here the second byte is an offset from 0x2000, so only 0x2000 to 0x20FF fit: 0x2010
        // becomes 40 10, which Reader::dimension reads as 0x2000 + 0x10.
        out.push_back(char(0x40));
        out.push_back(char(v - 0x2000));
    } else if (v >= 0x10000 && v <= 0xBFFFFF) {
        // First bytes 0x41 to 0xFF carry bits 16 and up plus 0x40: 0x10000 becomes 41 00 00, and
        // the ceiling 0xBFFFFF becomes FF FF FF.
        out.push_back(char(0x40 + (v >> 16)));
        out.push_back(char((v >> 8) & 0xFF));
        out.push_back(char(v & 0xFF));
    } else {
        // What is left, 0x2100 to 0xFFFF and above 0xBFFFFF, has no form, so the structure is
        // refused.
        refuse(std::string(label) + ": a dimension of " + std::to_string(v) +
               " has no encoding (8448 to 65535 cannot be stored)");
    }
}

// The 1-based entry of the field that row i overlays: its overEntry when set,
// else the first earlier row at the same offset (a plain field before a group
// or another overlay).
std::uint32_t overlaidEntry(const FileDeclaration& d, std::size_t i)
{
    const auto& rows = d.fieldRows();
    const FieldInfo& f = rows[i];
    // An explicit overEntry is 1-based, so it must be at most i to name an earlier row, and that
    // row must start at the same offset.
    if (f.overEntry) {
        if (f.overEntry > i) refuse(f.name + " overlays no field declared before it");
        if (rows[f.overEntry - 1].offset != f.offset)
            refuse(f.name + " does not lie at the offset of the field it overlays");
        return f.overEntry;
    }
    // any keeps the first earlier group or overlay at this offset, used only when no plain field
    // shares it. Example: rows 0 (group at 0), 1 (string at 0), 2 (overlay at 0) give entry 2, the
    // string, for row 2; were row 1 itself an overlay, entry 1, the group.
    int any = -1;
    for (std::size_t j = 0; j < i; ++j) {
        if (rows[j].offset != f.offset) continue;
        if (rows[j].type != FieldType::Group && !rows[j].overlay) return std::uint32_t(j + 1);
        if (any < 0) any = int(j);
    }
    if (any < 0) refuse(f.name + " overlays no field declared before it");
    return std::uint32_t(any + 1);
}

// The entry of one field, without the members of a group.
std::string fieldEntry(const FileDeclaration& d, std::size_t i, std::uint32_t groupLength)
{
    const FieldInfo& f = d.fieldRows()[i];
    const std::string& pic = d.pictures()[i];
    // 0 means the type has no row in typeTable.
    const std::uint8_t code = storedTypeCode(f.type);
    if (code == 0) refuse(f.name + ": a memo is not part of the record layout");
    // 0x02 is set on every written entry; 0x04 announces a picture, 0x08 an overlay reference and
    // 0x10 a dimension list, the same bits the reader tests before reading each of them.
    std::uint8_t attr = 0x02;
    if (!pic.empty()) attr |= 0x04;
    if (f.overlay) attr |= 0x08;
    int dims = 0;
    // Only nonzero dimensions are counted, and only they are written below, so the count byte
    // matches the values after it.
    for (auto x : f.dims)
        if (x) ++dims;
    if (dims) attr |= 0x10;
    std::string e;
    e.push_back(char(code));
    e.push_back(char(attr));
    switch (f.type) {
    case FieldType::Decimal:
    case FieldType::PDecimal:
        // A decimal's size and places take one byte each, so a size over 255 cannot be written.
        if (f.size > 0xFF) refuse(f.name + ": a decimal of " + std::to_string(f.size) + " bytes has no encoding");
        e.push_back(char(f.size));
        e.push_back(char(f.places));
        break;
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString: putSize(e, f.size, f.name + " size"); break;
    case FieldType::Group:
        // A group's byte size, member count and the length of its own entry plus its members',
        // four bytes each; the fixed width lets recordLayout measure the entry before the length
        // is known.
        put32(e, f.size);
        put32(e, std::uint32_t(d.groupMembers(int(i)).size()));
        put32(e, groupLength);
        break;
    default: break;
    }
    if (!pic.empty()) putCheckedText(e, pic, f.name + " picture");
    putCheckedText(e, f.name, "a field label");
    if (f.overlay) {
        std::string ref;
        putSize(ref, overlaidEntry(d, i), f.name + " overlay reference");
        // The top bit of the reference's first byte marks a real overlay; Reader::overlayRef masks
        // it off before decoding, so a three-byte reference starts with 0xC0.
        ref[0] = char(static_cast<unsigned char>(ref[0]) | 0x80);
        e += ref;
    }
    if (dims) {
        e.push_back(char(dims));
        for (auto x : f.dims)
            if (x) putDimension(e, x, f.name);
    }
    return e;
}

std::string recordLayout(const FileDeclaration& d)
{
    const auto& rows = d.fieldRows();
    // Entries are built back to front so that a group knows its members' length.
    std::vector<std::string> entries(rows.size());
    // Last row first, so every member's entry is built before the group that precedes it asks for
    // its size.
    for (std::size_t i = rows.size(); i-- > 0;) {
        if (rows[i].type != FieldType::Group) {
            entries[i] = fieldEntry(d, i, 0);
            continue;
        }
        std::uint64_t membersLength = 0;
        // Summed in 64 bits so the total cannot wrap before the check below.
        for (int m : d.groupMembers(int(i))) membersLength += entries[std::size_t(m)].size();
        // This first build, with length 0, only measures the group's own entry, whose size does
        // not depend on that value; the second carries the real one. Example: an own entry of 20
        // bytes and members of 45 give a length of 65.
        std::string own = fieldEntry(d, i, 0);
        if (own.size() + membersLength > 0xFFFFFFFF) refuse(rows[i].name + ": the group is too long");
        entries[i] = fieldEntry(d, i, std::uint32_t(own.size() + membersLength));
    }
    std::string body;
    for (const auto& e : entries) body += e;
    // The header is 14 bytes: the two bytes 0x16 and 0x00, then three four-byte values.
    if (14 + body.size() > 0xFFFFFFFF) refuse("the record layout is too long");
    std::string out;
    out.push_back(char(0x16));
    out.push_back(char(0x00));
    put32(out, d.recordLength());
    put32(out, std::uint32_t(rows.size()));
    // The length counts the header too, which is why the reader measures it from the header's
    // first byte.
    put32(out, std::uint32_t(14 + body.size()));
    return out + body;
}

std::string checkedStructure(const FileDeclaration& d)
{
    if (d.keys().size() > maxStoredKeys)
        refuse(std::to_string(d.keys().size()) + " keys: at most " + std::to_string(maxStoredKeys));
    if (d.memos().size() > maxStoredMemos)
        refuse(std::to_string(d.memos().size()) + " memos: at most " + std::to_string(maxStoredMemos));
    // The leading '1' marks the wide form, in which readStoredStructure reads counts and numbers
    // as four bytes rather than two.
    std::string out = "1";
    std::string driver = d.driverName();
    // resize pads a short driver name with spaces and cuts a long one, so exactly the three bytes
    // the reader's bytes(3) takes follow the mark.
    driver.resize(3, ' ');
    out += driver;
    putCheckedText(out, d.options(), "the driver options", 255);
    putCheckedText(out, d.ownerPassword(), "the owner", 255);
    std::uint8_t flags = d.fileFlags();
    // The Owner bit is made to agree with the password, cleared when it is empty and set
    // otherwise, whatever fileFlags held.
    if (d.ownerPassword().empty()) flags &= ~FileFlag::Owner;
    else flags |= FileFlag::Owner;
    out.push_back(char(flags));
    out.push_back(char(d.keys().size()));
    out.push_back(char(d.memos().size()));
    put32(out, d.recordLength());
    const std::size_t fields = d.fieldRows().size();
    for (const KeyDecl& k : d.keys()) {
        if (k.components.size() > 0xFF)
            refuse(k.label + " has " + std::to_string(k.components.size()) + " components, at most 255");
        out.push_back(char(k.components.size()));
        put32(out, k.flags);
        putCheckedText(out, k.externalName, k.label + " NAME", 255);
        putCheckedText(out, k.label, "a key label", 255);
        for (const KeyComponent& c : k.components) {
            if (c.field < 0 || std::size_t(c.field) >= fields) refuse(k.label + " has a component naming no field");
            // Example: field 2 descending is -(2 + 1) = -3, written FD FF FF FF; the reader's
            // int32 cast gives -3 again, hence field 2 with descending set.
            put32(out, std::uint32_t(c.descending ? -(c.field + 1) : c.field + 1));
        }
    }
    for (const MemoDecl& m : d.memos()) {
        out.push_back(char(m.flags));
        put32(out, m.size);
        putCheckedText(out, m.externalName, m.label + " NAME", 255);
        putCheckedText(out, m.label, "a memo label", 255);
    }
    // The record layout follows the memo entries directly; the reader takes its start from its
    // position there.
    return out + recordLayout(d);
}

// Bounds-checked reading of a byte string.
class Reader {
public:
    // Each read checks the bytes left and returns false when too few remain; callers then abandon
    // the whole parse.
    explicit Reader(std::string_view b) : b_(b) {}
    bool u8(std::uint8_t& v)
    {
        if (p_ + 1 > b_.size()) return false;
        v = static_cast<std::uint8_t>(b_[p_++]);
        return true;
    }
    // Big-endian, unlike le: the bytes 27 10 give 0x2710. Used by compactFrom's three-byte form
    // and the narrow form's memo sizes.
    bool u16be(std::uint32_t& v)
    {
        std::uint8_t a, c;
        if (!u8(a) || !u8(c)) return false;
        v = std::uint32_t(a) << 8 | c;
        return true;
    }
    bool le(std::uint32_t& v, int bytes)
    {
        if (p_ + std::size_t(bytes) > b_.size()) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint32_t(static_cast<unsigned char>(b_[p_ + std::size_t(i)])) << (8 * i);
        p_ += std::size_t(bytes);
        return true;
    }
    // Takes the bytes up to the next zero and steps past it; with no zero left, nothing is taken
    // and false returns.
    bool text(std::string& s)
    {
        const auto z = b_.find('\0', p_);
        if (z == std::string_view::npos) return false;
        s.assign(b_.substr(p_, z - p_));
        p_ = z + 1;
        return true;
    }
    bool bytes(std::size_t n, std::string& s)
    {
        if (p_ + n > b_.size()) return false;
        s.assign(b_.substr(p_, n));
        p_ += n;
        return true;
    }
    bool size(std::uint32_t& v)
    {
        std::uint8_t b;
        return u8(b) && compactFrom(b, v);
    }
    bool dimension(std::uint32_t& v)
    {
        std::uint8_t b, n1, n2;
        if (!u8(b)) return false;
        if (b < 0x20) { v = b; return true; }
        if (b <= 0x40) {  // exactly 0x40: the 2-byte form 0x2000 + next
            if (!u8(n1)) return false;
            // First bytes 0x20 to 0x3F decode like compactFrom; only 0x40 itself takes the
            // offset-from-0x2000 reading.
            v = b == 0x40 ? 0x2000u + n1 : std::uint32_t(b - 0x20) * 256 + n1;
            return true;
        }
        if (!u8(n1) || !u8(n2)) return false;
        // First bytes 0x41 to 0xFF: the inverse of putDimension's three-byte form, so 41 00 00
        // gives 0x10000.
        v = std::uint32_t(b - 0x40) * 65536 + std::uint32_t(n1) * 256 + n2;
        return true;
    }
    // The top bit of the first byte says whether the field really overlays
    // another; without it the byte starts a string-size compact number.
    bool overlayRef(std::uint32_t& v, bool& really)
    {
        if (p_ >= b_.size()) return false;
        const std::uint8_t b = static_cast<std::uint8_t>(b_[p_]) & 0x7F;
        really = static_cast<std::uint8_t>(b_[p_]) & 0x80;
        ++p_;
        return compactFrom(b, v);
    }
    std::size_t at() const { return p_; }
    // Used only to step back over the first byte when it is not the wide mark.
    void seek(std::size_t p) { p_ = p; }

private:
    // The rest of a compact number whose first byte is b: below 0x20 the
    // value itself, below 0x40 two bytes, else a 16-bit big-endian value.
    bool compactFrom(std::uint8_t b, std::uint32_t& v)
    {
        if (b < 0x20) { v = b; return true; }
        std::uint8_t n1;
        if (b < 0x40) {
            if (!u8(n1)) return false;
            v = std::uint32_t(b - 0x20) * 256 + n1;
            return true;
        }
        // First bytes 0x40 and up, after overlayRef's mask, read the next two bytes; the bits of b
        // beyond the marker are ignored.
        return u16be(v);
    }

    std::string_view b_;
    std::size_t p_ = 0;
};

bool fail(std::string* problem, std::string why)
{
    // Always false, so each caller can return fail(...) directly; the reason is stored only when a
    // string was given.
    if (problem) *problem = std::move(why);
    return false;
}

}  // namespace

std::uint8_t storedTypeCode(FieldType t)
{
    for (const auto& row : typeTable)
        if (row.type == t) return row.code;
    return 0;
}

bool writeStoredStructure(const FileDeclaration& d, std::string& out, std::string* problem)
{
    // Cleared first, so out is empty after any failure and holds bytes only on success.
    out.clear();
    std::string bytes;
    try {
        bytes = checkedStructure(d);
    } catch (const Refusal& r) {
        return fail(problem, r.why);
    }
    // The size ceiling is checked on the finished bytes, after every refusal inside the builders.
    if (bytes.size() > maxStoredStructureBytes)
        return fail(problem, "the structure has " + std::to_string(bytes.size()) + " bytes, at most " +
                                 std::to_string(maxStoredStructureBytes));
    out = std::move(bytes);
    return true;
}

std::string storedStructure(const FileDeclaration& d)
{
    // Any refusal gives an empty string and its reason is dropped; a caller that needs the reason
    // uses writeStoredStructure.
    try {
        return checkedStructure(d);
    } catch (const Refusal&) {
        return {};
    }
}

bool removeStoredOwner(std::string& bytes)
{
    // The options text begins after the three driver bytes, one later when the '1' mark leads.
    const std::size_t options = bytes.empty() || bytes[0] != '1' ? 3 : 4;
    const std::size_t owner = bytes.find('\0', options);
    if (owner == std::string::npos) return false;
    const std::size_t end = bytes.find('\0', owner + 1);
    // Fails when the owner is already empty (end is owner + 1) or no byte follows its terminator
    // to hold the flags.
    if (end == std::string::npos || end == owner + 1 || end + 1 >= bytes.size()) return false;
    bytes.erase(owner + 1, end - owner - 1);
    // After the erase the owner's terminator sits at owner + 1, so the flags byte is owner + 2.
    // Example: "1DRV\0pw\0F" finds owner at 4 and end at 7; erasing "pw" leaves F at 6.
    bytes[owner + 2] = char(std::uint8_t(bytes[owner + 2]) & ~FileFlag::Owner);
    return true;
}

bool readStoredStructure(std::string_view bytes, FileDeclaration& out, std::string* problem,
                         std::vector<std::uint8_t>* typeCodes)
{
    Reader r(bytes);
    std::uint8_t mark;
    if (!r.u8(mark)) return fail(problem, "empty");
    const bool wide = mark == '1';
    // Without the mark the first byte belongs to the driver name, so reading starts over at 0 in
    // the narrow form.
    if (!wide) r.seek(0);
    std::string driver, options, owner;
    if (!r.bytes(3, driver) || !r.text(options) || !r.text(owner)) return fail(problem, "file block");
    std::uint8_t flags, keys, memos;
    std::uint32_t recLen;
    if (!r.u8(flags) || !r.u8(keys) || !r.u8(memos) || !r.le(recLen, wide ? 4 : 2)) return fail(problem, "file block");
    // Caps on the two count bytes; beyond them the parse fails before reading any key.
    if (keys > 64 || memos > 128) return fail(problem, "too many keys or memos");

    struct RawKey {
        KeyDecl decl;
        // Components stay raw until the field rows exist, so their numbers can be checked against
        // the row count at the end.
        std::vector<std::int32_t> comps;
    };
    std::vector<RawKey> rawKeys;
    for (int k = 0; k < keys; ++k) {
        RawKey rk;
        std::uint8_t j;
        std::uint32_t attr;
        if (!r.u8(j) || !r.le(attr, wide ? 4 : 2) || !r.text(rk.decl.externalName) || !r.text(rk.decl.label))
            return fail(problem, "key block");
        rk.decl.flags = attr;
        for (int c = 0; c < j; ++c) {
            std::uint32_t v;
            if (!r.le(v, wide ? 4 : 2)) return fail(problem, "key component");
            // The narrow form sign-extends 16 bits, so a descending -3 stored as FD FF stays -3.
            rk.comps.push_back(wide ? std::int32_t(v) : std::int32_t(std::int16_t(v)));
        }
        rawKeys.push_back(std::move(rk));
    }
    std::vector<MemoDecl> memoDecls;
    for (int m = 0; m < memos; ++m) {
        MemoDecl md;
        std::uint8_t attr;
        std::uint32_t size;
        // Narrow memo sizes are read big-endian, unlike every other narrow number in the file
        // block.
        if (!r.u8(attr) || !(wide ? r.le(size, 4) : r.u16be(size)) || !r.text(md.externalName) || !r.text(md.label))
            return fail(problem, "memo block");
        md.flags = attr;
        md.size = size;
        memoDecls.push_back(std::move(md));
    }

    // Record layout.
    const std::size_t layoutStart = r.at();
    std::uint8_t type, hflags;
    std::uint32_t size, count, length;
    // The layout must open with 0x16, the same byte recordLayout writes first.
    if (!r.u8(type) || !r.u8(hflags) || type != 0x16) return fail(problem, "layout header");
    if (!r.le(size, wide ? 4 : 2) || !r.le(count, wide ? 4 : 2) || !r.le(length, wide ? 4 : 2))
        return fail(problem, "layout header");
    // length counts the header, so it fails when smaller than the header just read or when it runs
    // past the bytes given.
    if (length < r.at() - layoutStart || layoutStart + length > bytes.size()) return fail(problem, "layout length");
    if (count > length) return fail(problem, "layout count");
    std::vector<FieldInfo> rows;
    std::vector<std::string> pictures;
    std::vector<std::uint8_t> codes;
    // Groups still open: the entry of their last member, and for a group that
    // overlays another field the offset its members push aside.
    struct OpenGroup {
        std::uint32_t lastEntry;
        bool overlay;
        // The running offset when the group opened, restored when an overlaying group closes so
        // that its members leave the offset as it was.
        std::uint32_t resumeAt;
    };
    std::vector<OpenGroup> open;
    // The byte offset the next plain field starts at; only plain fields that overlay nothing
    // advance it.
    std::uint32_t offset = 0;
    for (std::uint32_t e = 0; e < count; ++e) {
        FieldInfo f;
        std::uint8_t code, attr;
        if (!r.u8(code) || !r.u8(attr)) return fail(problem, "field entry");
        // These two codes have no row in typeTable; they become strings of fixed size and read no
        // size bytes below.
        if (code == 0x0D || code == 0x0E) {
            // Floats of another layout: kept as their 4 or 8 bytes.
            f.type = FieldType::String;
            f.size = code == 0x0D ? 4 : 8;
        } else if (!typeOfCode(code, f.type)) {
            return fail(problem, "field type code " + std::to_string(code));
        }
        switch (f.type) {
        case FieldType::Byte: f.size = 1; break;
        case FieldType::Short:
        case FieldType::UShort: f.size = 2; break;
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::Long:
        case FieldType::ULong:
        case FieldType::SReal: f.size = 4; break;
        case FieldType::Real: f.size = 8; break;
        case FieldType::Decimal:
        case FieldType::PDecimal: {
            std::uint8_t s, p;
            if (!r.u8(s) || !r.u8(p)) return fail(problem, "decimal");
            f.size = s;
            f.places = p;
            // A packed decimal of s bytes holds 2s - 1 digits: 3 bytes give 5.
            f.digits = std::uint8_t(s ? 2 * s - 1 : 0);
            break;
        }
        case FieldType::String:
        case FieldType::CString:
        case FieldType::PString:
            if (code != 0x0D && code != 0x0E && !r.size(f.size)) return fail(problem, "string size");
            break;
        case FieldType::Group: {
            std::uint32_t gs, gn, gl;
            if (!r.le(gs, wide ? 4 : 2) || !r.le(gn, wide ? 4 : 2) || !r.le(gl, wide ? 4 : 2)) return fail(problem, "group");
            // Example: count 5, e 1 and gn 4 fail, since only 3 entries follow; a nested group
            // must also end by its enclosing group's last entry.
            if (gn > count - e - 1 || (!open.empty() && e + gn > open.back().lastEntry))
                return fail(problem, "group covers more entries than follow it");
            f.size = gs;
            f.groupFields = gn;
            break;
        }
        case FieldType::Memo: return fail(problem, "field type code");
        }
        std::string pic;
        if ((attr & 0x04) && !r.text(pic)) return fail(problem, "picture");
        if (!r.text(f.name)) return fail(problem, "label");
        std::string ext;
        // Bit 0x01 announces an external name, read past; the rebuilt declaration does not keep
        // it.
        if ((attr & 0x01) && !r.text(ext)) return fail(problem, "name");
        std::uint32_t overlaid = 0;
        bool really = false;
        if ((attr & 0x08) && !r.overlayRef(overlaid, really)) return fail(problem, "overlay");
        if (attr & 0x10) {
            std::uint8_t n;
            if (!r.u8(n) || n > 4) return fail(problem, "dimensions");
            for (int i = 0; i < n; ++i) {
                std::uint32_t v = 0;
                std::uint8_t narrow = 0;
                // The narrow form stores each dimension in a single byte.
                const bool ok = wide ? r.dimension(v) : r.u8(narrow);
                if (!ok) return fail(problem, "dimension");
                if (!wide) v = narrow;
                if (v > 0xFFFF) return fail(problem, "dimension");
                f.dims[std::size_t(i)] = std::uint16_t(v);
            }
        }
        if (really) {
            // An overlay shares the bytes of the earlier entry it names.
            if (overlaid < 1 || overlaid > rows.size()) return fail(problem, "overlay reference names no earlier field");
            f.overlay = true;
            f.overEntry = overlaid;
            f.offset = rows[overlaid - 1].offset;
        } else {
            f.offset = offset;
        }
        if (f.type == FieldType::Group) {
            if (f.groupFields > 0) {
                open.push_back({e + f.groupFields, f.overlay, offset});
                // For an overlaying group this is the overlaid field's offset, so its members are
                // laid over those bytes.
                offset = f.offset;  // the members start where the group does
            }
        } else if (!f.overlay) {
            // Example: at offset 10, a 4-byte field whose fieldElements gives 3 moves the offset
            // to 22.
            const std::uint64_t next = std::uint64_t(offset) + std::uint64_t(f.size) * fieldElements(f);
            if (next > 0x7FFFFFFF) return fail(problem, "field size");
            offset = std::uint32_t(next);
        }
        // Pops every group whose last member is this entry, so nested groups ending together all
        // close here.
        for (; !open.empty() && open.back().lastEntry == e; open.pop_back())
            if (open.back().overlay) offset = open.back().resumeAt;
        rows.push_back(std::move(f));
        pictures.push_back(std::move(pic));
        codes.push_back(code);
    }
    // Entries may not reach past the length the header claimed.
    if (r.at() > layoutStart + length) return fail(problem, "layout overrun");

    FileDeclaration d("", "");
    d.driver(driver).driverOptions(options).owner(owner).attributes(flags);
    d.fields(rows);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (!pictures[i].empty()) d.picture(rows[i].name, pictures[i]);
    // The layout header's size wins; the file block's record length is used only when it is 0.
    d.recordLength(size ? size : recLen);
    for (auto& rk : rawKeys) {
        for (std::int32_t c : rk.comps) {
            const std::int64_t n = c < 0 ? -std::int64_t(c) : c;
            // Components are checked now that the field count is known; the sign gives the
            // direction and the magnitude the 1-based field.
            if (n < 1 || n > std::int64_t(rows.size())) return fail(problem, "key component number");
            rk.decl.components.push_back(KeyComponent{int(n - 1), c < 0});
        }
        d.addKey(std::move(rk.decl));
    }
    for (const MemoDecl& m : memoDecls) {
        d.memo(m.label, m.size, m.flags);
        // memo() marks every memo with 0x01, as this program declares them;
        // the rebuilt one keeps the byte and NAME as stored. The declaration
        // is our own non-const object, so the write through the cast is sound.
        MemoDecl& added = const_cast<MemoDecl&>(d.memos().back());
        added.flags = m.flags;
        added.externalName = m.externalName;
    }
    out = std::move(d);
    // The codes come out in row order, the float codes included, which the rows themselves record
    // only as strings.
    if (typeCodes) *typeCodes = std::move(codes);
    return true;
}

bool sameStoredLayout(const FileDeclaration& a, const FileDeclaration& b)
{
    // Only these file bits, the key bits below and memo bits 0x06 are compared; names, labels and
    // pictures play no part.
    constexpr std::uint8_t storedFileBits = FileFlag::Oem | FileFlag::Encrypt;
    constexpr std::uint32_t storedKeyBits = KeyFlag::Dup | KeyFlag::Opt | KeyFlag::Nocase | KeyFlag::Index;
    if (a.recordLength() != b.recordLength()) return false;
    if ((a.fileFlags() & storedFileBits) != (b.fileFlags() & storedFileBits)) return false;
    const auto& fa = a.fieldRows();
    const auto& fb = b.fieldRows();
    if (fa.size() != fb.size()) return false;
    for (std::size_t i = 0; i < fa.size(); ++i) {
        const FieldInfo &x = fa[i], &y = fb[i];
        if (x.type != y.type || x.size != y.size || x.offset != y.offset || x.dims != y.dims || x.overlay != y.overlay)
            return false;
        // Places are compared only for the two decimal types.
        if ((x.type == FieldType::Decimal || x.type == FieldType::PDecimal) && x.places != y.places) return false;
    }
    if (a.keys().size() != b.keys().size()) return false;
    for (std::size_t k = 0; k < a.keys().size(); ++k) {
        const KeyDecl &x = a.keys()[k], &y = b.keys()[k];
        if ((x.flags & storedKeyBits) != (y.flags & storedKeyBits) || x.components.size() != y.components.size())
            return false;
        for (std::size_t c = 0; c < x.components.size(); ++c)
            if (x.components[c].field != y.components[c].field || x.components[c].descending != y.components[c].descending)
                return false;
    }
    if (a.memos().size() != b.memos().size()) return false;
    for (std::size_t m = 0; m < a.memos().size(); ++m)
        if (a.memos()[m].size != b.memos()[m].size || (a.memos()[m].flags & 0x06) != (b.memos()[m].flags & 0x06))
            return false;
    return true;
}

}  // namespace platform
