// The compiled form of a run-time expression: a postfix program.
//
// compileProgram turns the text into instructions for a value stack, so that
// evaluating is one loop without recursion, however the text nests. Names are
// kept upper-cased in a table and looked up by the evaluator (the bindings may
// change between evaluations); constants are kept as ready Values.
//
// Grammar, loosest binding first (every keyword and name without regard to
// case; left to right within a level):
//   or-expr    := and-expr { OR and-expr }
//   and-expr   := not-expr { AND not-expr }
//   not-expr   := NOT not-expr | comparison
//   comparison := concat { ( = | <> | ~= | < | > | <= | >= | =< | => ) concat }
//   concat     := sum { & sum }
//   sum        := product { ( + | - ) product }
//   product    := unary { ( * | / ) unary }
//   unary      := ( - | + ) unary | primary
//   primary    := number | 'text' | name | function ( args ) | ( or-expr )
// A number is digits with at most one point ("12", "0.5", ".5"); text is in
// single quotes with '' for a quote; a name is a letter or '_' followed by
// letters, digits, '_' and ':' ("ASS:Indicator", "BRW1::COS:CC_DESC").
//
// Guarantees: compileProgram never recurses deeper than MaxNesting levels
// (deeper text is refused), accepts only bound names and known functions with
// their argument counts, and never throws for any input text.
#pragma once

#include "platform/values/expression_functions.h"
#include "platform/values/expression_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::expression_detail {

// Nesting deeper than this (parentheses, prefix operators, precedence
// levels together) is refused: real filters nest a handful of levels, and
// the parser's recursion must stay small on a logical thread's stack.
inline constexpr int MaxNesting = 48;

enum class Op : std::uint8_t {
    PushConstant,  // arg: index into constants
    PushName,      // arg: index into names
    Negate,
    Not,
    And,
    Or,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Concat,
    Add,
    Subtract,
    Multiply,
    Divide,
    Call,  // function, with argc values on the stack
};

struct Instruction {
    Op op;
    std::uint32_t arg = 0;           // constant or name index
    const Function* function = nullptr;
    std::uint8_t argc = 0;
};

struct Program {
    std::vector<Instruction> code;
    std::vector<Value> constants;
    std::vector<std::string> names;  // upper-cased
    std::size_t maxStack = 0;        // deepest value stack the code needs
};

// The program of text, or nothing when the text is not a valid expression
// over the running thread's bindings.
std::optional<Program> compileProgram(std::string_view text);

}  // namespace platform::expression_detail
