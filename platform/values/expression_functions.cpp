// The function table of run-time expressions: the runtime's string
// functions over Windows-1252 text, with numeric arguments read as whole
// numbers and clamped to what the text functions can take.
#include "platform/values/expression_functions.h"

#include "platform/values/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>

namespace platform::expression_detail {

namespace {

// A numeric argument as a whole number (toward zero), within int.
long long wholeNumber(const Value& v)
{
    return std::clamp<long long>(v.toNumber().toInteger(), INT_MIN + 1, INT_MAX);
}

int width(const Value& v) { return static_cast<int>(std::clamp<long long>(wholeNumber(v), 0, MaxTextLength)); }

Value upperOf(std::span<const Value> a) { return UPPER(a[0].toText()); }
Value lowerOf(std::span<const Value> a) { return LOWER(a[0].toText()); }
Value clipOf(std::span<const Value> a) { return CLIP(a[0].toText()); }
Value lenOf(std::span<const Value> a) { return LEN(a[0].toText()); }

Value subOf(std::span<const Value> a)
{
    return SUB(a[0].toText(), static_cast<int>(wholeNumber(a[1])), static_cast<int>(wholeNumber(a[2])));
}

Value leftOf(std::span<const Value> a)
{
    return a.size() == 1 ? LEFT(a[0].toText()) : LEFT(a[0].toText(), width(a[1]));
}

Value rightOf(std::span<const Value> a)
{
    return a.size() == 1 ? RIGHT(a[0].toText()) : RIGHT(a[0].toText(), width(a[1]));
}

// INSTRING(needle, text [, step [, start]]). A start outside the text is
// first moved along its own steps to the first position that can match, so
// the search costs at most one step per character of the text whatever the
// numbers given.
Value instringOf(std::span<const Value> a)
{
    const std::string needle = a[0].toText();
    const std::string text = a[1].toText();
    const long long step = a.size() > 2 ? wholeNumber(a[2]) : 1;
    long long start = a.size() > 3 ? wholeNumber(a[3]) : 1;
    if (step == 0 || needle.empty() || needle.size() > text.size()) return 0;
    const long long lastFit = static_cast<long long>(text.size() - needle.size()) + 1;
    if (step > 0 && start < 1) start += (1 - start + step - 1) / step * step;
    if (step < 0 && start > lastFit) start -= (start - lastFit - step - 1) / -step * -step;
    if (start < INT_MIN + 1 || start > INT_MAX) return 0;  // moved past the text: no match
    return INSTRING(needle, text, static_cast<int>(step), static_cast<int>(start));
}

constexpr std::array functions{
    Function{"UPPER", 1, 1, upperOf},
    Function{"LOWER", 1, 1, lowerOf},
    Function{"CLIP", 1, 1, clipOf},
    Function{"LEN", 1, 1, lenOf},
    Function{"SUB", 3, 3, subOf},
    Function{"LEFT", 1, 2, leftOf},
    Function{"RIGHT", 1, 2, rightOf},
    Function{"INSTRING", 2, 4, instringOf},
};

}  // namespace

const Function* findFunction(std::string_view name)
{
    const std::string upper = UPPER(name);
    for (const auto& f : functions)
        if (upper == f.name) return &f;
    return nullptr;
}

}  // namespace platform::expression_detail
