// Text functions over single-byte Windows-1252 strings, and the conversion of
// that code page to and from UTF-8.
//
// Every function here works on bytes: a character is one byte, positions are
// 1-based byte positions, and nothing depends on the process locale. The case
// map and the letter classes are fixed tables built at compile time, so
// UPPER, NOCASE comparison and the letter tests agree everywhere.
#include "platform/values/text.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

namespace {

using Byte = unsigned char;

// Unicode code points of bytes 0x80..0x9F; the other bytes are their own
// code points (0x00..0x7F ASCII, 0xA0..0xFF Latin-1). The five bytes without
// a character map to the C1 controls of the same value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char32_t codePointOf(Byte b)
{
    return (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : char32_t(b);
}

// The byte of a code point, or -1 when the code page has no such character.
int byteOf(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return int(cp);
    for (int i = 0; i < 32; ++i)
        if (kHighControls[i] == cp)
            return 0x80 + i;
    return -1;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Pairs of (capital, small) letters of the code page outside A-Z. The ranges
// 0xC0..0xDE / 0xE0..0xFE pair up byte for byte except for × and ÷.
struct CasePair { Byte upper, lower; };
constexpr CasePair kExtraPairs[] = {
    {0x8A, 0x9A},  // Š š
    {0x8C, 0x9C},  // Œ œ
    {0x8E, 0x9E},  // Ž ž
    {0x9F, 0xFF},  // Ÿ ÿ
};

struct CaseTables {
    std::array<Byte, 256> upper{};
    std::array<Byte, 256> lower{};
    std::array<bool, 256> isUpper{};
    std::array<bool, 256> isLower{};
    std::array<bool, 256> isAlpha{};
};

constexpr CaseTables makeCaseTables()
{
    CaseTables t;
    for (int i = 0; i < 256; ++i) {
        t.upper[i] = Byte(i);
        t.lower[i] = Byte(i);
    }
    auto pair = [&t](int up, int low) {
        t.upper[low] = Byte(up);
        t.lower[up] = Byte(low);
        t.isUpper[up] = t.isAlpha[up] = true;
        t.isLower[low] = t.isAlpha[low] = true;
    };
    for (int c = 'A'; c <= 'Z'; ++c)
        pair(c, c + 0x20);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7)  // × has no small form
            pair(c, c + 0x20);
    for (const CasePair& p : kExtraPairs)
        pair(p.upper, p.lower);
    // Small letters without a capital in the code page: ƒ, µ, ß.
    for (int c : {0x83, 0xB5, 0xDF})
        t.isLower[c] = t.isAlpha[c] = true;
    // Ordinal indicators ª and º are letters of neither case.
    t.isAlpha[0xAA] = t.isAlpha[0xBA] = true;
    return t;
}

constexpr CaseTables kCase = makeCaseTables();

Byte ub(char c) { return Byte(c); }

std::string_view clipped(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return s.substr(0, n);
}

std::string_view withoutLeadingBlanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return s.substr(i);
}

std::size_t lengthOf(int length) { return length < 0 ? 0 : std::size_t(length); }

// Compares as if the shorter text were padded with blanks; map is applied to
// every byte first (identity or the upper-case table).
template <class Map>
int comparePadded(std::string_view a, std::string_view b, Map map)
{
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Byte x = map(i < a.size() ? ub(a[i]) : Byte(' '));
        const Byte y = map(i < b.size() ? ub(b[i]) : Byte(' '));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace

std::string toUtf8(std::string_view cp1252)
{
    std::string out;
    out.reserve(cp1252.size() + cp1252.size() / 2);
    for (char c : cp1252)
        appendUtf8(out, codePointOf(ub(c)));
    return out;
}

std::string fromUtf8(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        const Byte lead = ub(utf8[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, cp = lead & 0x07;
        } else {
            out += '?';  // a stray continuation byte or an invalid lead
            ++i;
            continue;
        }
        bool ok = i + std::size_t(extra) < utf8.size();  // all its bytes are there
        for (int k = 1; ok && k <= extra; ++k) {
            const Byte cont = ub(utf8[i + k]);
            if ((cont & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cont & 0x3F);
        }
        // Overlong forms and surrogates are malformed, not characters.
        if (ok && ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                   (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))))
            ok = false;
        if (!ok) {
            out += '?';
            ++i;
            continue;
        }
        const int b = byteOf(cp);
        out += b < 0 ? '?' : char(b);
        i += std::size_t(extra) + 1;
    }
    return out;
}

char upperChar(char c) { return char(kCase.upper[ub(c)]); }
char lowerChar(char c) { return char(kCase.lower[ub(c)]); }
bool isAlphaChar(char c) { return kCase.isAlpha[ub(c)]; }
bool isUpperChar(char c) { return kCase.isUpper[ub(c)]; }
bool isLowerChar(char c) { return kCase.isLower[ub(c)]; }

std::string CLIP(std::string_view s) { return std::string(clipped(s)); }

std::string LEFT(std::string_view s) { return LEFT(s, int(s.size())); }

std::string LEFT(std::string_view s, int length)
{
    return padTo(withoutLeadingBlanks(s), lengthOf(length));
}

std::string RIGHT(std::string_view s) { return RIGHT(s, int(s.size())); }

std::string RIGHT(std::string_view s, int length)
{
    const std::size_t n = lengthOf(length);
    const std::string_view text = clipped(s);
    if (text.size() >= n)
        return std::string(text.substr(0, n));
    return std::string(n - text.size(), ' ') + std::string(text);
}

std::string CENTER(std::string_view s) { return CENTER(s, int(s.size())); }

std::string CENTER(std::string_view s, int length)
{
    const std::size_t n = lengthOf(length);
    const std::string_view text = clipped(withoutLeadingBlanks(s));
    if (text.size() >= n)
        return std::string(text.substr(0, n));
    const std::size_t before = (n - text.size()) / 2;
    return padTo(std::string(before, ' ') + std::string(text), n);
}

std::string UPPER(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = upperChar(c);
    return out;
}

std::string LOWER(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = lowerChar(c);
    return out;
}

std::string SUB(std::string_view s, int start, int length)
{
    if (length <= 0)
        return {};
    // Work in 64 bits: start + length may exceed int.
    const long long first = std::max<long long>(start, 1);
    const long long last = std::min<long long>(static_cast<long long>(start) + length - 1,
                                               static_cast<long long>(s.size()));
    if (last < first)
        return {};
    return std::string(s.substr(std::size_t(first - 1), std::size_t(last - first + 1)));
}

int LEN(std::string_view s) { return int(s.size()); }

int INSTRING(std::string_view needle, std::string_view s, int step, int start)
{
    if (needle.empty() || step == 0 || needle.size() > s.size())
        return 0;
    const long long lastFit = static_cast<long long>(s.size() - needle.size()) + 1;
    const long long stride = step < 0 ? -static_cast<long long>(step) : step;
    long long p = start;
    // Skip, in whole steps, the positions where the needle cannot start.
    if (step > 0 && p < 1)
        p += (1 - p + stride - 1) / stride * stride;
    if (step < 0 && p > lastFit)
        p -= (p - lastFit + stride - 1) / stride * stride;
    for (; step > 0 ? p <= lastFit : p >= 1; p += step) {
        if (s.compare(std::size_t(p - 1), needle.size(), needle) == 0)
            return int((p - 1) / stride + 1);
    }
    return 0;
}

std::string ALL(std::string_view s, int length)
{
    const std::size_t n = lengthOf(length);
    if (s.empty())
        return std::string(n, ' ');
    std::string out;
    out.reserve(n);
    while (out.size() < n)
        out.append(s.substr(0, n - out.size()));
    return out;
}

std::string CHR(int code) { return std::string(1, char(code & 0xFF)); }

int VAL(char c) { return ub(c); }

std::string padTo(std::string_view s, std::size_t width)
{
    std::string out(s.substr(0, std::min(s.size(), width)));
    out.resize(width, ' ');
    return out;
}

int compareText(std::string_view a, std::string_view b)
{
    return comparePadded(a, b, [](Byte c) { return c; });
}

int compareTextNoCase(std::string_view a, std::string_view b)
{
    return comparePadded(a, b, [](Byte c) { return kCase.upper[c]; });
}

bool sameText(std::string_view a, std::string_view b) { return compareText(a, b) == 0; }

Decimal textToNumber(std::string_view s) { return Decimal::fromText(s); }

std::string numberToText(const Decimal& d) { return d.toString(); }

std::string numberToText(long long v) { return std::to_string(v); }

}  // namespace platform
