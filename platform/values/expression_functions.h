// The functions that run-time expressions may call, as one table.
//
// Each row names a function (matched without regard to case), how many
// arguments it takes and what it computes. The compiler checks the name and
// the argument count; the evaluator calls the row with exactly that many
// values. Every function is total: any argument values give a result, never
// a crash, a hang or an allocation beyond MaxTextLength.
#pragma once

#include "platform/values/expression_value.h"

#include <span>
#include <string_view>

namespace platform::expression_detail {

// The longest text a function builds by padding (LEFT, RIGHT with a width).
inline constexpr int MaxTextLength = 65535;

struct Function {
    const char* name;
    int minArgs;
    int maxArgs;
    Value (*call)(std::span<const Value> args);
};

// The row of the function called name, or null.
const Function* findFunction(std::string_view name);

}  // namespace platform::expression_detail
