// Pictures: parsing a picture once, FORMAT and DEFORMAT through it.
//
// A Picture is parsed from its text into a handful of fields (kind, width,
// places, sign, fill, style); FORMAT and DEFORMAT then only read them. The
// per-thread cache maps picture texts to parsed pictures so callers may pass
// picture texts everywhere, as the stored programs do.
//
// Guarantees:
//   1. FORMAT of a valid number, date, time or string picture gives exactly
//      width() characters (D4, whose month names vary, gives its natural
//      length); a number that does not fit gives width() "#" characters.
//   2. No picture text and no input text can crash or throw: a malformed
//      picture sets error 801 and gives the plain text of the value.
//   3. deformatChecked accepts exactly the texts that a user could have
//      meant for the picture, and whose value the picture can show.
#include "platform/values/picture.h"

#include "platform/values/errors.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

// Bounds that keep a hostile picture from asking for huge fields.
constexpr int MaxNumberWidth = 255;
// More places than this makes parseNumber refuse the picture, even though readInt would accept up
// to 99.
constexpr int MaxPlaces = 31;
constexpr int MaxStringWidth = 65535;
// Once this many distinct picture texts are cached, each further new text is parsed into the
// single overflow slot instead.
constexpr int MaxCachedPictures = 1024;

// Shown by the D4 style, and matched against typed words by monthFromName.
constexpr std::array<const char*, 12> MonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// Date pictures: style, characters shown (D4 the longest, "September 30, 2024").
struct DateStyle { int style; int width; };
constexpr DateStyle DateStyles[] = {{4, 18}, {5, 8}, {6, 10}, {14, 7}};
// T1 shows hours and minutes (5 characters) and T4 adds seconds (8). parseDateOrTime takes width_
// from these rows and refuses any style that is not listed.
constexpr DateStyle TimeStyles[] = {{1, 5}, {4, 8}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII-only, so picture letters and month names compare the same whatever the C locale is.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Strips only blanks and tabs from both ends; other characters are left for the caller's parse to
// judge.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Reads up to maxDigits digits at s[i]; false when there are none or more.
bool readInt(std::string_view s, std::size_t& i, int maxDigits, int& out)
{
    std::size_t start = i;
    long v = 0;
    while (i < s.size() && isDigit(s[i])) {
        // The limit is checked before each digit is taken, so a longer run fails instead of being
        // cut short: with maxDigits 3, "1234" returns false.
        if (static_cast<int>(i - start) == maxDigits)
            return false;
        v = v * 10 + (s[i++] - '0');
    }
    out = static_cast<int>(v);
    // True only if at least one digit was read. i is left just past the digits either way.
    return i > start;
}

// "abc" at width 5 becomes "abc  ", and "abcdef" at width 4 becomes "abcd".
std::string padOrCut(std::string_view s, int width)
{
    std::string out(s.substr(0, static_cast<std::size_t>(width)));
    out.resize(static_cast<std::size_t>(width), ' ');
    return out;
}

// Decimal digits of an unsigned 128-bit value ("0" for zero).
std::string digitsOf(unsigned __int128 v)
{
    char buf[48];
    char* end = buf + sizeof buf;
    char* p = end;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
        v /= 10;
    } while (v != 0);
    return std::string(p, end);
}

// Holds 10^0 through 10^18, all of which fit in a long long. The fast path of scaledDigits indexes
// it by places, which it first checks is at most 18.
constexpr std::array<long long, 19> PowersOfTen = [] {
    std::array<long long, 19> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i)
        t[i] = t[i - 1] * 10;
    return t;
}();

// |value| rounded half away from zero to places, times 10^places, as digits;
// negative tells the sign of the rounded value (never true for zero).
std::string scaledDigits(const Decimal& value, int places, bool& negative)
{
    const mpq_class& q = value.rational();
    // Fast path: money-sized values in machine integers.
    if (places <= 18 && mpz_fits_slong_p(q.get_num_mpz_t()) && mpz_fits_slong_p(q.get_den_mpz_t())) {
        // With the numerator within a long and places at most 18, the product is below 2^63 ×
        // 10^18, which fits in __int128.
        __int128 n = static_cast<__int128>(mpz_get_si(q.get_num_mpz_t())) * PowersOfTen[static_cast<std::size_t>(places)];
        __int128 d = mpz_get_si(q.get_den_mpz_t());
        __int128 quotient = n / d, remainder = n % d;
        __int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
        // Rounds half away from zero. For 2.345 = 469/200 at 2 places: n = 46900, d = 200, the
        // quotient is 234 and the remainder 100. Twice the remainder is 200, which is at least d,
        // so the result is 235.
        if (twice >= d)
            quotient += n < 0 ? -1 : 1;
        negative = quotient < 0;
        return digitsOf(static_cast<unsigned __int128>(negative ? -quotient : quotient));
    }
    // Slow path for big numbers or more than 18 places: round with Decimal, then multiply the
    // numerator by 10^places and divide by the denominator with GMP integer division.
    Decimal r = value.roundTo(places);
    mpz_class scaled;
    mpz_ui_pow_ui(scaled.get_mpz_t(), 10, static_cast<unsigned long>(places));
    scaled *= r.rational().get_num();
    scaled /= r.rational().get_den();
    negative = sgn(scaled) < 0;
    return negative ? mpz_class(-scaled).get_str() : scaled.get_str();
}

// Whole-part digits of |value| (patterns show whole numbers).
std::string wholeDigits(const Decimal& value)
{
    mpz_class whole;
    // Truncates toward zero and then drops the sign, so -12.7 gives "12".
    mpz_tdiv_q(whole.get_mpz_t(), value.rational().get_num_mpz_t(), value.rational().get_den_mpz_t());
    mpz_abs(whole.get_mpz_t(), whole.get_mpz_t());
    return whole.get_str();
}

// is_transparent, together with std::equal_to<>, lets pictures.find take a string_view without
// building a std::string for each lookup.
struct CacheHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct PictureCache {
    std::unordered_map<std::string, std::unique_ptr<Picture>, CacheHash, std::equal_to<>> pictures;
    // The picture that the previous lookup returned. It is compared first, so using one picture
    // many times in a row skips hashing.
    const Picture* last = nullptr;
    // Replaced on each uncached lookup made while the map is full. A reference from such a lookup
    // therefore lasts only until the next one.
    std::unique_ptr<Picture> overflow;  // the uncached picture once the cache is full
};

// Each operating-system thread parses and keeps its own pictures, and no lock is taken.
thread_local PictureCache cache;

// A year typed with one or two digits: the year ending in those digits that
// lies within 80 years before and 20 years after this year.
int yearFromShort(int yy)
{
    // The year is put in this century first. More than 20 years ahead, it moves back a century; 80
    // or more years behind, it moves forward one. If this year ended in 50 and yy were 75, the
    // candidate lies 25 years ahead, so the previous century's 75 is taken.
    int thisYear = YEAR(TODAY());
    int year = thisYear - thisYear % 100 + yy;
    if (year > thisYear + 20)
        year -= 100;
    else if (year <= thisYear - 80)
        year += 100;
    return year;
}

// The pieces of a typed date or time: runs of digits and runs of letters;
// anything else separates them.
struct Piece { bool word; std::string_view text; };

// "12/3-99" splits into "12", "3" and "99". A character that is not a digit, a letter or a listed
// separator empties the result, so no piece count expected by a caller can match.
std::vector<Piece> piecesOf(std::string_view s, std::string_view separators)
{
    std::vector<Piece> out;
    std::size_t i = 0;
    while (i < s.size()) {
        char c = s[i];
        std::size_t start = i;
        if (isDigit(c)) {
            while (i < s.size() && isDigit(s[i]))
                ++i;
            out.push_back({false, s.substr(start, i - start)});
        } else if (isalpha(static_cast<unsigned char>(c))) {
            while (i < s.size() && isalpha(static_cast<unsigned char>(s[i])))
                ++i;
            out.push_back({true, s.substr(start, i - start)});
        } else if (separators.find(c) != std::string_view::npos) {
            ++i;
        } else {
            return {};  // a character no date or time holds
        }
    }
    return out;
}

// The number of a piece of at most maxDigits digits, or -1.
int pieceNumber(const Piece& p, std::size_t maxDigits)
{
    // Gives -1 for a word or for a run that is too long: "007" with maxDigits 2 is -1.
    if (p.word || p.text.empty() || p.text.size() > maxDigits)
        return -1;
    int v = 0;
    for (char c : p.text)
        v = v * 10 + (c - '0');
    return v;
}

// One or two digits are completed by yearFromShort and four digits are taken as they stand. A
// word, three digits or five or more digits give -1.
int yearOf(const Piece& p)
{
    if (p.word)
        return -1;
    // The piece is digits and no longer than 2 here, so pieceNumber cannot give -1.
    if (p.text.size() <= 2)
        return yearFromShort(pieceNumber(p, 2));
    return p.text.size() == 4 ? pieceNumber(p, 4) : -1;
}

// 1..12 for a month name or its first three or more letters, else 0.
int monthFromName(std::string_view word)
{
    // The first month whose name starts with the word wins, ignoring case. "Jun" gives June and
    // "sep" gives September, while "Ju" is too short. A word longer than a name, such as
    // "Septembers", matches nothing.
    if (word.size() < 3)
        return 0;
    for (std::size_t m = 0; m < MonthNames.size(); ++m) {
        std::string_view name = MonthNames[m];
        if (word.size() > name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i)
            same = upperAscii(word[i]) == upperAscii(name[i]);
        if (same)
            return static_cast<int>(m) + 1;
    }
    return 0;
}

// Sets the BadPicture error (801) with the picture text in the message. Callers then give a plain
// value rather than throwing.
void badPicture(const Picture& p)
{
    setError(err::BadPicture, "Bad picture: " + p.text());
}

}  // namespace

// ---------------------------------------------------------------- parsing

Picture::Picture(std::string_view text) : text_(text)
{
    // The leading '@' is optional. An empty text, or "@" alone, returns before the validity check,
    // so the members keep their initial values.
    std::string_view p = text;
    if (!p.empty() && p.front() == '@')
        p.remove_prefix(1);
    if (p.empty())
        return;
    // The kind letter is matched in either case. The letter itself goes on to parsePattern, which
    // needs the same letter at the end.
    char letter = p.front();
    p.remove_prefix(1);
    bool ok = false;
    switch (upperAscii(letter)) {
    case 'N': ok = parseNumber(p); break;
    case 'D': ok = parseDateOrTime(p, PictureKind::Date); break;
    case 'T': ok = parseDateOrTime(p, PictureKind::Time); break;
    case 'S': ok = parseString(p); break;
    case 'P': ok = parsePattern(p, letter); break;
    default: break;
    }
    // Any parse failure marks the picture Invalid with width 0. format, deformat and refusal test
    // kind_ first, so fields set partway through the parse go unused.
    if (!ok) {
        kind_ = PictureKind::Invalid;
        width_ = 0;
    }
}

bool Picture::parseNumber(std::string_view p)
{
    // Grammar: [- or (] [0 or _] width [.places] [- or )] [B], and the whole text must be used.
    // For example, "-10.2" is a leading sign, width 10 and 2 places, and "(12.2)B" shows negatives
    // in parentheses and zero as blanks.
    std::size_t i = 0;
    if (i < p.size() && (p[i] == '-' || p[i] == '(')) {
        sign_ = p[i] == '-' ? Sign::Leading : Sign::Parentheses;
        ++i;
    }
    bool underscore = false;
    if (i < p.size() && (p[i] == '0' || p[i] == '_')) {
        leadingZeros_ = p[i] == '0';
        underscore = p[i] == '_';
        ++i;
    }
    // The width is 1 to 3 digits and must lie between 1 and MaxNumberWidth.
    if (!readInt(p, i, 3, width_) || width_ < 1 || width_ > MaxNumberWidth)
        return false;
    if (i < p.size() && p[i] == '.') {
        ++i;
        if (!readInt(p, i, 2, places_) || places_ > MaxPlaces)
            return false;
    }
    // A trailing '-' is refused after a leading sign. A ')' needs an opening '(', and an opening
    // '(' needs its ')'.
    if (i < p.size() && p[i] == '-') {
        if (sign_ != Sign::None)
            return false;
        sign_ = Sign::Trailing;
        ++i;
    } else if (i < p.size() && p[i] == ')') {
        if (sign_ != Sign::Parentheses)
            return false;
        ++i;
    } else if (sign_ == Sign::Parentheses) {
        return false;
    }
    if (i < p.size() && upperAscii(p[i]) == 'B') {
        blankWhenZero_ = true;
        ++i;
    }
    // Thousands separators apply only when neither '0' (leading zeros) nor '_' was given.
    thousands_ = !leadingZeros_ && !underscore;
    kind_ = PictureKind::Number;
    // Leftover characters fail the parse even though kind_ was already set; the constructor then
    // resets it to Invalid.
    return i == p.size();
}

bool Picture::parseDateOrTime(std::string_view p, PictureKind kind)
{
    std::size_t i = 0;
    // Only taken as a flag when more digits follow, so a lone "0" is read as style 0 and refused
    // by the table lookup.
    if (p.size() > 1 && p[0] == '0') {
        leadingZeros_ = true;
        ++i;
    }
    if (!readInt(p, i, 2, style_))
        return false;
    if (i < p.size() && upperAscii(p[i]) == 'B') {
        blankWhenZero_ = true;
        ++i;
    }
    if (i != p.size())
        return false;
    // The style must appear in the table for this kind, and width_ comes from that row: "@d6"
    // gives width 10.
    for (const DateStyle& s : kind == PictureKind::Date ? std::span<const DateStyle>(DateStyles)
                                                        : std::span<const DateStyle>(TimeStyles))
        if (s.style == style_) {
            width_ = s.width;
            kind_ = kind;
            return true;
        }
    return false;
}

bool Picture::parseString(std::string_view p)
{
    std::size_t i = 0;
    // The width is 1 to 5 digits, at most MaxStringWidth, and nothing may follow it.
    if (!readInt(p, i, 5, width_) || width_ < 1 || width_ > MaxStringWidth || i != p.size())
        return false;
    kind_ = PictureKind::String;
    return true;
}

bool Picture::parsePattern(std::string_view p, char letter)
{
    // The text must close with the letter that opened it, in either case. "P###-##P" gives the
    // pattern "###-##" of width 6, while "P" alone or "PP" is refused.
    if (p.empty() || upperAscii(p.back()) != upperAscii(letter) || p.size() - 1 > MaxNumberWidth)
        return false;
    pattern_ = std::string(p.substr(0, p.size() - 1));
    if (pattern_.empty())
        return false;
    width_ = static_cast<int>(pattern_.size());
    kind_ = PictureKind::Pattern;
    return true;
}

const Picture& Picture::cached(std::string_view text)
{
    PictureCache& c = cache;
    // Pointer fast path before the hash lookup.
    if (c.last && c.last->text_ == text)
        return *c.last;
    if (auto it = c.pictures.find(text); it != c.pictures.end()) {
        c.last = it->second.get();
        return *c.last;
    }
    if (static_cast<int>(c.pictures.size()) >= MaxCachedPictures) {
        c.overflow = std::make_unique<Picture>(text);
        c.last = nullptr;
        return *c.overflow;
    }
    // The map owns each Picture through a unique_ptr and never erases one, so its address survives
    // rehashing. c.last and every reference returned from the map therefore stay valid.
    auto parsed = std::make_unique<Picture>(text);
    c.last = parsed.get();
    c.pictures.emplace(std::string(text), std::move(parsed));
    return *c.last;
}

// ---------------------------------------------------------------- FORMAT

std::string Picture::formatNumber(bool negative, const std::string& scaled) const
{
    // scaled is "0" only when the rounded value is zero. Clearing negative then stops a minus sign
    // appearing on a zero.
    bool zero = scaled == "0";
    if (zero && blankWhenZero_)
        return std::string(static_cast<std::size_t>(width_), ' ');
    negative = negative && !zero;
    std::string digits = scaled;
    // Pads so that at least one whole digit precedes the point: "5" with 2 places becomes "005",
    // which shows as "0.05".
    if (digits.size() < static_cast<std::size_t>(places_) + 1)
        digits.insert(0, static_cast<std::size_t>(places_) + 1 - digits.size(), '0');
    std::size_t wholeLength = digits.size() - static_cast<std::size_t>(places_);

    enum class Grouping { Plain, Thousands };
    auto makeBody = [&](Grouping grouping) {
        std::string b;
        b.reserve(static_cast<std::size_t>(width_) + 4);
        for (std::size_t i = 0; i < wholeLength; ++i) {
            // A comma goes before each group of three counted from the right: the whole digits
            // "1234567" become "1,234,567".
            if (grouping == Grouping::Thousands && i > 0 && (wholeLength - i) % 3 == 0)
                b += ',';
            b += digits[i];
        }
        if (places_ > 0) {
            b += '.';
            b.append(digits, wholeLength, std::string::npos);
        }
        return b;
    };
    std::string body = makeBody(thousands_ ? Grouping::Thousands : Grouping::Plain);

    const char* lead = "";
    const char* trail = "";
    switch (sign_) {
    case Sign::None:
    case Sign::Leading: lead = negative ? "-" : ""; break;
    // Positive values keep a blank where the trailing sign or ')' would stand, so the digits line
    // up with those of negative values.
    case Sign::Trailing: trail = negative ? "-" : " "; break;
    case Sign::Parentheses:
        lead = negative ? "(" : "";
        trail = negative ? ")" : " ";
        break;
    }
    // For -1234.5 in "n10.2": the body is "1,234.50" with the lead "-", 9 characters in all. One
    // blank fills the width, giving " -1,234.50".
    std::size_t length = std::strlen(lead) + body.size() + std::strlen(trail);
    std::size_t width = static_cast<std::size_t>(width_);
    if (length > width && thousands_) {
        // Separators give way before digits do: a year in "n4" shows as 2100,
        // not as a field of overflow marks.
        body = makeBody(Grouping::Plain);
        length = std::strlen(lead) + body.size() + std::strlen(trail);
    }
    if (length > width)
        return std::string(width, '#');
    std::string out;
    out.reserve(width);
    // Zeros go between the sign and the digits. The same value in "n010.2" has no separators
    // (thousands_ is off) and becomes "-001234.50".
    if (leadingZeros_) {
        out += lead;
        out.append(width - length, '0');
    } else {
        out.append(width - length, ' ');
        out += lead;
    }
    out += body;
    out += trail;
    return out;
}

std::string Picture::formatDate(long long day) const
{
    std::string blank(static_cast<std::size_t>(width_), ' ');
    // Days at or below 0, or beyond the int range of DayNumber, show as blanks of the picture's
    // width.
    if (day <= 0 || day > INT32_MAX)
        return blank;
    auto d = static_cast<DayNumber>(day);
    int dd = DAY(d), mm = MONTH(d), yyyy = YEAR(d);
    if (dd == 0)
        return blank;
    char buf[40];
    // Tens of the day: a blank in place of a leading zero unless "0" asks for it.
    char tens = dd >= 10 ? static_cast<char>('0' + dd / 10) : leadingZeros_ ? '0' : ' ';
    switch (style_) {
    case 4:
        // D4 is not padded to width_, so its length follows the month name and the day.
        std::snprintf(buf, sizeof buf, leadingZeros_ ? "%s %02d, %04d" : "%s %d, %04d",
                      MonthNames[static_cast<std::size_t>(mm - 1)], dd, yyyy);
        break;
    case 5:
        std::snprintf(buf, sizeof buf, "%c%d/%02d/%02d", tens, dd % 10, mm, yyyy % 100);
        break;
    case 6:
        std::snprintf(buf, sizeof buf, "%c%d/%02d/%04d", tens, dd % 10, mm, yyyy);
        break;
    // parseDateOrTime allows only styles 4, 5, 6 and 14, so this case is style 14.
    default:  // 14
        std::snprintf(buf, sizeof buf, "%02d/%04d", mm, yyyy);
        break;
    }
    return buf;
}

std::string Picture::formatTime(long long time) const
{
    // Values outside 1 to 8,640,000 show as blanks of the picture's width.
    if (time < 1 || time > 8'640'000)
        return std::string(static_cast<std::size_t>(width_), ' ');
    auto t = static_cast<TimeValue>(time);
    char buf[24];
    // Without "0", the hour is padded with a blank: " 9:05".
    const char* hourFormat = leadingZeros_ ? "%02d" : "%2d";
    int n = std::snprintf(buf, sizeof buf, hourFormat, timeHours(t));
    n += std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ":%02d", timeMinutes(t));
    // T1 stops after the minutes; T4 adds the seconds.
    if (style_ == 4)
        std::snprintf(buf + n, sizeof buf - static_cast<std::size_t>(n), ":%02d", timeSeconds(t));
    return buf;
}

std::string Picture::formatPattern(const std::string& digits) const
{
    // Only '#' and '<' take digits; every other pattern character is shown as it is.
    std::size_t positions = 0;
    for (char c : pattern_)
        positions += c == '#' || c == '<';
    std::string_view significant = digits;
    // Leading zeros are dropped, and a lone "0" becomes empty, so zero fills every position with
    // its filler.
    while (significant.size() > 1 && significant.front() == '0')
        significant.remove_prefix(1);
    if (significant == "0")
        significant = {};
    // Shows overflow marks when there are more significant digits than positions.
    if (significant.size() > positions)
        return std::string(static_cast<std::size_t>(width_), '#');
    std::string out = pattern_;
    std::size_t next = significant.size();  // digits still to place, from the right
    // Fills from the right. In "###-##", the digits "123" give "001-23": '#' pads with '0' and '<'
    // with a blank.
    for (std::size_t i = out.size(); i-- > 0;) {
        char c = out[i];
        if (c != '#' && c != '<')
            continue;
        if (next > 0)
            out[i] = significant[--next];
        else
            out[i] = c == '#' ? '0' : ' ';
    }
    return out;
}

std::string Picture::format(const Decimal& value) const
{
    switch (kind_) {
    case PictureKind::Number: {
        bool negative = false;
        // Number kind: the value is scaled to an integer string by places_, then laid out by
        // formatNumber.
        std::string digits = scaledDigits(value, places_, negative);
        return formatNumber(negative, digits);
    }
    // Dates and times use the value's integer part.
    case PictureKind::Date: return formatDate(value.toInteger());
    case PictureKind::Time: return formatTime(value.toInteger());
    case PictureKind::String: return padOrCut(value.toString(), width_);
    // Patterns show only the whole part, without its sign.
    case PictureKind::Pattern: return formatPattern(wholeDigits(value));
    case PictureKind::Invalid: break;
    }
    // Invalid picture: sets the error and gives the value's plain text, so no output is lost.
    badPicture(*this);
    return value.toString();
}

std::string Picture::format(long long value) const
{
    switch (kind_) {
    case PictureKind::Number: {
        // The magnitude is taken in unsigned arithmetic so that the most negative long long does
        // not overflow.
        unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                                 : static_cast<unsigned long long>(value);
        std::string digits = digitsOf(magnitude);
        // Appending places_ zeros scales the whole number: 12 with 2 places gives "1200". Zero
        // stays "0" so that formatNumber still recognises it.
        if (magnitude != 0)
            digits.append(static_cast<std::size_t>(places_), '0');
        return formatNumber(value < 0, digits);
    }
    case PictureKind::Date: return formatDate(value);
    case PictureKind::Time: return formatTime(value);
    // String and Pattern kinds go through Decimal; an Invalid picture reaches the error branch of
    // format(Decimal).
    default: return format(Decimal(value));
    }
}

std::string Picture::format(std::string_view text) const
{
    switch (kind_) {
    case PictureKind::String: return padOrCut(text, width_);
    case PictureKind::Pattern: {
        // For patterns, only the text's digits count: "12-34" formats like 1234, and a text with
        // no digits formats like 0.
        std::string digits;
        for (char c : text)
            if (isDigit(c))
                digits += c;
        return formatPattern(digits.empty() ? std::string("0") : digits);
    }
    case PictureKind::Invalid: badPicture(*this); return std::string(text);
    // Number, date and time pictures read the text with Decimal::fromText before formatting.
    default: return format(Decimal::fromText(text));
    }
}

// ---------------------------------------------------------------- DEFORMAT

namespace {

// Typed text as a message quotes it: trimmed, without the line breaks ("|")
// of a message box.
std::string quoted(std::string_view text)
{
    // Trims the text and replaces '|' with '/', so the typed text cannot split the message box's
    // lines.
    std::string out(trimmed(text));
    for (char& c : out)
        if (c == '|')
            c = '/';
    return '"' + out + '"';
}

}  // namespace

std::optional<Decimal> readTypedNumber(std::string_view text)
{
    // Blank text is read as 0.
    std::string_view s = trimmed(text);
    if (s.empty())
        return Decimal();
    bool negative = false;
    // Accepted sign forms are "(12)", "-12", "+12" and "12-", with blanks allowed inside them; all
    // but "+12" are negative.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = trimmed(s.substr(1, s.size() - 2));
    } else if (s.front() == '-' || s.front() == '+') {
        negative = s.front() == '-';
        s = trimmed(s.substr(1));
    } else if (s.back() == '-') {
        negative = true;
        s = trimmed(s.substr(0, s.size() - 1));
    }
    std::string plain;
    bool point = false, anyDigit = false;
    for (char c : s) {
        if (isDigit(c)) {
            plain += c;
            anyDigit = true;
        } else if (c == ',' && !point) {
            continue;
        } else if (c == '.' && !point) {
            point = true;
            plain += c;
        } else {
            return std::nullopt;
        }
    }
    // Without a single digit, as in "." or "-", the text is not a number.
    if (!anyDigit)
        return std::nullopt;
    std::optional<Decimal> value = Decimal::parse(plain);
    if (value && negative)
        *value = -*value;
    return value;
}

std::string notANumber(std::string_view text) { return quoted(text) + " is not a number."; }

std::optional<Decimal> Picture::deformatNumber(std::string_view text) const
{
    // A value that the picture would show as '#' marks is refused too. For example, "123.45" in
    // "n5.2" needs 6 characters.
    std::optional<Decimal> value = readTypedNumber(text);
    // A value the field cannot show is not accepted either.
    if (value && format(*value).find('#') != std::string::npos)
        return std::nullopt;
    return value;
}

std::optional<Decimal> Picture::deformatDate(std::string_view text) const
{
    std::string_view s = trimmed(text);
    // Blank text gives 0, which formatDate shows as blanks.
    if (s.empty())
        return Decimal();
    std::vector<Piece> pieces = piecesOf(s, "/-., ");
    int d = -1, m = -1, y = -1;
    switch (style_) {
    case 4:
        // D4 expects a month word, then the day and the year: "Sep 5 31" or "september 5, 2031".
        if (pieces.size() == 3 && pieces[0].word) {
            m = monthFromName(pieces[0].text);
            d = pieceNumber(pieces[1], 2);
            y = yearOf(pieces[2]);
        }
        break;
    case 14:
        if (pieces.size() == 2) {
            // mm/yyyy names no day, so the first of the month is used.
            d = 1;
            m = pieceNumber(pieces[0], 2);
            y = yearOf(pieces[1]);
        }
        break;
    default:  // 5 and 6: day, month, year
        if (pieces.size() == 3) {
            d = pieceNumber(pieces[0], 2);
            m = pieceNumber(pieces[1], 2);
            y = yearOf(pieces[2]);
        }
        break;
    }
    // A wrong piece count, or a bad piece, leaves -1 in d, m or y for isValidDate to judge.
    if (!isValidDate(m, d, y))
        return std::nullopt;
    return Decimal(DATE(m, d, y));
}

std::optional<Decimal> Picture::deformatTime(std::string_view text) const
{
    std::string_view s = trimmed(text);
    if (s.empty())
        return Decimal();
    std::vector<Piece> pieces = piecesOf(s, ":. ");
    // One to three number pieces are taken as hours, minutes and seconds.
    if (pieces.empty() || pieces.size() > 3)
        return std::nullopt;
    // Missing parts are 0: "9" is 9:00:00 and "9.30" is 9:30:00.
    int parts[3] = {0, 0, 0};
    for (std::size_t i = 0; i < pieces.size(); ++i)
        if ((parts[i] = pieceNumber(pieces[i], 2)) < 0)
            return std::nullopt;
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    return Decimal(makeTime(parts[0], parts[1], parts[2]));
}

std::optional<Decimal> Picture::deformatPattern(std::string_view text) const
{
    std::string digits;
    std::size_t positions = 0;
    for (char c : pattern_)
        positions += c == '#' || c == '<';
    // Digits are collected. A blank, or any character that occurs in the pattern, is skipped; any
    // other character refuses the text.
    for (char c : text) {
        if (isDigit(c))
            digits += c;
        else if (!isBlank(c) && pattern_.find(c) == std::string::npos)
            return std::nullopt;
    }
    // More digits than '#' and '<' positions cannot be shown, so the text is refused.
    if (digits.size() > positions)
        return std::nullopt;
    return digits.empty() ? Decimal() : Decimal::fromText(digits);
}

std::optional<Decimal> Picture::deformat(std::string_view text) const
{
    switch (kind_) {
    case PictureKind::Number: return deformatNumber(text);
    case PictureKind::Date: return deformatDate(text);
    case PictureKind::Time: return deformatTime(text);
    // Text-kind pictures read the text with Decimal::fromText.
    case PictureKind::String: return Decimal::fromText(text);
    case PictureKind::Pattern: return deformatPattern(text);
    case PictureKind::Invalid: break;
    }
    badPicture(*this);
    return std::nullopt;
}

std::string Picture::refusal(std::string_view text) const
{
    // Gives an empty message when the text is accepted. kind_ is tested first, so an Invalid
    // picture returns before deformat would set error 801.
    if (kind_ == PictureKind::Invalid || deformat(text))
        return {};
    const std::string shown = quoted(text);
    switch (kind_) {
    case PictureKind::Number: {
        if (!readTypedNumber(text))
            return notANumber(text);
        // The largest value of the form 99...9.99 that the picture shows.
        std::string largest;
        // Finds the widest 9...9.99 that does not overflow. For "n6.2": "9.99", "99.99" and
        // "999.99" fit, but 9999.99 needs 7 characters even without its comma, so "999.99" is
        // reported.
        for (int whole = 1; whole <= MaxNumberWidth; ++whole) {
            std::string nines(static_cast<std::size_t>(whole), '9');
            if (places_ > 0)
                nines += '.' + std::string(static_cast<std::size_t>(places_), '9');
            const std::string f = format(Decimal::fromText(nines));
            if (f.find('#') != std::string::npos)
                break;
            largest = std::string(trimmed(f));
        }
        // '|' is the message box's line break.
        return shown + " has too many digits:|the largest number here is " + (largest.empty() ? "0" : largest) + ".";
    }
    case PictureKind::Date: {
        // Digits in the right places that name no day (31/02) are a date
        // that does not exist; anything else is not typed as a date.
        std::vector<Piece> pieces = piecesOf(trimmed(text), "/-., ");
        // True only when there are pieces and all of them are digits.
        bool numbers = !pieces.empty();
        for (const Piece& p : pieces)
            numbers = numbers && !p.word;
        const std::size_t expected = style_ == 14 ? 2 : 3;
        // D4 never gets the "does not exist" message, because a D4 date starts with a word.
        if (style_ != 4 && numbers && pieces.size() == expected)
            return shown + " is not a date that exists.";
        return shown + " is not a date:|type it as " + typedForm(*this) + ".";
    }
    case PictureKind::Time: return shown + " is not a time:|type it as " + typedForm(*this) + ".";
    case PictureKind::Pattern: return shown + " does not fit the form " + typedForm(*this) + ".";
    default: return shown + " cannot be entered here.";
    }
}

// Returns the hint quoted in refusal messages; it is empty for kinds that have none.
std::string typedForm(const Picture& picture)
{
    switch (picture.kind()) {
    case PictureKind::Date:
        switch (picture.style()) {
        case 4: return "September 5, 2024";
        case 5: return "dd/mm/yy";
        case 14: return "mm/yyyy";
        default: return "dd/mm/yyyy";
        }
    case PictureKind::Time: return picture.style() == 4 ? "hh:mm:ss" : "hh:mm";
    case PictureKind::Pattern: {
        // The characters between the P's.
        std::string_view t = picture.text();
        // Drops the optional '@', the opening letter and the closing letter: "@P###-##P" gives
        // "###-##".
        if (!t.empty() && t.front() == '@')
            t.remove_prefix(1);
        if (t.size() >= 2)
            t = t.substr(1, t.size() - 2);
        return std::string(t);
    }
    default: return {};
    }
}

// ---------------------------------------------------------------- verbs

std::string FORMAT(const Decimal& value, std::string_view picture)
{
    // Each FORMAT and DEFORMAT verb parses its picture text through this thread's cache.
    return Picture::cached(picture).format(value);
}

std::string FORMAT(long long value, std::string_view picture)
{
    return Picture::cached(picture).format(value);
}

std::string FORMAT(std::string_view text, std::string_view picture)
{
    return Picture::cached(picture).format(text);
}

Decimal DEFORMAT(std::string_view text, std::string_view picture)
{
    // A refused text gives 0, which cannot be told apart from a typed 0. Use deformatChecked where
    // the difference matters.
    return Picture::cached(picture).deformat(text).value_or(Decimal());
}

std::optional<Decimal> deformatChecked(std::string_view text, std::string_view picture)
{
    return Picture::cached(picture).deformat(text);
}

}  // namespace platform
