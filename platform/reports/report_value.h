// The values a report field prints, and how they become text.
//
// A field is bound to a value source: a callback the report calls when the
// band prints, so the same band prints different values each time. bindValue
// binds a program variable by reference. The value is turned into text
// through the field's picture (FORMAT, picture.h); a field without a picture
// prints the value's plain text.
#pragma once

#include "platform/values/decimal.h"

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace platform {

// Numbers, day numbers and times are whole numbers or Decimals; text is
// Windows-1252. monostate prints as nothing.
using ReportValue = std::variant<std::monostate, long long, Decimal, std::string>;
using ValueSource = std::function<ReportValue()>;

// A source that reads variable each time the band prints. The variable must
// outlive the report.
template <class T>
ValueSource bindValue(const T& variable) {
    if constexpr (std::integral<T>) {
        return [&variable] { return ReportValue(static_cast<long long>(variable)); };
    } else if constexpr (std::floating_point<T>) {
        // REAL and SREAL variables print as the nearest decimal.
        return [&variable] { return ReportValue(Decimal::fromDouble(static_cast<double>(variable))); };
    } else if constexpr (std::same_as<T, Decimal> || std::same_as<T, std::string>) {
        return [&variable] { return ReportValue(variable); };
    } else if constexpr (std::is_array_v<T>) {
        // A fixed character array of a record layout: all of it, blank-padded
        // and not zero-terminated.
        return [&variable] { return ReportValue(std::string(variable, std::size(variable))); };
    } else {
        return [&variable] { return ReportValue(variable); };
    }
}

// The value as the field shows it: FORMAT through picture, or the plain
// text when picture is empty.
std::string formatReportValue(const ReportValue& value, std::string_view picture);

// Whether the picture shows its value right-aligned (numbers).
bool pictureRightAligned(std::string_view picture);
// The characters the picture's text takes (0 for an empty picture).
int pictureWidth(std::string_view picture);

}  // namespace platform
