// Value: what a run-time expression computes with, text or a number.
//
// Text is single-byte Windows-1252, kept exactly (trailing blanks included,
// as a record's STRING field holds them); numbers are exact Decimals.
//
// Rules every operator of the evaluator follows (one place, here):
//   * text as a number   read as the runtime reads text (textToNumber:
//                        leading blanks skipped, reading stops at the first
//                        character that is not part of a number; "" is 0);
//   * a number as text   the default conversion (Decimal::toString: "12.5");
//   * true               a number other than 0, or text that is not all blank;
//   * comparing          two numbers numerically; two texts as the runtime's
//                        strings (trailing blanks ignored, byte order); text
//                        with a number numerically when the whole text is a
//                        number ("  10 " = 10), otherwise as text against the
//                        number's text ('' <> 0, 'A' > 10).
#pragma once

#include "platform/values/decimal.h"

#include <concepts>
#include <string>
#include <variant>

namespace platform {

class Value {
public:
    Value() = default;  // empty text
    Value(std::string text) : v_(std::move(text)) {}
    Value(const char* text) : v_(std::string(text)) {}
    Value(Decimal number) : v_(std::move(number)) {}
    // Whole numbers (BYTE, SHORT, LONG, ...); char is text, not a number.
    template <std::integral T>
        requires(!std::same_as<T, char> && !std::same_as<T, bool>)
    Value(T number) : v_(Decimal(static_cast<long long>(number))) {}

    bool isNumber() const { return std::holds_alternative<Decimal>(v_); }
    bool isText() const { return !isNumber(); }

    std::string toText() const;
    Decimal toNumber() const;
    bool isTrue() const;

private:
    std::variant<std::string, Decimal> v_;
};

// <0, 0 or >0 by the comparing rule above.
int compareValues(const Value& a, const Value& b);

}  // namespace platform
