// The per-thread binding tables of run-time expressions.
//
// One table per logical thread number, each a map from the upper-cased name
// to its source. Logical threads are fibers on one OS thread, so the tables
// need no lock.
#include "platform/values/expression_bindings.h"

#include "platform/values/logical_thread.h"
#include "platform/values/text.h"

#include <array>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

// version is stamped from the shared counter lastVersion, not counted per table. A table therefore
// never returns to a version it had before, even after clearBindings and rebinding.
struct BindingTable {
    std::unordered_map<std::string, std::shared_ptr<const ValueSource>> byName;
    std::uint64_t version = 0;
};

std::array<BindingTable, MaxLogicalThreads> tables;
std::uint64_t lastVersion = 0;

// Thread numbers outside 1 to MaxLogicalThreads fall back to table 1, so thread 0 shares thread
// 1's bindings.
BindingTable& tableOf(int thread)
{
    if (thread < 1 || thread > MaxLogicalThreads) thread = 1;
    return tables[static_cast<std::size_t>(thread - 1)];
}

BindingTable& runningTable() { return tableOf(THREAD()); }

void changed(BindingTable& t) { t.version = ++lastVersion; }

class FunctionSource final : public ValueSource {
public:
    explicit FunctionSource(std::function<Value()> get) : get_(std::move(get)) {}
    Value get() const override { return get_(); }

private:
    std::function<Value()> get_;
};

// Keeps a reference to the caller's string and builds a Value from it on each get, so the value
// read is the one the string holds at that evaluation.
class TextVariable final : public ValueSource {
public:
    explicit TextVariable(const std::string& v) : v_(v) {}
    Value get() const override { return Value(v_); }

private:
    const std::string& v_;
};

class DecimalVariable final : public ValueSource {
public:
    explicit DecimalVariable(const Decimal& v) : v_(v) {}
    Value get() const override { return Value(v_); }

private:
    const Decimal& v_;
};

}  // namespace

// A null source acts as UNBIND. The key is upper-cased so lookups ignore case, and assigning to it
// replaces any earlier source.
void BIND(std::string_view name, std::shared_ptr<const ValueSource> source)
{
    if (!source) {
        UNBIND(name);
        return;
    }
    BindingTable& t = runningTable();
    t.byName[UPPER(name)] = std::move(source);
    changed(t);
}

void BIND(std::string_view name, std::function<Value()> get)
{
    if (!get) {
        UNBIND(name);
        return;
    }
    BIND(name, std::make_shared<const FunctionSource>(std::move(get)));
}

void BIND(std::string_view name, const std::string& variable)
{
    BIND(name, std::make_shared<const TextVariable>(variable));
}

void BIND(std::string_view name, const Decimal& variable)
{
    BIND(name, std::make_shared<const DecimalVariable>(variable));
}

// The version moves only when something was actually erased, so unbinding an unbound name keeps
// compiled expressions' caches valid.
void UNBIND(std::string_view name)
{
    BindingTable& t = runningTable();
    if (t.byName.erase(UPPER(name)) > 0) changed(t);
}

// An out-of-range thread does nothing here, rather than clearing table 1. The version is bumped
// even for an already empty table.
void clearBindings(int thread)
{
    if (thread < 1 || thread > MaxLogicalThreads) return;
    BindingTable& t = tableOf(thread);
    t.byName.clear();
    changed(t);
}

std::shared_ptr<const ValueSource> boundSource(std::string_view name)
{
    const BindingTable& t = runningTable();
    auto it = t.byName.find(UPPER(name));
    return it == t.byName.end() ? nullptr : it->second;
}

std::uint64_t bindingsVersion() { return runningTable().version; }

}  // namespace platform
