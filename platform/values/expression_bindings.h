// BIND and UNBIND: the names that run-time expressions may use.
//
// A binding maps a name ("ASS:Indicator", "GLO:GrpCode", "FrmLoc") to a place
// a value is read from each time an expression is evaluated: a variable of
// the program, or a ValueSource (a record field bound by name, a computed
// value). Names are matched without regard to case.
//
// Guarantees:
//   1. Each logical thread has its own table (THREAD() picks it), so a name
//      bound by one thread is never seen by another.
//   2. A binding reads the variable, never copies it: the expression sees the
//      value the variable holds when it is evaluated. The variable must
//      outlive the binding (UNBIND it, or clearBindings, before it goes);
//      binding a temporary does not compile.
//   3. Binding a name again replaces the old binding.
//   4. bindingsVersion() changes whenever the running thread's table changes,
//      so compiled expressions know when to look their names up again.
#pragma once

#include "platform/values/decimal.h"
#include "platform/values/expression_value.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Where a bound name's value comes from; get() is called on every
// evaluation that uses the name.
class ValueSource {
public:
    virtual ~ValueSource() = default;
    virtual Value get() const = 0;
};

void BIND(std::string_view name, std::shared_ptr<const ValueSource> source);
void BIND(std::string_view name, std::function<Value()> get);
void BIND(std::string_view name, const std::string& variable);
void BIND(std::string_view name, const Decimal& variable);
template <std::integral T>
    requires(!std::same_as<T, bool>)
void BIND(std::string_view name, const T& variable)
{
    BIND(name, std::function<Value()>([&variable] { return Value(static_cast<long long>(variable)); }));
}
// A binding keeps a reference: temporaries and literals would dangle.
void BIND(std::string_view name, const char* literal) = delete;
template <class T>
    requires(std::same_as<T, std::string> || std::same_as<T, Decimal> || std::integral<T>)
void BIND(std::string_view name, const T&& temporary) = delete;

// Removes the running thread's binding of name (nothing when unbound).
void UNBIND(std::string_view name);

// Removes every binding of a logical thread (1 to 64): for the scheduler when
// a thread ends, so the next thread with that number starts clean.
void clearBindings(int thread);

// The running thread's source bound to name, or null.
std::shared_ptr<const ValueSource> boundSource(std::string_view name);
// Changes whenever the running thread's bindings change; never repeats.
std::uint64_t bindingsVersion();

}  // namespace platform
