// The conversions and the comparing rule of run-time expression values.
#include "platform/values/expression_value.h"

#include "platform/values/text.h"

#include <optional>

namespace platform {

std::string Value::toText() const
{
    if (const auto* d = std::get_if<Decimal>(&v_)) return numberToText(*d);
    return std::get<std::string>(v_);
}

Decimal Value::toNumber() const
{
    if (const auto* d = std::get_if<Decimal>(&v_)) return *d;
    return textToNumber(std::get<std::string>(v_));
}

bool Value::isTrue() const
{
    if (const auto* d = std::get_if<Decimal>(&v_)) return !d->isZero();
    return !CLIP(std::get<std::string>(v_)).empty();
}

int compareValues(const Value& a, const Value& b)
{
    if (a.isNumber() && b.isNumber()) {
        auto c = a.toNumber() <=> b.toNumber();
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.isText() && b.isText()) return compareText(a.toText(), b.toText());

    // Text against a number: numerically only when the whole text is one.
    const Value& text = a.isText() ? a : b;
    const Value& number = a.isText() ? b : a;
    const int sign = a.isText() ? 1 : -1;  // compare(text, number) * sign = compare(a, b)
    if (std::optional<Decimal> n = Decimal::parse(text.toText())) {
        auto c = *n <=> number.toNumber();
        return sign * (c < 0 ? -1 : (c > 0 ? 1 : 0));
    }
    return sign * compareText(text.toText(), number.toText());
}

}  // namespace platform
