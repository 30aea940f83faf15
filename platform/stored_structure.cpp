// Stored structures: writer, reader and the layout comparison behind 47
// (see stored_structure.h).
#include "platform/stored_structure.h"

#include <cstring>

namespace platform {

namespace {

// Pairs each field type with the byte that starts its layout entry; Memo has no row here, so it
// has no code.
struct TypeRow {
    FieldType type;
    std::uint8_t code;
};

constexpr TypeRow typeTable[] = {
    {FieldType::Byte, 0x01},    {FieldType::Short, 0x02},   {FieldType::UShort, 0x03},
    {FieldType::Date, 0x04},    {FieldType::Time, 0x05},    {FieldType::Long, 0x06},
    {FieldType::ULong, 0x07},   {FieldType::SReal, 0x08},   {FieldType::Real, 0x09},
    {FieldType::Decimal, 0x0A}, {FieldType::PDecimal, 0x0B}, {FieldType::String, 0x12},
    {FieldType::CString, 0x13}, {FieldType::PString, 0x14}, {FieldType::Group, 0x16},
};

// Linear search of typeTable; false for an unlisted code, which the reader reports as a bad field
// type code.
bool typeOfCode(std::uint8_t code, FieldType& t)
{
    for (const auto& row : typeTable)
        if (row.code == code) {
            t = row.type;
            return true;
        }
    return false;
}

// Writes v as four bytes, least significant first: 0x12345678 gives 78 56 34 12.
void put32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}

// The reader ends a text at its first zero byte.
void putText(std::string& out, std::string_view s)
{
    out.append(s);
    out.push_back('\0');
}

// Below 0x20 one byte; below 0x2000 two bytes, 0x20 plus the high bits then the low byte (50 gives
// 20 32, 300 gives 21 2C); otherwise 0x40 then two bytes high first, keeping only the low 16 bits.
void putSize(std::string& out, std::uint32_t v)
{
    if (v < 0x20) {
        out.push_back(char(v));
    } else if (v < 0x2000) {
        out.push_back(char(0x20 + (v >> 8)));
        out.push_back(char(v & 0xFF));
    } else {
        out.push_back(char(0x40));
        out.push_back(char((v >> 8) & 0xFF));
        out.push_back(char(v & 0xFF));
    }
}

// Same forms as putSize, except that the first byte of the three-byte form carries the bits above
// 16 as 0x40 + (v >> 16).
void putDimension(std::string& out, std::uint32_t v)
{
    if (v < 0x20) {
        out.push_back(char(v));
    } else if (v < 0x2000) {
        out.push_back(char(0x20 + (v >> 8)));
        out.push_back(char(v & 0xFF));
    } else {
        out.push_back(char(0x40 + (v >> 16)));
        out.push_back(char((v >> 8) & 0xFF));
        out.push_back(char(v & 0xFF));
    }
}

// The entry of one field, without the members of a group.
std::string fieldEntry(const FileDeclaration& d, std::size_t i, std::uint32_t groupLength)
{
    const FieldInfo& f = d.fieldRows()[i];
    const std::string& pic = d.pictures()[i];
    // Bit 0x02 is set on every entry and 0x04 marks a picture; this writer never sets 0x01, so no
    // NAME text is written.
    std::uint8_t attr = 0x02;
    if (!pic.empty()) attr |= 0x04;
    // An overlay refers to the first earlier field at the same offset that is neither a group nor
    // itself an overlay; -1 when none is found.
    int overlaid = -1;
    if (f.overlay)
        for (std::size_t j = 0; j < i; ++j)
            if (d.fieldRows()[j].offset == f.offset && d.fieldRows()[j].type != FieldType::Group && !d.fieldRows()[j].overlay) {
                overlaid = int(j);
                break;
            }
    if (f.overlay) attr |= 0x08;
    int dims = 0;
    for (auto x : f.dims)
        if (x) ++dims;
    if (dims) attr |= 0x10;
    std::string e;
    // After the type code and attribute byte come the type's parameters: decimals a byte each for
    // size and places, strings a putSize length, groups three 4-byte values (size, member count,
    // total entry length).
    e.push_back(char(storedTypeCode(f.type)));
    e.push_back(char(attr));
    switch (f.type) {
    case FieldType::Decimal:
    case FieldType::PDecimal:
        e.push_back(char(f.size));
        e.push_back(char(f.places));
        break;
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString: putSize(e, f.size); break;
    case FieldType::Group:
        put32(e, f.size);
        put32(e, std::uint32_t(d.groupMembers(int(i)).size()));
        put32(e, groupLength);
        break;
    default: break;
    }
    if (!pic.empty()) putText(e, pic);
    putText(e, f.name);
    if (f.overlay) {
        std::string ref;
        // The reference is the overlaid field's 1-based index with bit 0x80 set on its first byte;
        // with no overlaid field it is a single 0 byte without that bit.
        putSize(ref, std::uint32_t(overlaid + 1));
        ref[0] = char(static_cast<unsigned char>(ref[0]) | (overlaid >= 0 ? 0x80 : 0));
        e += ref;
    }
    if (dims) {
        // Only nonzero dimensions are counted and written.
        e.push_back(char(dims));
        for (auto x : f.dims)
            if (x) putDimension(e, x);
    }
    return e;
}

std::string recordLayout(const FileDeclaration& d)
{
    const auto& rows = d.fieldRows();
    // Entries are built back to front so that a group knows its members' length.
    std::vector<std::string> entries(rows.size());
    for (std::size_t i = rows.size(); i-- > 0;) {
        if (rows[i].type != FieldType::Group) {
            entries[i] = fieldEntry(d, i, 0);
            continue;
        }
        // A group's length is its own entry plus its members' entries. The own entry is first
        // built with 0 to measure it; the size does not change, because put32 writes four bytes
        // whatever the value.
        std::uint32_t membersLength = 0;
        for (int m : d.groupMembers(int(i))) membersLength += std::uint32_t(entries[std::size_t(m)].size());
        std::string own = fieldEntry(d, i, 0);
        entries[i] = fieldEntry(d, i, std::uint32_t(own.size()) + membersLength);
    }
    std::string body;
    for (const auto& e : entries) body += e;
    std::string out;
    // Header: 16 00, record length, entry count and total layout length; the 14 is the header's
    // own size, 2 + 4 + 4 + 4.
    out.push_back(char(0x16));
    out.push_back(char(0x00));
    put32(out, d.recordLength());
    put32(out, std::uint32_t(rows.size()));
    put32(out, std::uint32_t(14 + body.size()));
    return out + body;
}

// Bounds-checked reading of a byte string.
class Reader {
public:
    // Every read returns false rather than go past the end of b_.
    explicit Reader(std::string_view b) : b_(b) {}
    bool u8(std::uint8_t& v)
    {
        if (p_ + 1 > b_.size()) return false;
        v = static_cast<std::uint8_t>(b_[p_++]);
        return true;
    }
    // Two bytes, high first: the 16-bit form's memo sizes and the last two bytes of size()'s
    // three-byte form.
    bool u16be(std::uint32_t& v)
    {
        std::uint8_t a, c;
        if (!u8(a) || !u8(c)) return false;
        v = std::uint32_t(a) << 8 | c;
        return true;
    }
    // Little-endian integer of `bytes` bytes, 2 in the 16-bit form and 4 in the 32-bit form.
    bool le(std::uint32_t& v, int bytes)
    {
        if (p_ + std::size_t(bytes) > b_.size()) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i) v |= std::uint32_t(static_cast<unsigned char>(b_[p_ + std::size_t(i)])) << (8 * i);
        p_ += std::size_t(bytes);
        return true;
    }
    // Takes the text up to the next zero byte and steps past that zero; false when no zero
    // remains.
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
    // Reverses putSize: 20 32 gives 0 * 256 + 0x32 = 50. A first byte of 0x40 or more is followed
    // by two bytes high first, and its own low bits are ignored.
    bool size(std::uint32_t& v)
    {
        std::uint8_t b;
        if (!u8(b)) return false;
        if (b < 0x20) { v = b; return true; }
        std::uint8_t n1;
        if (b < 0x40) {
            if (!u8(n1)) return false;
            v = std::uint32_t(b - 0x20) * 256 + n1;
            return true;
        }
        return u16be(v);
    }
    bool dimension(std::uint32_t& v)
    {
        std::uint8_t b, n1, n2;
        if (!u8(b)) return false;
        if (b < 0x20) { v = b; return true; }
        if (b < 0x40 || b == 0x40) {
            if (!u8(n1)) return false;
            v = b == 0x40 ? 0x2000u + n1 : std::uint32_t(b - 0x20) * 256 + n1;
            return true;
        }
        // A first byte above 0x40 holds the bits above 16 as its excess over 0x40, then come two
        // bytes high first: 41 00 05 gives 65536 + 5 = 65541.
        if (!u8(n1) || !u8(n2)) return false;
        v = std::uint32_t(b - 0x40) * 65536 + std::uint32_t(n1) * 256 + n2;
        return true;
    }
    // The first byte of the reference also carries bit 0x80, the flag that the field really is
    // overlaid. The size is parsed from a copy with that bit cleared, and this reader then moves
    // on by as many bytes as the copy's reader used.
    bool overlayRef(std::uint32_t& v, bool& really)
    {
        if (p_ >= b_.size()) return false;
        const std::uint8_t b = static_cast<std::uint8_t>(b_[p_]);
        really = b & 0x80;
        std::string copy(b_.substr(p_));
        copy[0] = char(b & 0x7F);
        Reader r(copy);
        if (!r.size(v)) return false;
        p_ += r.p_;
        return true;
    }
    std::size_t at() const { return p_; }
    void seek(std::size_t p) { p_ = p; }

private:
    std::string_view b_;
    std::size_t p_ = 0;
};

// Stores the reason only when the caller asked for one, and returns false, so each failure is one
// return statement.
bool fail(std::string* problem, const char* why)
{
    if (problem) *problem = why;
    return false;
}

}  // namespace

// Reverse lookup of typeTable; 0 for a type without a code, such as Memo.
std::uint8_t storedTypeCode(FieldType t)
{
    for (const auto& row : typeTable)
        if (row.type == t) return row.code;
    return 0;
}

std::string storedStructure(const FileDeclaration& d)
{
    // The leading '1' makes readStoredStructure take the 32-bit form.
    std::string out = "1";
    std::string driver = d.driverName();
    // resize pads a short driver name with blanks and cuts a long one, so this part is always
    // three bytes.
    driver.resize(3, ' ');
    out += driver;
    putText(out, d.options());
    putText(out, d.ownerPassword());
    std::uint8_t flags = d.fileFlags();
    // The Owner bit follows the password whatever fileFlags() says: set for a nonempty one,
    // cleared for an empty one.
    if (d.ownerPassword().empty()) flags &= ~FileFlag::Owner;
    else flags |= FileFlag::Owner;
    out.push_back(char(flags));
    // Counts are single bytes; the reader refuses more than 64 keys or 128 memos.
    out.push_back(char(d.keys().size()));
    out.push_back(char(d.memos().size()));
    put32(out, d.recordLength());
    for (const KeyDecl& k : d.keys()) {
        out.push_back(char(k.components.size()));
        put32(out, k.flags);
        putText(out, k.externalName);
        putText(out, k.label);
        // Components are 1-based so that the sign can mark direction: field 2 descending is -(2 +
        // 1) = -3, written FD FF FF FF.
        for (const KeyComponent& c : k.components) put32(out, std::uint32_t(c.descending ? -(c.field + 1) : c.field + 1));
    }
    for (const MemoDecl& m : d.memos()) {
        out.push_back(char(m.flags));
        put32(out, m.size);
        putText(out, m.externalName);
        putText(out, m.label);
    }
    return out + recordLayout(d);
}

bool readStoredStructure(std::string_view bytes, FileDeclaration& out, std::string* problem)
{
    Reader r(bytes);
    std::uint8_t mark;
    if (!r.u8(mark)) return fail(problem, "empty");
    // Without the '1' mark the bytes are the 16-bit form: reading restarts at 0, so that byte
    // begins the driver name, and the integers below are two bytes.
    const bool wide = mark == '1';
    if (!wide) r.seek(0);
    std::string driver, options, owner;
    if (!r.bytes(3, driver) || !r.text(options) || !r.text(owner)) return fail(problem, "file block");
    std::uint8_t flags, keys, memos;
    std::uint32_t recLen;
    if (!r.u8(flags) || !r.u8(keys) || !r.u8(memos) || !r.le(recLen, wide ? 4 : 2)) return fail(problem, "file block");
    if (keys > 64 || memos > 128) return fail(problem, "too many keys or memos");

    // Components stay raw until the layout is read, because checking them needs the number of
    // fields.
    struct RawKey {
        KeyDecl decl;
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
            // Two-byte components are sign-extended so that descending ones stay negative: FD FF
            // gives -3.
            rk.comps.push_back(wide ? std::int32_t(v) : std::int32_t(std::int16_t(v)));
        }
        rawKeys.push_back(std::move(rk));
    }
    std::vector<MemoDecl> memoDecls;
    for (int m = 0; m < memos; ++m) {
        MemoDecl md;
        std::uint8_t attr;
        std::uint32_t size;
        // In the 16-bit form, memo sizes are big-endian, unlike its other integers.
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
    if (!r.u8(type) || !r.u8(hflags) || type != 0x16) return fail(problem, "layout header");
    if (!r.le(size, wide ? 4 : 2) || !r.le(count, wide ? 4 : 2) || !r.le(length, wide ? 4 : 2))
        return fail(problem, "layout header");
    // The layout length must cover at least the header just read and must not reach past the bytes
    // given.
    if (length < r.at() - layoutStart || layoutStart + length > bytes.size()) return fail(problem, "layout length");
    // Each entry takes at least two bytes, so a count above the length is refused before any entry
    // is read.
    if (count > length) return fail(problem, "layout count");
    std::vector<FieldInfo> rows;
    std::vector<std::string> pictures;
    std::uint32_t offset = 0;
    for (std::uint32_t e = 0; e < count; ++e) {
        FieldInfo f;
        std::uint8_t code, attr;
        if (!r.u8(code) || !r.u8(attr)) return fail(problem, "field entry");
        if (!typeOfCode(code, f.type)) return fail(problem, "field type code");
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
            // Digits follow from the byte size as 2s - 1: 6 bytes give 11 digits, and 0 bytes give
            // 0.
            f.digits = std::uint8_t(s ? 2 * s - 1 : 0);
            break;
        }
        case FieldType::String:
        case FieldType::CString:
        case FieldType::PString:
            if (!r.size(f.size)) return fail(problem, "string size");
            break;
        case FieldType::Group: {
            std::uint32_t gs, gn, gl;
            if (!r.le(gs, wide ? 4 : 2) || !r.le(gn, wide ? 4 : 2) || !r.le(gl, wide ? 4 : 2)) return fail(problem, "group");
            f.size = gs;
            // The group's third value, its entries' layout length, is read only to step past it.
            f.groupFields = gn;
            break;
        }
        case FieldType::Memo: return fail(problem, "field type code");
        }
        std::string pic;
        // The optional parts come in a fixed order: picture, label, NAME, overlay reference,
        // dimensions. Each is present only when its attribute bit is set; the label always is.
        if ((attr & 0x04) && !r.text(pic)) return fail(problem, "picture");
        if (!r.text(f.name)) return fail(problem, "label");
        std::string ext;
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
                // The 16-bit form stores each dimension as a single byte.
                const bool ok = wide ? r.dimension(v) : r.u8(narrow);
                if (!ok) return fail(problem, "dimension");
                if (!wide) v = narrow;
                // Dimensions are kept as 16-bit values, so larger ones fail.
                if (v > 0xFFFF) return fail(problem, "dimension");
                f.dims[std::size_t(i)] = std::uint16_t(v);
            }
        }
        // A flagged, valid 1-based reference to an earlier row puts the field at that row's offset
        // and leaves the running offset alone; otherwise the field takes the running offset.
        if (really && overlaid >= 1 && overlaid <= rows.size()) {
            f.overlay = true;
            f.offset = rows[overlaid - 1].offset;
        } else {
            f.overlay = really;
            f.offset = offset;
            if (f.type != FieldType::Group) {
                // Non-group fields move the offset by size times fieldElements(f); a group does
                // not move it, so the field after a group starts where the group does.
                const std::uint64_t bytesOf = std::uint64_t(f.size) * fieldElements(f);
                // Computed in 64 bits, so that an oversized field fails instead of wrapping the
                // 32-bit offset.
                if (bytesOf > 0x7FFFFFFF) return fail(problem, "field size");
                offset += std::uint32_t(bytesOf);
            }
        }
        rows.push_back(std::move(f));
        pictures.push_back(std::move(pic));
    }
    // The entries must end within the length that the header gave.
    if (r.at() > layoutStart + length) return fail(problem, "layout overrun");

    FileDeclaration d("", "");
    d.driver(driver).driverOptions(options).owner(owner).attributes(flags);
    d.fields(rows);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (!pictures[i].empty()) d.picture(rows[i].name, pictures[i]);
    // The record length in the layout header wins; the file block's value is used only when the
    // header's is 0.
    d.recordLength(size ? size : recLen);
    for (auto& rk : rawKeys) {
        for (std::int32_t c : rk.comps) {
            // The sign gives the direction and the magnitude the 1-based row, checked against the
            // rows read: -3 is row index 2, descending.
            const std::int64_t n = c < 0 ? -std::int64_t(c) : c;
            if (n < 1 || n > std::int64_t(rows.size())) return fail(problem, "key component number");
            rk.decl.components.push_back(KeyComponent{int(n - 1), c < 0});
        }
        d.addKey(std::move(rk.decl));
    }
    for (auto& m : memoDecls) d.memo(m.label, m.size, m.flags);
    // out is assigned only after every part has parsed, so a failed read leaves it unchanged.
    out = std::move(d);
    return true;
}

bool sameStoredLayout(const FileDeclaration& a, const FileDeclaration& b)
{
    // Only these file and key bits take part; the other bits are masked out before comparing.
    constexpr std::uint8_t storedFileBits = FileFlag::Oem | FileFlag::Encrypt;
    constexpr std::uint32_t storedKeyBits = KeyFlag::Dup | KeyFlag::Opt | KeyFlag::Nocase | KeyFlag::Index;
    if (a.recordLength() != b.recordLength()) return false;
    if ((a.fileFlags() & storedFileBits) != (b.fileFlags() & storedFileBits)) return false;
    const auto& fa = a.fieldRows();
    const auto& fb = b.fieldRows();
    if (fa.size() != fb.size()) return false;
    for (std::size_t i = 0; i < fa.size(); ++i) {
        const FieldInfo &x = fa[i], &y = fb[i];
        // Fields compare position by position; names and pictures are not compared.
        if (x.type != y.type || x.size != y.size || x.offset != y.offset || x.dims != y.dims || x.overlay != y.overlay)
            return false;
        // Places count only for the two decimal types.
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
