// Record conversion (see record_conversion.h).
#include "upgrade/record_conversion.h"
#include "upgrade/file_names.h"

#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

namespace upgrade {

using namespace platform;

namespace {

// Type codes the conversion tells apart; MemoRow (200) lies outside them, so each switch on these
// codes handles memos separately.
enum Code : std::uint8_t {
    BYTE = 1, SHORT = 2, USHORT = 3, DATE = 4, TIME = 5, LONG = 6, ULONG = 7, SREAL = 8, REAL = 9,
    DECIMAL = 10, PDECIMAL = 11, STRING = 18, CSTRING = 19, PSTRING = 20, GROUP = 22,
};

// Memos count as text here, so a memo pairs with any string kind in the same-picture path of
// convertField; DATE and TIME are not integer kinds.
bool textKind(std::uint8_t t) { return t == STRING || t == CSTRING || t == PSTRING || t == MemoRow; }
bool integerKind(std::uint8_t t) { return t == BYTE || t == SHORT || t == USHORT || t == LONG || t == ULONG; }

// Assembles from the highest byte down, so bytes {0x34, 0x12} with n = 2 give 0x1234.
std::uint64_t readLE(const std::uint8_t* p, int n)
{
    std::uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
// Keeps only the low n bytes of v; convertField relies on this cut and reads the bytes back to see
// whether an integer fitted.
void writeLE(std::uint8_t* p, int n, std::uint64_t v)
{
    for (int i = 0; i < n; ++i, v >>= 8) p[i] = std::uint8_t(v & 0xFF);
}

// Trailing blanks and NULs both go, so a NUL-padded element and a blank-padded one compare and
// measure alike.
std::string rtrim(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
    return std::string(s.substr(0, n));
}

// k counts half-bytes from the start, the even ones being high nibbles: k = 3 is the low nibble of
// p[1].
int nibble(const std::uint8_t* p, int k) { return k % 2 == 0 ? p[k / 2] >> 4 : p[k / 2] & 0x0F; }
void setNibble(std::uint8_t* p, int k, int v)
{
    // Only the addressed half changes; the other nibble of the byte is kept.
    if (k % 2 == 0) p[k / 2] = std::uint8_t((p[k / 2] & 0x0F) | (v << 4));
    else p[k / 2] = std::uint8_t((p[k / 2] & 0xF0) | (v & 0x0F));
}

// The source element's value, in the form the type pairs start from.
struct SourceValue {
    // Unsigned stays apart from Integer so a ULONG reaches text through Decimal; Nothing marks a
    // source that carries no value.
    enum Kind { Integer, Unsigned, Real, Date, Time, Text, Nothing } kind = Nothing;
    long long integer = 0;
    double real = 0;
    std::string text;
};

// Text of a text-kind element (a memo: its buffer); a PSTRING reads as its text.
std::string textOf(const FieldRow& f, const std::uint8_t* p, const std::string* memo)
{
    // A missing memo buffer reads as empty text.
    if (f.TYPE == MemoRow) return memo ? *memo : std::string();
    const char* c = reinterpret_cast<const char*>(p);
    // Reading stops at the first NUL or at LEN bytes, whichever comes first.
    if (f.TYPE == CSTRING) return std::string(c, ::strnlen(c, f.LEN));
    // The first byte is the length, capped at LEN - 1 so a damaged length byte never reads past
    // the element; LEN 0 is checked first to keep LEN - 1 from wrapping.
    if (f.TYPE == PSTRING) return f.LEN == 0 ? std::string() : std::string(c + 1, std::min<std::uint32_t>(p[0], f.LEN - 1));
    // A STRING keeps its trailing blanks: all LEN bytes are its text.
    return std::string(c, f.LEN);
}

// Writes text into a text-kind element; answers whether characters other
// than trailing blanks were lost.
bool putText(const FieldRow& f, std::uint8_t* p, std::string* memo, std::string_view text)
{
    // Loss is judged on the trimmed text, so trailing blanks or NULs that do not fit are never
    // counted.
    const std::string kept = rtrim(text);
    if (f.TYPE == MemoRow) {
        *memo = kept.substr(0, f.LEN);
        return kept.size() > f.LEN;
    }
    char* c = reinterpret_cast<char*>(p);
    if (f.TYPE == CSTRING) {
        // The last byte is kept for the NUL; the memset below zeroes every byte past the copied
        // text.
        const std::size_t room = f.LEN == 0 ? 0 : f.LEN - 1;   // always room for the NUL
        const std::size_t n = std::min(room, kept.size());
        std::memset(c, 0, f.LEN);
        std::memcpy(c, kept.data(), n);
        return kept.size() > n;
    }
    if (f.TYPE == PSTRING) {
        // The length byte is written as n, and n never exceeds 254 or LEN - 1. With LEN 10 and
        // "hello", p[0] = 5, bytes 1 to 5 hold the text and the rest are blanks.
        const std::size_t room = f.LEN == 0 ? 0 : std::min<std::size_t>(f.LEN - 1, 254);
        const std::size_t n = std::min(room, kept.size());
        std::memset(c, ' ', f.LEN);
        if (f.LEN > 0) p[0] = std::uint8_t(n);
        std::memcpy(c + 1, kept.data(), n);
        return kept.size() > n;
    }
    // The untrimmed text is copied, yet loss is judged on the trimmed one: LEN 3 with "ab   "
    // copies "ab " and reports nothing lost.
    const std::size_t n = std::min<std::size_t>(f.LEN, text.size());
    std::memset(c, ' ', f.LEN);
    std::memcpy(c, text.data(), n);
    return kept.size() > f.LEN;
}

// Packed digits from text: the integer part right-aligned on the point, the
// integer digits that do not fit lost on the left, the fraction cut.
void textToPackedDigits(std::string_view in, std::uint8_t* p, std::uint32_t len, int chars, int places, bool signLast)
{
    // Only the first 35 characters count, and leading blanks are dropped before the sign is looked
    // for.
    std::string text(in.substr(0, 35));
    const auto first = text.find_first_not_of(' ');
    text = first == std::string::npos ? std::string() : text.substr(first);
    std::memset(p, 0, len);
    const bool negative = !text.empty() && text[0] == '-';
    // Packed form: the sign sits in the low nibble of the last byte (0x0D negative, 0x0F
    // otherwise). Decimal form: bit 0x80 of the first byte marks a negative.
    if (signLast) p[len - 1] = negative ? 0x0D : 0x0F;
    else if (negative) p[0] = 0x80;
    // A leading "-" is skipped when digits are read from the start.
    const int start = negative ? 2 : 1;   // 1-based reading start
    int last = 0;
    // last counts the characters before the point, sign included; without a point it is the length
    // of the leading run of number characters.
    if (const auto dot = text.find('.'); dot != std::string::npos) last = int(dot);
    else {
        while (last < int(text.size()) && last < 35 && std::strchr(".-+0123456789", text[std::size_t(last)])) ++last;
    }
    const int integerDigits = chars - places;
    int ch, digit;
    // The integer part fits: digits are placed right-aligned on the point. With chars 5, places 2
    // and "12.5", last = 2 and integerDigits = 3, so ch = 1 and digit = 2, giving 012.50. For
    // "-12.5", last = 3 equals integerDigits only because the sign is counted, so it also goes
    // this way.
    if (last < integerDigits || (last == integerDigits && negative)) {
        ch = start;
        digit = integerDigits - last + start;
    } else {
        // Too many integer digits: reading starts where only integerDigits remain before the
        // point. For "12345.6", ch = 3, so 345.60 is stored and "12" is lost.
        ch = last - integerDigits + 1;
        digit = 1;
    }
    auto at = [&](int i) { return i >= 1 && i <= int(text.size()) ? text[std::size_t(i - 1)] : ' '; };
    // In packed form, points standing before the first digit are passed over.
    if (signLast)
        while (at(ch) == '.') ++ch;
    for (; digit <= chars; ++digit) {
        // One point is stepped over inside the digits. Places beyond the text read as blanks and
        // become 0, as does any other non-digit.
        if (at(ch) == '.') ++ch;
        const char c = at(ch);
        const int value = c >= '0' && c <= '9' ? c - '0' : 0;
        // Decimal digits start at nibble 1 because nibble 0 holds the sign; packed digits start at
        // nibble 0.
        setNibble(p, signLast ? digit - 1 : digit, value);
        ++ch;
    }
}

// Each nibble above 9 reads as 9. The point goes after chars - places digits, or in front when
// every digit is a place: nibbles 0,1,2,5,0 with chars 5 and places 2 give "012.50".
std::string packedText(const std::uint8_t* p, int chars, int places, bool negative, int firstNibble)
{
    std::string out;
    if (negative) out += '-';
    if (chars == places) out += '.';
    for (int j = 1; j <= chars; ++j) {
        out += char('0' + std::min(nibble(p, j - 1 + firstNibble), 9));
        if (j == chars - places) out += '.';
    }
    return out;
}

// The number a text holds, for counting what a conversion lost.
Decimal numberIn(std::string_view text) { return Decimal::fromText(text); }

bool stringPicture(std::string_view picture) { return picture.size() >= 2 && picture[0] == '@' && (picture[1] == 's' || picture[1] == 'S'); }

bool completeNumber(std::string_view text) { return !CLIP(text).empty() && Decimal::parse(text).has_value(); }

}  // namespace

// Any nonzero high nibble in the first byte reads as negative.
std::string DecimalToText(const std::uint8_t* p, int chars, int places)
{
    return packedText(p, chars, places, nibble(p, 0) != 0, 1);
}

std::string PackedToText(const std::uint8_t* p, std::uint32_t len, int chars, int places)
{
    // Negative only when the low nibble of the last byte is 0x0D; any other sign nibble reads as
    // positive.
    return packedText(p, chars, places, len > 0 && (p[len - 1] & 0x0F) == 0x0D, 0);
}

void TextToDecimal(std::string_view text, std::uint8_t* p, std::uint32_t len, int chars, int places)
{
    textToPackedDigits(text, p, len, chars, places, false);
}

void TextToPacked(std::string_view text, std::uint8_t* p, std::uint32_t len, int chars, int places)
{
    textToPackedDigits(text, p, len, chars, places, true);
}

bool IsFormattedText(std::string_view text)
{
    for (char c : CLIP(text))
        if (!(c >= '0' && c <= '9') && c != ' ' && c != '.' && c != '-') return true;
    return false;
}

std::array<char, 16> nextGuidValue()
{
    // The atomic counter makes each value in the process differ from the rest, even when two calls
    // share the same day and clock.
    static std::atomic<std::uint32_t> counter{0};
    std::array<char, 16> g{'Q', 'v', '7', 'C'};
    auto* b = reinterpret_cast<std::uint8_t*>(g.data());
    writeLE(b + 4, 4, std::uint32_t(TODAY()));
    writeLE(b + 8, 4, std::uint32_t(CLOCK()));
    writeLE(b + 12, 4, ++counter);
    return g;
}

std::vector<FieldRow> loadFieldRows(const FileDeclaration& decl)
{
    std::vector<FieldRow> rows;
    const auto& fields = decl.fieldRows();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& f = fields[i];
        // An overlaid field gets no row; an overlaid group also skips the groupFields rows that
        // follow it, which are its members.
        if (f.overlay) {
            if (f.type == FieldType::Group) i += f.groupFields;   // its members overlay too
            continue;
        }
        FieldRow r;
        r.NAME = f.name;
        r.TYPE = typeCodeOf(f.type);
        r.LEN = f.size;
        if (f.type == FieldType::Decimal || f.type == FieldType::PDecimal) {
            // One nibble goes to the sign, so a 4-byte decimal holds 2 * 4 - 1 = 7 digits.
            r.CHARS = std::uint8_t(2 * f.size - 1);
            r.PLACES = f.places;
        }
        r.OFFSET = f.offset;
        // A zero dimension becomes 1, so the four nested loops in CopyRec run once over each
        // unused subscript.
        for (int d = 0; d < 4; ++d) r.DIM[std::size_t(d)] = f.dims[std::size_t(d)] ? f.dims[std::size_t(d)] : 1;
        // Pictures are indexed by the same position as fields, overlaid ones included.
        if (i < decl.pictures().size()) r.PICTURE = decl.pictures()[i];
        rows.push_back(std::move(r));
    }
    for (std::size_t m = 0; m < decl.memos().size(); ++m) {
        FieldRow r;
        r.NAME = decl.memos()[m].label;
        r.TYPE = MemoRow;
        r.LEN = decl.memos()[m].size;
        // A memo's OFFSET is its number: CopyRec uses it to index the memo vectors.
        r.OFFSET = std::uint32_t(m);
        rows.push_back(std::move(r));
    }
    // Stable, so rows with equal labels keep their declaration order, and the first of them wins
    // the matching in the constructor.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const FieldRow& a, const FieldRow& b) { return compareText(a.NAME, b.NAME) < 0; });
    return rows;
}

// guidLabel_ for the prefix "Cus" is "CUS:GUID"; initNewField compares it against the uppercased
// destination label.
RecordConverter::RecordConverter(const FileDeclaration& source, const FileDeclaration& destination,
                                 std::string prefix, bool sourceIsDatFile)
    : dst_(LoadDstQueue(destination)), src_(LoadSrcQueue(source)), guidLabel_(UPPER(CLIP(prefix)) + ":GUID")
{
    // sourceOf_ runs parallel to dst_: for each destination row, the first source row whose label
    // matches, ignoring case. Only for a DAT-file source does a second pass try the first 16
    // characters of the destination label.
    for (const FieldRow& d : dst_) {
        int found = -1;
        for (std::size_t s = 0; s < src_.size() && found < 0; ++s)
            if (sameText(UPPER(src_[s].NAME), UPPER(d.NAME))) found = int(s);
        if (found < 0 && sourceIsDatFile)
            for (std::size_t s = 0; s < src_.size() && found < 0; ++s)
                if (sameText(UPPER(src_[s].NAME), UPPER(d.NAME.substr(0, 16)))) found = int(s);
        sourceOf_.push_back(found);
    }
}

// Gives an element its initial value: a cleared memo, a generated value in the 16-byte GUID
// STRING, blanks for STRING and PSTRING, and zero bytes otherwise, so a CSTRING starts empty.
void RecordConverter::initNewField(const FieldRow& dst, Element to)
{
    if (dst.TYPE == MemoRow) {
        to.memo->clear();
        return;
    }
    if (dst.TYPE == STRING && dst.LEN == 16 && UPPER(dst.NAME) == guidLabel_) {
        const auto g = nextGuidValue();
        std::memcpy(to.bytes, g.data(), 16);
        return;
    }
    std::memset(to.bytes, dst.TYPE == STRING || dst.TYPE == PSTRING ? ' ' : 0, dst.LEN);
}

// Answers 1 when the element lost something (cut characters, digits or bytes, or a value its type
// cannot take) and 0 otherwise; the element is always written.
long RecordConverter::convertField(const FieldRow& src, const std::uint8_t* from, const std::string* fromMemo,
                                   const FieldRow& dst, Element to)
{
    // Text into text under the same picture: the characters themselves.
    if (textKind(src.TYPE) && textKind(dst.TYPE) && src.PICTURE == dst.PICTURE)
        return putText(dst, to.bytes, to.memo, textOf(src, from, fromMemo)) ? 1 : 0;

    // First the source element is read into one of the neutral forms below; the destination type
    // then chooses how it is written.
    SourceValue v;
    switch (src.TYPE) {
    case BYTE: v.kind = SourceValue::Integer; v.integer = from[0]; break;
    // SHORT and LONG are sign-extended through their signed casts; BYTE, USHORT and ULONG stay
    // non-negative.
    case SHORT: v.kind = SourceValue::Integer; v.integer = std::int16_t(readLE(from, 2)); break;
    case USHORT: v.kind = SourceValue::Integer; v.integer = std::uint16_t(readLE(from, 2)); break;
    case LONG: v.kind = SourceValue::Integer; v.integer = std::int32_t(readLE(from, 4)); break;
    case ULONG: v.kind = SourceValue::Unsigned; v.integer = std::uint32_t(readLE(from, 4)); break;
    case SREAL: {
        float f;
        std::memcpy(&f, from, 4);
        v.kind = SourceValue::Real;
        v.real = f;
        break;
    }
    // All 8 bytes are taken as a double just as they stand.
    case REAL: v.kind = SourceValue::Real; std::memcpy(&v.real, from, 8); break;
    case DATE: v.kind = SourceValue::Date; v.integer = unpackDate(std::uint32_t(readLE(from, 4))); break;
    case TIME: v.kind = SourceValue::Time; v.integer = unpackTime(std::uint32_t(readLE(from, 4))); break;
    // Decimals travel as their text, for example "-012.50", so no digit is lost to a double.
    case DECIMAL: v.kind = SourceValue::Text; v.text = DecimalToText(from, src.CHARS, src.PLACES); break;
    case PDECIMAL: v.kind = SourceValue::Text; v.text = PackedToText(from, src.LEN, src.CHARS, src.PLACES); break;
    case STRING: case CSTRING: case PSTRING:
        v.kind = SourceValue::Text;
        v.text = textOf(src, from, fromMemo);
        // Only text is deformatted (a number's bytes are no text to read),
        // and only under a picture that shows a value: a string picture's
        // text is the value itself.
        if (!src.PICTURE.empty() && !stringPicture(src.PICTURE) && IsFormattedText(v.text))
            v.text = DEFORMAT(v.text, src.PICTURE).toString();
        break;
    default: break;   // a memo under another picture, another float layout: nothing to carry
    }

    // A zero number or date, or text of blanks only, counts as no value, so giving such a source
    // its initial value costs nothing in the count.
    const bool hadValue = (v.kind == SourceValue::Text && !CLIP(v.text).empty()) ||
                          (v.kind != SourceValue::Text && v.kind != SourceValue::Nothing &&
                           (v.integer != 0 || v.real != 0));
    auto nothing = [&]() -> long {
        initNewField(dst, to);
        return hadValue ? 1 : 0;
    };
    // The source as a number, when it is one.
    auto number = [&]() -> Decimal {
        if (v.kind == SourceValue::Text) return numberIn(v.text);
        if (v.kind == SourceValue::Real) return Decimal::fromDouble(v.real);
        return Decimal(v.integer);
    };

    if (integerKind(dst.TYPE)) {
        long long value = 0;
        switch (v.kind) {
        case SourceValue::Integer: case SourceValue::Unsigned: value = v.integer; break;
        case SourceValue::Real:
            // Non-finite values and those beyond about 9.2e18 become 0 so the cast stays within
            // long long. A fraction is cut toward zero and is not counted, since the read-back
            // below compares against the cut value.
            value = std::isfinite(v.real) && std::fabs(v.real) < 9.2e18 ? static_cast<long long>(v.real) : 0;
            break;
        case SourceValue::Text: {
            const Decimal n = numberIn(v.text);
            // ULONG takes the magnitude, so text "-5" stores 5.
            value = dst.TYPE == ULONG ? n.abs().toInteger() : n.toInteger();
            break;
        }
        case SourceValue::Date: case SourceValue::Time:
            // Day and time numbers are carried only into the 4-byte LONG and ULONG.
            if (dst.TYPE != LONG && dst.TYPE != ULONG) return nothing();
            value = v.integer;
            break;
        default: return nothing();
        }
        // Low bytes are written, then read back with the destination's sign. 300 into a BYTE reads
        // back 44 and counts; -1 into a SHORT reads back -1 and does not; -1 into a USHORT reads
        // back 65535 and counts.
        const int bytes = dst.TYPE == BYTE ? 1 : dst.TYPE == SHORT || dst.TYPE == USHORT ? 2 : 4;
        writeLE(to.bytes, bytes, std::uint64_t(value));
        long long back = static_cast<long long>(readLE(to.bytes, bytes));
        if (dst.TYPE == SHORT) back = std::int16_t(back);
        if (dst.TYPE == LONG) back = std::int32_t(back);
        return back != value ? 1 : 0;
    }
    if (dst.TYPE == SREAL || dst.TYPE == REAL) {
        double value = 0;
        switch (v.kind) {
        case SourceValue::Integer: case SourceValue::Unsigned: value = double(v.integer); break;
        case SourceValue::Real: value = v.real; break;
        case SourceValue::Text: value = numberIn(v.text).toDouble(); break;
        default: return nothing();
        }
        // Real destinations never report a loss, not even the precision an SREAL drops.
        if (dst.TYPE == SREAL) {
            const float f = float(value);
            std::memcpy(to.bytes, &f, 4);
        } else {
            std::memcpy(to.bytes, &value, 8);
        }
        return 0;
    }
    if (dst.TYPE == DATE || dst.TYPE == TIME) {
        // A date or time comes only from its own kind or from a LONG or ULONG source; a number
        // read from text or a decimal does not qualify.
        const bool same = (dst.TYPE == DATE && v.kind == SourceValue::Date) || (dst.TYPE == TIME && v.kind == SourceValue::Time);
        const bool fromLong = (v.kind == SourceValue::Integer || v.kind == SourceValue::Unsigned) &&
                              (src.TYPE == LONG || src.TYPE == ULONG);
        if (!same && !fromLong) return nothing();
        const std::int32_t value = std::int32_t(v.integer);
        writeLE(to.bytes, 4, dst.TYPE == DATE ? packDate(value) : packTime(value));
        return 0;
    }

    // Text and decimals are reached through the value's text.
    std::string text;
    switch (v.kind) {
    // ULONG values reach their text through Decimal, signed ones through std::to_string.
    case SourceValue::Integer: text = std::to_string(v.integer); break;
    case SourceValue::Unsigned: text = Decimal(v.integer).toString(); break;
    // An infinite or NaN real becomes "0".
    case SourceValue::Real: text = std::isfinite(v.real) ? Decimal::fromDouble(v.real).toString() : "0"; break;
    case SourceValue::Text: text = v.text; break;
    default: return nothing();
    }
    if (dst.TYPE == DECIMAL || dst.TYPE == PDECIMAL) {
        text = text.substr(0, 35);
        if (dst.TYPE == DECIMAL) TextToDecimal(text, to.bytes, dst.LEN, dst.CHARS, dst.PLACES);
        else TextToPacked(text, to.bytes, dst.LEN, dst.CHARS, dst.PLACES);
        const std::string back = dst.TYPE == DECIMAL ? DecimalToText(to.bytes, dst.CHARS, dst.PLACES)
                                                     : PackedToText(to.bytes, dst.LEN, dst.CHARS, dst.PLACES);
        // The stored digits are read back and compared as numbers: "1234.5" into chars 5, places 2
        // stores 234.50 and counts, as does "1.234", which keeps only 1.23.
        return numberIn(back) != number() ? 1 : 0;
    }
    // Destinations of any other type, such as a group, get their initial value.
    if (!textKind(dst.TYPE)) return nothing();
    // Under a picture that shows a value the text is formatted first; string pictures keep it as
    // it is.
    if (!dst.PICTURE.empty() && !stringPicture(dst.PICTURE)) text = FORMAT(text, dst.PICTURE);
    if (completeNumber(text)) {
        text = CLIP(text);
        // A trailing point is dropped, then leading zeros after any sign go one at a time while
        // the text is longer than LEN: with LEN 4, "007.5" becomes "07.5".
        if (!text.empty() && text.back() == '.') text.pop_back();
        for (;;) {
            const std::size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
            if (text.size() <= dst.LEN || at >= text.size() || text[at] != '0') break;
            text.erase(at, 1);
            text = text.substr(0, 33);
        }
    }
    // The general path carries at most 255 characters.
    const bool past255 = CLIP(text).size() > 255;
    if (text.size() > 255) text.resize(255);
    return putText(dst, to.bytes, to.memo, text) || past255 ? 1 : 0;
}

// destinationRecord must already have its full size and destinationMemos one entry per memo
// number; the answer is the sum of convertField's losses.
long RecordConverter::CopyRec(const std::string& sourceRecord, const std::vector<std::string>& sourceMemos,
                              std::string& destinationRecord, std::vector<std::string>& destinationMemos)
{
    long lost = 0;
    auto* out = reinterpret_cast<std::uint8_t*>(destinationRecord.data());
    const auto* in = reinterpret_cast<const std::uint8_t*>(sourceRecord.data());
    for (std::size_t r = 0; r < dst_.size(); ++r) {
        const FieldRow& d = dst_[r];
        // Group rows and empty rows are skipped, so group bytes come only from their members.
        if (d.TYPE == GROUP || d.LEN == 0) continue;
        const FieldRow* s = sourceOf_[r] >= 0 ? &src_[std::size_t(sourceOf_[r])] : nullptr;
        // A group source is never converted: its destination gets an initial value instead.
        if (s && s->TYPE == GROUP) s = nullptr;
        const auto& D = d.DIM;
        for (std::uint32_t d1 = 1; d1 <= D[0]; ++d1)
            for (std::uint32_t d2 = 1; d2 <= D[1]; ++d2)
                for (std::uint32_t d3 = 1; d3 <= D[2]; ++d3)
                    for (std::uint32_t d4 = 1; d4 <= D[3]; ++d4) {
                        // Row-major position within the array: with DIM {2,3,1,1}, element
                        // (2,1,1,1) is at linear 3.
                        const std::uint64_t linear =
                            ((std::uint64_t(d1 - 1) * D[1] + (d2 - 1)) * D[2] + (d3 - 1)) * D[3] + (d4 - 1);
                        Element to{nullptr, nullptr};
                        // at() throws when destinationMemos has no entry for this memo number.
                        if (d.TYPE == MemoRow) to.memo = &destinationMemos.at(d.OFFSET);
                        else {
                            const std::uint64_t at = d.OFFSET + linear * d.LEN;
                            // An element past the end of the record is left untouched.
                            if (at + d.LEN > destinationRecord.size()) continue;
                            to.bytes = out + at;
                        }
                        // Elements are matched by subscripts, not by position, so a resized array
                        // keeps each element in its place; new subscripts get initial values.
                        const bool inSource = s && d1 <= s->DIM[0] && d2 <= s->DIM[1] && d3 <= s->DIM[2] && d4 <= s->DIM[3];
                        if (!inSource) {
                            initNewField(d, to);
                            continue;
                        }
                        // The source position uses the source's own dimensions: with source DIM
                        // {2,2} and destination DIM {2,3}, element (2,1) is at source linear 2 and
                        // destination linear 3.
                        const std::uint64_t sourceLinear =
                            ((std::uint64_t(d1 - 1) * s->DIM[1] + (d2 - 1)) * s->DIM[2] + (d3 - 1)) * s->DIM[3] + (d4 - 1);
                        const std::string* fromMemo = nullptr;
                        const std::uint8_t* from = nullptr;
                        // A memo source points from at these zeros so the byte pointer is never
                        // null; its text comes through fromMemo.
                        static const std::uint8_t zeros[8] = {};
                        if (s->TYPE == MemoRow) {
                            // A memo number beyond sourceMemos reads as empty text.
                            fromMemo = s->OFFSET < sourceMemos.size() ? &sourceMemos[s->OFFSET] : nullptr;
                            from = zeros;
                        } else {
                            const std::uint64_t at = s->OFFSET + sourceLinear * s->LEN;
                            // A source element past the end of the record gives an initial value
                            // and is not counted.
                            if (at + s->LEN > sourceRecord.size()) {
                                initNewField(d, to);
                                continue;
                            }
                            from = in + at;
                        }
                        lost += convertField(*s, from, fromMemo, d, to);
                    }
    }
    return lost;
}

}  // namespace upgrade
