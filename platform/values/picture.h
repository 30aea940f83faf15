// Pictures: how a value is shown as text and read back from it.
//
// A picture is a short text such as "@n-15.2", "d6B", "T1", "@s35" or
// "P###-####P"; the leading "@" is optional and the letters may be in either
// case. FORMAT turns a value into text through a picture, DEFORMAT reads text
// typed or stored in that picture back into a value.
//
// Grammar (brackets: optional):
//
//   number   N [sign] [fill] width [.places] [trail] [B]
//            sign   "-"  a minus before negative values
//                   "("  negatives in parentheses (needs trail ")")
//            fill   "0"  leading zeros fill the width (no separators)
//                   "_"  no thousands separator
//            trail  "-"  a minus after negative values
//            Without "0" or "_" the whole part is grouped in thousands by ",".
//            The width counts every position: sign, separators, point.
//            The value is rounded half away from zero to places and shown
//            right-aligned in exactly width characters. A value that does not
//            fit shows width "#" characters. A negative value under a picture
//            without a sign still shows a leading "-".
//   date     D [0] n [B]   n = 4 "September 5, 2024", 5 dd/mm/yy,
//                          6 dd/mm/yyyy, 14 mm/yyyy. Without "0" a leading
//                          zero of the day is shown as a blank.
//   time     T [0] n [B]   n = 1 hh:mm, 4 hh:mm:ss. Without "0" a leading
//                          zero of the hour is shown as a blank.
//   string   S width       the text, blank-padded or cut to width.
//   pattern  P chars P     "#" a digit, "<" a digit or a blank in place of a
//                          leading zero; every other character is itself.
//   "B"      a zero value shows as blanks. Dates and times show blanks for 0
//            ("no date", "no time") under every picture.
//
// A malformed picture sets error 801 (bad picture) and FORMAT gives its
// best effort (the value's plain text); nothing ever throws or crashes.
// Parsed pictures are cached per thread by their text, so formatting through
// a picture given as text costs one hash look-up at most.
#pragma once

#include "platform/values/dates.h"
#include "platform/values/decimal.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class PictureKind { Invalid, Number, Date, Time, String, Pattern };

class Picture {
public:
    enum class Sign { None, Leading, Trailing, Parentheses };

    // Parses the picture text; a malformed one gives kind() Invalid (no
    // error is set until the picture is used).
    explicit Picture(std::string_view text);

    // The parsed picture for text from this thread's cache. The reference
    // stays valid for the life of the thread, except when the cache is full:
    // then it is valid until the next call. Copy the Picture to keep it.
    static const Picture& cached(std::string_view text);

    PictureKind kind() const { return kind_; }
    bool valid() const { return kind_ != PictureKind::Invalid; }
    const std::string& text() const { return text_; }
    // Characters the formatted value takes on the screen or page: what a
    // window or report sizes its field by.
    int width() const { return width_; }
    // Numbers are right-aligned in their field; the rest start at its left
    // (patterns and dates fill their width, so this matters only for numbers).
    bool rightAligned() const { return kind_ == PictureKind::Number; }

    int places() const { return places_; }
    bool blankWhenZero() const { return blankWhenZero_; }
    bool leadingZeros() const { return leadingZeros_; }
    bool thousands() const { return thousands_; }
    Sign sign() const { return sign_; }
    // The date picture number (4, 5, 6, 14) or time picture number (1, 4).
    int style() const { return style_; }

    // FORMAT and DEFORMAT through this picture (see the functions below).
    std::string format(const Decimal& value) const;
    std::string format(long long value) const;
    std::string format(std::string_view text) const;
    std::optional<Decimal> deformat(std::string_view text) const;
    // Why deformat refuses text, in words a user reads ("31/02/2025 is not
    // a date that exists."); empty when the text fits the picture.
    std::string refusal(std::string_view text) const;

private:
    bool parseNumber(std::string_view p);
    bool parseDateOrTime(std::string_view p, PictureKind kind);
    bool parseString(std::string_view p);
    bool parsePattern(std::string_view p, char letter);
    std::string formatNumber(bool negative, const std::string& digits) const;
    std::string formatDate(long long day) const;
    std::string formatTime(long long time) const;
    std::string formatPattern(const std::string& digits) const;
    std::optional<Decimal> deformatNumber(std::string_view text) const;
    std::optional<Decimal> deformatDate(std::string_view text) const;
    std::optional<Decimal> deformatTime(std::string_view text) const;
    std::optional<Decimal> deformatPattern(std::string_view text) const;

    std::string text_;
    PictureKind kind_ = PictureKind::Invalid;
    int width_ = 0;
    int places_ = 0;
    int style_ = 0;
    Sign sign_ = Sign::None;
    bool blankWhenZero_ = false;
    bool leadingZeros_ = false;
    bool thousands_ = false;
    std::string pattern_;  // pattern pictures: the characters between the P's
};

// The value as text through the picture. A numeric picture applied to text
// reads the text as a number first; a string picture applied to a number
// shows the number's plain text.
std::string FORMAT(const Decimal& value, std::string_view picture);
std::string FORMAT(long long value, std::string_view picture);
inline std::string FORMAT(int value, std::string_view picture) { return FORMAT(static_cast<long long>(value), picture); }
inline std::string FORMAT(long value, std::string_view picture) { return FORMAT(static_cast<long long>(value), picture); }
inline std::string FORMAT(unsigned value, std::string_view picture) { return FORMAT(static_cast<long long>(value), picture); }
std::string FORMAT(std::string_view text, std::string_view picture);
inline std::string FORMAT(const char* text, std::string_view picture) { return FORMAT(std::string_view(text), picture); }
inline std::string FORMAT(const std::string& text, std::string_view picture) { return FORMAT(std::string_view(text), picture); }

// The value that text shows under the picture: a number for numeric and
// pattern pictures, a day number for date pictures, a time value for time
// pictures, the text read as a number for string pictures. Blank text is 0.
// Text that does not fit the picture gives 0 (DEFORMAT) or nothing
// (deformatChecked): an entry field rejects such input.
Decimal DEFORMAT(std::string_view text, std::string_view picture);
// How text is typed for a picture, for messages: "dd/mm/yyyy", "hh:mm",
// "###-####"; empty for numbers and strings.
std::string typedForm(const Picture& picture);
std::optional<Decimal> deformatChecked(std::string_view text, std::string_view picture);

// A number as a user types it: an optional sign (or parentheses, or a
// trailing minus), digits with thousands separators in the whole part, one
// point; blank text is 0. Nothing for any other text. A numeric picture
// reads typed text through this, and so does an entry that edits a number
// under a text picture or none.
std::optional<Decimal> readTypedNumber(std::string_view text);
// Why text typed for a number was refused: "\"777xyz\" is not a number."
std::string notANumber(std::string_view text);

}  // namespace platform
