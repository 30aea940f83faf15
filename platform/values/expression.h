// Run-time expressions: EVALUATE and compiled filters over bound names.
//
// A filter or condition is text such as
//     (ASS:Indicator = ' ' and ASS:Qty > 0)
//     UPPER(ASS:LOCATION) >= UPPER(FrmLoc) AND (ASS:Indicator = ' ')
//     ASS:GROUP = GLO:GrpCode
// over names made known with BIND (expression_bindings.h). The text is only
// ever interpreted here, by a small evaluator with its own grammar (see
// expression_program.h); no part of it is pasted into code, SQL or a shell.
//
// Results: a condition gives the number 1 or 0, so its text is "1" or "0";
// any other expression gives its value as text (numbers in the default
// conversion, text as it stands). Values, conversions and the comparing rule
// are those of expression_value.h.
//
// Errors: text that is not a valid expression, names no bound name, calls an
// unknown function or nests too deeply gives error 800 ("Bad Expression")
// and an empty result; a success clears the error state. Nothing ever
// throws or crashes on bad text.
//
// Views evaluate one filter for every record: compile it once, then call
// evaluate() or isTrue() as often as needed. A compiled expression reads the
// bound variables afresh on each evaluation and looks its names up again
// whenever the running thread's bindings have changed.
//
//   BIND("GLO:GrpCode", GLO_GrpCode);
//   Expression filter = Expression::compile("ASS:GROUP = GLO:GrpCode");
//   if (!filter) ShowWarning36();          // ERRORCODE() == 800
//   ... for each record: if (filter.isTrue()) ...
#pragma once

#include "platform/values/expression_bindings.h"
#include "platform/values/expression_value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace expression_detail {
struct Program;
}

class Expression {
public:
    // An empty expression: not valid, evaluates to error 800.
    Expression() = default;

    // Compiles text over the running thread's bindings. Sets error 800 and
    // returns an invalid expression when the text is bad; clears the error
    // state otherwise.
    static Expression compile(std::string_view text);

    bool valid() const { return program_ != nullptr; }
    explicit operator bool() const { return valid(); }
    const std::string& text() const { return text_; }

    // The value; nothing (error 800) when invalid or when a name it uses is
    // no longer bound on the running thread.
    std::optional<Value> value() const;
    // The value as text, "" on error (EVALUATE's result).
    std::string evaluate() const;
    // Whether the value is true (a filter passes); false on error.
    bool isTrue() const;

private:
    bool resolveNames() const;

    std::string text_;
    std::shared_ptr<const expression_detail::Program> program_;
    // The sources of the program's names, as last looked up, and the thread
    // and bindings version they were looked up under.
    mutable std::vector<std::shared_ptr<const ValueSource>> sources_;
    mutable int sourcesThread_ = 0;
    mutable std::uint64_t sourcesVersion_ = 0;
};

// Compiles and evaluates text once: "1"/"0" for a condition, the value as
// text otherwise, "" and error 800 for a bad expression.
std::string EVALUATE(std::string_view text);

}  // namespace platform
