// What the depreciation-method forms share: the asset fields of the book or
// the tax value, their opening defaults and their checks.
#pragma once

#include <string>

namespace platform {
class Decimal;
class Window;
}

namespace reg {

// The labels of the fields one side's method forms edit.
struct MethodFields {
    bool tax = false;
    std::string rate, start, prior, residual;
};
MethodFields methodFields(bool tax);

// A start date of 0 becomes the purchase date; a zero residual value the
// company's default of that side (from the Control buffer).
void applyOpeningDefaults(const MethodFields& f);

// Any event of the start-date entry: a date of 0 becomes the purchase date
// first; an accepted date earlier than the purchase date is warned about
// and kept. Answers the start date.
long long startDateEvent(platform::Window& w, const MethodFields& f, int event);
// The date button: the calendar on the start date.
void pickStartDate(platform::Window& w, const MethodFields& f);
// Prior-year depreciation above cost less residual value: refused, made 0.
void priorYearAccepted(platform::Window& w, const MethodFields& f);
// A rate in percent (a depreciation rate, an allowance) below 0 or above
// 100: refused with a message naming it (what: "depreciation rate"), the
// entry keeps the value shown and is focused again; true when refused.
bool percentRefused(platform::Window& w, int entry, const platform::Decimal& value, const std::string& what);
// A life in years outside 1 to 99 (sum of digits divides by the life):
// refused with a message, its entry focused; true when refused.
bool lifeRefused(platform::Window& w, int entry, long long years);
// Residual value above cost less prior-year depreciation: refused, made 0,
// its entry focused; true when refused.
bool residualRefused(platform::Window& w, const MethodFields& f);

}  // namespace reg
