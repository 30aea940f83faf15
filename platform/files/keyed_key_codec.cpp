// Key columns taken out of record images (see keyed_key_codec.h).
#include "platform/files/keyed_key_codec.h"

#include "platform/values/text.h"

#include <cstring>

namespace platform {

namespace {

// Copies sizeof(T) bytes with memcpy, so p need not be aligned for T; the value comes out in host
// byte order.
template <typename T>
T readLE(const unsigned char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);  // x86/ARM Linux: little-endian, as records are
    return v;
}

// Drops trailing spaces and NUL bytes, so "AB  " and "AB\0\0" both give "AB"; with nocase the kept
// text is upper-cased through upperChar after the trim.
std::string clipText(std::string_view s, bool nocase)
{
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    std::string out(s.substr(0, n));
    if (nocase)
        for (char& c : out) c = upperChar(c);
    return out;
}

// Unscaled value of a packed decimal; digits counts the nibbles read.
// Sign first (DECIMAL): high nibble of byte 0, digits in the nibbles after.
// Sign last (PDECIMAL): digits from nibble 0, sign in the low nibble of the
// last byte (0xD or 0xB negative).
// Where a packed field keeps its sign: DECIMAL in the first nibble,
// PDECIMAL in the last.
enum class SignAt { FirstNibble, LastNibble };

// Example: a DECIMAL of 2 bytes 0x01 0x23 has first nibble 0, so it is not negative, and gives
// digits "123"; a PDECIMAL 0x12 0x3D gives digits "123" with sign nibble 0xD, so it is negative.
// For DECIMAL any nonzero first nibble means negative.
void unpackDecimal(const unsigned char* p, std::uint32_t size, SignAt sign, bool& negative,
                   std::string& digits)
{
    const std::uint32_t nibbles = size * 2;
    digits.clear();
    // An even k reads the high nibble of byte k/2 and an odd k the low one; digits above 9 are
    // read as 9 by the callers below.
    auto nib = [&](std::uint32_t k) { return (k % 2 == 0) ? (p[k / 2] >> 4) : (p[k / 2] & 0x0F); };
    if (sign == SignAt::FirstNibble) {
        negative = nib(0) != 0;
        for (std::uint32_t k = 1; k < nibbles; ++k) digits.push_back(char('0' + std::min(9, nib(k))));
    } else {
        const int s = nib(nibbles - 1);
        negative = (s == 0xD || s == 0xB);
        for (std::uint32_t k = 0; k + 1 < nibbles; ++k) digits.push_back(char('0' + std::min(9, nib(k))));
    }
}

KeyValue decimalValue(const unsigned char* p, std::uint32_t size, SignAt sign)
{
    bool negative = false;
    std::string digits;
    unpackDecimal(p, size, sign, negative, digits);
    // All-zero digits make the sign irrelevant, so a negative zero comes out as integer 0 or as
    // the positive blob.
    bool zero = digits.find_first_not_of('0') == std::string::npos;
    KeyValue v;
    // Up to 18 digits always fit in int64, whose maximum exceeds 10^18 - 1.
    if (digits.size() <= 18) {
        v.kind = KeyValue::Kind::Integer;
        std::int64_t x = 0;
        for (char c : digits) x = x * 10 + (c - '0');
        v.i = (negative && !zero) ? -x : x;
        return v;
    }
    // Wide decimals: a sign byte, then the digits (complemented for negatives)
    // so that memcmp follows the numeric order.
    v.kind = KeyValue::Kind::Blob;
    // Negatives start with 0x01 and so sort below every positive; -5 over 19 digits becomes 0x01
    // then 99...94, and -6 becomes 0x01 then 99...93, which is lower, so larger magnitudes sort
    // first.
    if (zero || !negative) {
        v.b = "\x02" + digits;
    } else {
        v.b = "\x01";
        for (char c : digits) v.b.push_back(char('9' - (c - '0')));
    }
    return v;
}

KeyValue fieldValue(const FieldInfo& f, std::string_view record, bool nocase)
{
    KeyValue v;
    const std::uint32_t bytes = fieldBytes(f);
    if (f.offset + bytes > record.size()) return v;  // Null: layout wider than the image
    const auto* p = reinterpret_cast<const unsigned char*>(record.data()) + f.offset;
    // A field of more than one element is kept as its raw bytes, whatever its type.
    if (fieldElements(f) > 1) {
        v.kind = KeyValue::Kind::Blob;
        v.b.assign(record.substr(f.offset, bytes));
        return v;
    }
    auto integer = [&](std::int64_t x) { v.kind = KeyValue::Kind::Integer; v.i = x; };
    switch (f.type) {
    case FieldType::Byte: integer(p[0]); break;
    case FieldType::Short: integer(readLE<std::int16_t>(p)); break;
    case FieldType::UShort: integer(readLE<std::uint16_t>(p)); break;
    case FieldType::Long: integer(readLE<std::int32_t>(p)); break;
    case FieldType::ULong: integer(readLE<std::uint32_t>(p)); break;
    case FieldType::SReal: v.kind = KeyValue::Kind::Real; v.r = readLE<float>(p); break;
    case FieldType::Real: v.kind = KeyValue::Kind::Real; v.r = readLE<double>(p); break;
    case FieldType::Decimal: v = decimalValue(p, f.size, SignAt::FirstNibble); break;
    case FieldType::PDecimal: v = decimalValue(p, f.size, SignAt::LastNibble); break;
    // Example: bytes 1, 2, 3, 0 give 3*512 + 2*32 + 1 = 1601.
    case FieldType::Date: integer(std::int64_t(readLE<std::uint16_t>(p + 2)) * 512 + p[1] * 32 + p[0]); break;
    // Example: bytes 4, 3, 2, 1 give 1*1000000 + 2*10000 + 3*100 + 4 = 1020304, so byte 3 weighs
    // most.
    case FieldType::Time: integer(std::int64_t(p[3]) * 1000000 + p[2] * 10000 + p[1] * 100 + p[0]); break;
    case FieldType::String:
        v.kind = KeyValue::Kind::Blob;
        v.b = clipText(record.substr(f.offset, bytes), nocase);
        break;
    case FieldType::CString: {
        std::string_view s = record.substr(f.offset, bytes);
        // When the field holds no NUL, find returns npos and substr keeps the whole field.
        auto z = s.find('\0');
        v.kind = KeyValue::Kind::Blob;
        v.b = clipText(s.substr(0, z), nocase);
        break;
    }
    case FieldType::PString: {
        // The first byte is the length, capped at bytes - 1 so the text never runs past the field;
        // a length of 0 gives an empty key.
        std::size_t n = std::min<std::size_t>(p[0], bytes ? bytes - 1 : 0);
        v.kind = KeyValue::Kind::Blob;
        v.b = clipText(record.substr(f.offset + 1, n), nocase);
        break;
    }
    case FieldType::Group:
    case FieldType::Memo:
        v.kind = KeyValue::Kind::Blob;
        v.b.assign(record.substr(f.offset, bytes));
        break;
    }
    return v;
}

bool isBlank(const KeyValue& v)
{
    switch (v.kind) {
    case KeyValue::Kind::Null: return true;
    case KeyValue::Kind::Integer: return v.i == 0;
    case KeyValue::Kind::Real: return v.r == 0;
    case KeyValue::Kind::Blob:
        // The empty test comes first so size() - 1 never wraps; the second test matches a wide
        // decimal zero, the third any run of only NULs and spaces.
        return v.b.empty() || v.b == "\x02" + std::string(v.b.size() - 1, '0') ||
               v.b.find_first_not_of(std::string_view("\0 ", 2)) == std::string::npos;
    }
    return true;
}

void invert(KeyValue& v)
{
    switch (v.kind) {
    case KeyValue::Kind::Null: break;
    // ~x equals -x - 1, so it reverses integer order: 1 becomes -2 and 2 becomes -3.
    case KeyValue::Kind::Integer: v.i = ~v.i; break;
    case KeyValue::Kind::Real: v.r = -v.r; break;
    case KeyValue::Kind::Blob:
        for (char& c : v.b) c = char(~static_cast<unsigned char>(c));
        // The 0xFF byte keeps prefixes in descending order: "a" inverts to 0x9E 0xFF and "ab" to
        // 0x9E 0x9D 0xFF, which memcmp puts first, just as "ab" sorts after "a".
        v.b.push_back('\xFF');
        break;
    }
}

}  // namespace

// One value per leaf, in the leaves' order; a descending leaf is inverted after it is read, so
// case folding happens before inversion.
KeyValues extractLeaves(const std::vector<KeyLeaf>& leaves, bool nocase, std::string_view record)
{
    KeyValues out;
    out.reserve(leaves.size());
    for (const KeyLeaf& leaf : leaves) {
        KeyValue v = fieldValue(*leaf.field, record, nocase);
        if (leaf.descending) invert(v);
        out.push_back(std::move(v));
    }
    return out;
}

bool leavesBlank(const std::vector<KeyLeaf>& leaves, std::string_view record)
{
    // Case folding cannot change whether a value is blank, so nocase is false here; an empty leaf
    // list counts as blank.
    for (const KeyLeaf& leaf : leaves)
        if (!isBlank(fieldValue(*leaf.field, record, false))) return false;
    return true;
}

// Compares only each leaf's raw bytes in the two images; a span that fits one image but not the
// other counts as changed, a span past the end of both counts as the same. PUT uses this to skip
// the costlier key extraction.
bool leavesSameBytes(const std::vector<KeyLeaf>& leaves, std::string_view a, std::string_view b)
{
    for (const KeyLeaf& leaf : leaves) {
        const FieldInfo& f = *leaf.field;
        const std::size_t end = std::size_t(f.offset) + fieldBytes(f);
        const bool inA = end <= a.size();
        if (inA != (end <= b.size())) return false;
        if (inA && a.substr(f.offset, end - f.offset) != b.substr(f.offset, end - f.offset)) return false;
    }
    return true;
}

KeyValues extractKey(const FileDeclaration& decl, int key, std::string_view record)
{
    return extractLeaves(decl.keyLeaves(key), decl.keys()[std::size_t(key)].nocase(), record);
}

bool keyIsBlank(const FileDeclaration& decl, int key, std::string_view record)
{
    return leavesBlank(decl.keyLeaves(key), record);
}

void appendKeyValues(std::string& out, const KeyValues& values)
{
    for (const KeyValue& v : values) {
        // The kind is one digit character; readKeyValues reads 1 as Integer, 2 as Real and 3 as
        // Blob, so the two stay in step only while Kind's values match. Integers and reals are
        // written as 8 bytes in host order, blobs as a 16-bit length then the bytes.
        out.push_back(char('0' + int(v.kind)));
        switch (v.kind) {
        case KeyValue::Kind::Null: break;
        case KeyValue::Kind::Integer: out.append(reinterpret_cast<const char*>(&v.i), 8); break;
        case KeyValue::Kind::Real: out.append(reinterpret_cast<const char*>(&v.r), 8); break;
        case KeyValue::Kind::Blob: {
            const std::uint16_t n = std::uint16_t(v.b.size());
            out.append(reinterpret_cast<const char*>(&n), 2);
            out.append(v.b);
            break;
        }
        }
    }
}

// pos advances past what was read, so a caller can read several groups from one string in turn;
// false means truncated input or an unknown kind, with values holding what was read so far and pos
// left partway.
bool readKeyValues(std::string_view in, std::size_t& pos, std::size_t count, KeyValues& values)
{
    values.clear();
    for (std::size_t k = 0; k < count; ++k) {
        if (pos >= in.size()) return false;
        KeyValue v;
        const int kind = in[pos++] - '0';
        switch (kind) {
        case 0: break;
        case 1:
            if (pos + 8 > in.size()) return false;
            v.kind = KeyValue::Kind::Integer;
            std::memcpy(&v.i, in.data() + pos, 8);
            pos += 8;
            break;
        case 2:
            if (pos + 8 > in.size()) return false;
            v.kind = KeyValue::Kind::Real;
            std::memcpy(&v.r, in.data() + pos, 8);
            pos += 8;
            break;
        case 3: {
            if (pos + 2 > in.size()) return false;
            std::uint16_t n;
            std::memcpy(&n, in.data() + pos, 2);
            pos += 2;
            if (pos + n > in.size()) return false;
            v.kind = KeyValue::Kind::Blob;
            v.b.assign(in.substr(pos, n));
            pos += n;
            break;
        }
        default: return false;
        }
        values.push_back(std::move(v));
    }
    return true;
}

}  // namespace platform
