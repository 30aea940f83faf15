// Evaluating compiled run-time expressions: one loop over the postfix
// program with a value stack, so evaluation never recurses.
#include "platform/values/expression.h"

#include "platform/values/errors.h"
#include "platform/values/expression_program.h"
#include "platform/values/logical_thread.h"

#include <span>
#include <utility>

namespace platform {

using expression_detail::Op;
using expression_detail::Program;

namespace {

// Applies one two-operand instruction, where a is the left operand (pushed first) and b the right
// (the top of the stack). AND, OR and the comparisons give the number 1 or 0, with every
// comparison going through compareValues. Arithmetic reads both sides with toNumber and & joins
// them with toText. An op not listed gives an empty Value.
Value binary(Op op, const Value& a, const Value& b)
{
    switch (op) {
    case Op::And: return Value(a.isTrue() && b.isTrue() ? 1 : 0);
    case Op::Or: return Value(a.isTrue() || b.isTrue() ? 1 : 0);
    case Op::Equal: return Value(compareValues(a, b) == 0 ? 1 : 0);
    case Op::NotEqual: return Value(compareValues(a, b) != 0 ? 1 : 0);
    case Op::Less: return Value(compareValues(a, b) < 0 ? 1 : 0);
    case Op::LessEqual: return Value(compareValues(a, b) <= 0 ? 1 : 0);
    case Op::Greater: return Value(compareValues(a, b) > 0 ? 1 : 0);
    case Op::GreaterEqual: return Value(compareValues(a, b) >= 0 ? 1 : 0);
    case Op::Concat: return Value(a.toText() + b.toText());
    case Op::Add: return Value(a.toNumber() + b.toNumber());
    case Op::Subtract: return Value(a.toNumber() - b.toNumber());
    case Op::Multiply: return Value(a.toNumber() * b.toNumber());
    case Op::Divide: return Value(a.toNumber() / b.toNumber());  // x / 0 == 0
    default: return Value();
    }
}

}  // namespace

// text_ is stored before compiling, so even an invalid expression keeps its text. Copies of the
// result share one program through the shared_ptr, but each copy has its own name cache. The
// result of resolveNames is not checked because compileProgram already refuses names that are not
// bound on this thread.
Expression Expression::compile(std::string_view text)
{
    Expression e;
    e.text_ = std::string(text);
    std::optional<Program> program = expression_detail::compileProgram(text);
    if (!program) {
        setError(err::BadExpression);
        return e;
    }
    e.program_ = std::make_shared<const Program>(std::move(*program));
    e.resolveNames();
    clearError();
    return e;
}

// The cache is reused only when the thread, the bindings version and the name count all match.
// Otherwise every name is looked up into a local vector that is committed only if all are bound. A
// failed lookup, such as after UNBIND of a used name, leaves the old cache and its stamp alone and
// returns false.
bool Expression::resolveNames() const
{
    const int thread = THREAD();
    const std::uint64_t version = bindingsVersion();
    if (thread == sourcesThread_ && version == sourcesVersion_ && sources_.size() == program_->names.size())
        return true;
    std::vector<std::shared_ptr<const ValueSource>> found;
    found.reserve(program_->names.size());
    for (const auto& name : program_->names) {
        auto source = boundSource(name);
        if (!source) return false;
        found.push_back(std::move(source));
    }
    sources_ = std::move(found);
    sourcesThread_ = thread;
    sourcesVersion_ = version;
    return true;
}

// Runs the postfix code over a local stack reserved to maxStack, the depth the compiler tracked,
// so pushes never reallocate. The unchecked back() and pop_back() calls rely on that compiler
// accounting to find each instruction's operands already on the stack.
std::optional<Value> Expression::value() const
{
    if (!program_ || !resolveNames()) {
        setError(err::BadExpression);
        return std::nullopt;
    }
    std::vector<Value> stack;
    stack.reserve(program_->maxStack);
    for (const auto& in : program_->code) {
        switch (in.op) {
        case Op::PushConstant:
            stack.push_back(program_->constants[in.arg]);
            break;
        case Op::PushName:
            stack.push_back(sources_[in.arg]->get());
            break;
        case Op::Negate:
            stack.back() = Value(-stack.back().toNumber());
            break;
        case Op::Not:
            stack.back() = Value(stack.back().isTrue() ? 0 : 1);
            break;
        // The top argc values are the arguments in written order, passed as a span over the stack
        // and then replaced by the one result. Example: SUB(x,1,3) with 5 values stacked gives
        // first = 2, the span covers entries 2 to 4, and the stack ends with 3 entries.
        case Op::Call: {
            const std::size_t first = stack.size() - in.argc;
            Value result = in.function->call(std::span<const Value>(stack).subspan(first));
            stack.resize(first);
            stack.push_back(std::move(result));
            break;
        }
        // Every remaining op is binary. b is moved off the top, then the left operand beneath it
        // is overwritten with the result.
        default: {
            Value b = std::move(stack.back());
            stack.pop_back();
            stack.back() = binary(in.op, stack.back(), b);
            break;
        }
        }
    }
    clearError();
    return std::move(stack.back());
}

std::string Expression::evaluate() const
{
    std::optional<Value> v = value();
    return v ? v->toText() : std::string();
}

bool Expression::isTrue() const
{
    std::optional<Value> v = value();
    return v && v->isTrue();
}

// Compiles on every call, so repeated use should keep a compiled Expression instead.
std::string EVALUATE(std::string_view text)
{
    Expression e = Expression::compile(text);
    return e ? e.evaluate() : std::string();
}

}  // namespace platform
