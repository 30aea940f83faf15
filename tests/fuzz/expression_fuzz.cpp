// Fuzzer: any bytes as run-time expression text, compiled and evaluated over
// a few bound names of every kind (text, Decimal, whole number, source).
// Nothing may crash, hang, throw or leak; a text either compiles and
// evaluates with error 0, or is refused with error 800 and an empty result.
#include "platform/values/decimal.h"
#include "platform/values/errors.h"
#include "platform/values/expression.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace platform;

namespace {

struct Context {
    std::string indicator = " ";
    std::string description = "Asset it's 10  ";
    Decimal qty = Decimal(7) / Decimal(3);
    short group = -1;

    Context()
    {
        BIND("ASS:Indicator", indicator);
        BIND("ASS:DESCRIPTION", description);
        BIND("ASS:Qty", qty);
        BIND("GLO:GrpCode", group);
        BIND("N", std::function<Value()>([] { return Value("  12.5 "); }));
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Context context;
    // Filters are short; longer inputs only slow the search down.
    if (size > 4096) return 0;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    Expression e = Expression::compile(text);
    if (!e) {
        if (ERRORCODE() != err::BadExpression || !EVALUATE(text).empty()) std::abort();
    } else {
        std::string first = e.evaluate();
        if (ERRORCODE() != 0) std::abort();
        // The compiled form gives the same result again and agrees with EVALUATE.
        if (e.evaluate() != first || EVALUATE(text) != first) std::abort();
        (void)e.isTrue();
    }
    clearError();
    return 0;
}
