// What keeping positions costs (keyed_schema.h: a removed record's id is
// never given to another): emptying, removing and adding records of a file
// that keeps them, against the same file without the rule. Goals: EMPTY of
// 100,000 records within 1.5 x, 20,000 removals in one transaction within
// 1.3 x, adds within 1.15 x.
//
// The file is the sales file (220-byte records, two keys). Both sides of a
// row take the same steps: a copy of one source file opened by a keyed file
// (the side without the rule has its removal trigger dropped once the file
// is open: an open for writing gives a file its trigger), its transaction
// begun by LOGOUT, not timed; then, timed, the side's work on the
// transaction's connection and the COMMIT that writes it to disk. The two
// sides run in turns, the order swapped every round. The time reported is
// the side with the rule; the counters give the best of each side and their
// ratio, by wall time and by CPU time (which leaves out the waits for the
// disk that make a busy machine's figures swing).
//   Empty     EMPTY on a file opened exclusively (as the year end empties
//             it), against the table emptied in one statement (what
//             emptying was without the rule).
//   Removals  NEXT and DELETE of every record, through the keyed file on
//             both sides.
//   Adds      The rule lives in an add's own statement (it gives the new
//             id), so no keyed file adds without it: both sides run the add
//             statement a keyed file runs, the file's own against the one
//             without the id, over the same bound values. keyed_ms gives the
//             same adds through the keyed file, for scale.
// TARVEL_BENCH_QUICK=1 empties 5,000 records and removes and adds 2,000.
#include "model/movements.h"
#include "platform/files/keyed_file.h"
#include "platform/files/keyed_schema.h"
#include "platform/files/sqlite_db.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"

#include "tests/support/scratch_dir.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

using namespace platform;

namespace {

const bool quick = [] {
    const char* q = std::getenv("TARVEL_BENCH_QUICK");
    return q && *q && *q != '0';
}();
const int emptied = quick ? 5000 : 100000;
const int changed = quick ? 2000 : 20000;

testsupport::ScratchDir& dir()
{
    static testsupport::ScratchDir d("tarvel-positions-bench");
    return d;
}

const FileDeclaration& sales() { return model::Sales().declaration(); }

// Wall and CPU time of one timed step (the CPU time leaves out waits for
// the disk, which a busy machine makes noisy).
struct Took {
    double wall = 0, cpu = 0;
};

double cpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

class Timer {
public:
    Took took() const
    {
        return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count(), cpuNow() - cpu_};
    }

private:
    std::chrono::steady_clock::time_point wall_ = std::chrono::steady_clock::now();
    double cpu_ = cpuNow();
};

// The i-th sale: asset codes in scrambled order, so the keys see random inserts.
std::string saleImage(int i)
{
    std::string r(220, '\0');
    const unsigned k = unsigned(i) * 2654435761u;
    const std::string code = "S" + std::to_string(1000000 + k % 9000000);
    std::memset(r.data(), ' ', 14);
    std::memcpy(r.data(), code.data(), code.size());
    r[8] = char('0' + i % 5);
    r[13] = 'S';
    r[14] = char(1 + i % 12);
    const std::int32_t date = 80000 + i % 365;
    std::memcpy(&r[15], &date, 4);
    return r;
}

// A sales file of `n` records, added in one transaction.
void makeFile(const std::string& path, int n)
{
    KeyedFile f(sales(), path);
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    LOGOUT(5, {&f});
    for (int i = 0; i < n; ++i) {
        f.record() = saleImage(i);
        f.ADD();
    }
    COMMIT();
    f.CLOSE();
}

// A copy of the file at `from`, as it was committed.
std::string copyOf(const std::string& from, const std::string& name)
{
    const std::string to = dir().file(name);
    std::filesystem::remove(to + "-journal");
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    return to;
}

// A copy of the file at `source`, opened by a keyed file of its own.
std::unique_ptr<KeyedFile> openCopy(const std::string& source, const std::string& name, int mode)
{
    auto f = std::make_unique<KeyedFile>(sales(), copyOf(source, name));
    f->OPEN(mode);
    return f;
}

bool execute(sqlite3* db, const std::string& sql)
{
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The file at `path` attached as "f0" to a connection of its own (a
// database of its own as the main one, as a transaction's connection has),
// for what a side's set-up reads or changes beside the keyed file.
class Attached {
public:
    explicit Attached(const std::string& path)
    {
        sqlite3_open(dir().file("ANCHOR").c_str(), &db_);
        sqlite3_stmt* attach = nullptr;
        sqlite3_prepare_v2(db_, "ATTACH DATABASE ? AS f0", -1, &attach, nullptr);
        sqlite3_bind_text(attach, 1, path.c_str(), -1, SQLITE_TRANSIENT);
        ok_ = sqlite3_step(attach) == SQLITE_DONE;
        sqlite3_finalize(attach);
    }
    ~Attached() { sqlite3_close(db_); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

    sqlite3* db() const { return db_; }
    bool run(const std::string& sql) { return ok_ = ok_ && execute(db_, sql); }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
};

void dropTrigger(const std::string& path) { Attached(path).run("DROP TRIGGER f0.rec_gone"); }

// The best of each side over the iterations, and their ratio.
struct Pair {
    Took with{1e9, 1e9}, without{1e9, 1e9};
    void keep(Took w, Took wo)
    {
        with = {std::min(with.wall, w.wall), std::min(with.cpu, w.cpu)};
        without = {std::min(without.wall, wo.wall), std::min(without.cpu, wo.cpu)};
    }
    void report(benchmark::State& state, int records) const
    {
        state.counters["records"] = records;
        state.counters["rule_ms"] = with.wall * 1000;
        state.counters["without_ms"] = without.wall * 1000;
        state.counters["ratio"] = with.wall / without.wall;
        state.counters["cpu_ratio"] = with.cpu / without.cpu;
    }
};

// The two sides of a row (side(true) with the rule, side(false) without),
// in turns, the order swapped every round.
template <class Side>
void runRow(benchmark::State& state, int records, Side side)
{
    Pair best;
    bool ruleFirst = true;
    for (auto _ : state) {
        Took with, without;
        if (ruleFirst) with = side(true);
        without = side(false);
        if (!ruleFirst) with = side(true);
        ruleFirst = !ruleFirst;
        state.SetIterationTime(with.wall);
        best.keep(with, without);
    }
    best.report(state, records);
}

// A copy of `source` opened by a keyed file in `mode`, with the rule or
// without it, its transaction begun.
std::unique_ptr<KeyedFile> beginSide(const std::string& source, bool rule, int mode)
{
    auto f = openCopy(source, rule ? "RULE.DAT" : "PLAIN.DAT", mode);
    if (!rule) dropTrigger(f->databasePath());
    LOGOUT(5, {f.get()});
    return f;
}

// The connection and schema of the transaction open on `f`.
struct Route {
    SqliteDb* db = nullptr;
    std::string schema;
    explicit Route(const KeyedFile& f) { db = transactionRoute(&f, schema); }
};

// The timed steps of every side: its work in the transaction open on this
// thread, then the COMMIT that writes it to disk. ok: both succeeded.
template <class Work>
Took workAndCommit(Work work, bool& ok)
{
    const Timer timer;
    ok = work();
    COMMIT();
    const Took took = timer.took();
    ok = ok && ERRORCODE() == 0;
    return took;
}

// Each side's timed steps are a function of their own, so that an
// instruction count can take each alone (valgrind --tool=callgrind
// --collect-atstart=no --toggle-collect='<name>*').

[[gnu::noipa]] Took emptyKeepingPositions(KeyedFile& f, bool& ok)
{
    return workAndCommit(
        [&] {
            f.EMPTY();
            return ERRORCODE() == 0;
        },
        ok);
}

[[gnu::noipa]] Took emptyWithoutRule(const Route& r, bool& ok)
{
    return workAndCommit([&] { return r.db->exec("DELETE FROM " + r.schema + ".rec") == SQLITE_OK; }, ok);
}

void BM_Empty(benchmark::State& state)
{
    const std::string source = dir().file("EMPTY.DAT");
    makeFile(source, emptied);
    runRow(state, emptied, [&](bool rule) {
        const auto f = beginSide(source, rule, AccessMode::Exclusive);
        const Route route(*f);
        bool ok = route.db != nullptr;
        const Took took = !ok ? Took{} : rule ? emptyKeepingPositions(*f, ok) : emptyWithoutRule(route, ok);
        if (!ok || f->RECORDS() != 0) state.SkipWithError("the file was not emptied");
        return took;
    });
}
BENCHMARK(BM_Empty)->Iterations(quick ? 1 : 4)->UseManualTime()->Unit(benchmark::kMillisecond);

// NEXT and DELETE of every record of `f`; the number removed.
int removeEvery(KeyedFile& f)
{
    int removed = 0;
    f.SET();
    for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) {
        f.DELETE();
        if (ERRORCODE() != 0) break;
        ++removed;
    }
    return removed;
}

[[gnu::noipa]] Took removeKeepingPositions(KeyedFile& f, bool& ok)
{
    return workAndCommit([&] { return removeEvery(f) == changed; }, ok);
}

[[gnu::noipa]] Took removeWithoutRule(KeyedFile& f, bool& ok)
{
    return workAndCommit([&] { return removeEvery(f) == changed; }, ok);
}

void BM_Removals(benchmark::State& state)
{
    const std::string source = dir().file("REMOVE.DAT");
    makeFile(source, changed);
    runRow(state, changed, [&](bool rule) {
        const auto f = beginSide(source, rule, AccessMode::Shared);
        bool ok = ERRORCODE() == 0;
        const Took took = !ok ? Took{} : rule ? removeKeepingPositions(*f, ok) : removeWithoutRule(*f, ok);
        if (!ok) state.SkipWithError("not every record was removed");
        return took;
    });
}
BENCHMARK(BM_Removals)->Iterations(quick ? 1 : 6)->UseManualTime()->Unit(benchmark::kMillisecond);

// The rows of a file as its add statement binds them: every column but the id.
struct BoundRows {
    std::vector<std::vector<sqlite3_value*>> rows;
    explicit BoundRows(const std::string& path)
    {
        const Attached file(path);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(file.db(), "SELECT * FROM f0.rec ORDER BY id", -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<sqlite3_value*> row;
            for (int c = 1; c < sqlite3_column_count(s); ++c) row.push_back(sqlite3_value_dup(sqlite3_column_value(s, c)));
            rows.push_back(std::move(row));
        }
        sqlite3_finalize(s);
    }
    ~BoundRows()
    {
        for (auto& row : rows)
            for (sqlite3_value* v : row) sqlite3_value_free(v);
    }
    BoundRows(const BoundRows&) = delete;
    BoundRows& operator=(const BoundRows&) = delete;
};

// Every row added by the prepared add statement `s`.
bool addRows(sqlite3_stmt* s, const BoundRows& rows)
{
    bool ok = s != nullptr;
    for (const auto& row : rows.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) sqlite3_bind_value(s, int(c) + 1, row[c]);
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
    }
    return ok;
}

[[gnu::noipa]] Took addKeepingPositions(sqlite3_stmt* s, const BoundRows& rows, bool& ok)
{
    return workAndCommit([&] { return addRows(s, rows); }, ok);
}

[[gnu::noipa]] Took addWithoutRule(sqlite3_stmt* s, const BoundRows& rows, bool& ok)
{
    return workAndCommit([&] { return addRows(s, rows); }, ok);
}

// The same adds through the keyed file, for scale.
[[gnu::noipa]] Took addThroughKeyedFile(KeyedFile& f, bool& ok)
{
    return workAndCommit(
        [&] {
            for (int i = 0; i < changed && ERRORCODE() == 0; ++i) {
                f.record() = saleImage(i);
                f.ADD();
            }
            return ERRORCODE() == 0;
        },
        ok);
}

void BM_Adds(benchmark::State& state)
{
    const std::string empty = dir().file("ADD.DAT"), filled = dir().file("ADDED.DAT");
    makeFile(empty, 0);
    makeFile(filled, changed);
    const BoundRows rows(filled);
    const KeyedSchema schema(sales(), "");
    runRow(state, changed, [&](bool rule) {
        const auto f = beginSide(empty, rule, AccessMode::Shared);
        const Route route(*f);
        // The statement a keyed file adds by: with the rule when its file
        // keeps positions, without the id otherwise.
        const std::string& sql = schema.addCached(route.schema, rule);
        sqlite3_stmt* s = nullptr;
        if (route.db) sqlite3_prepare_v2(route.db->handle(), sql.c_str(), int(sql.size()), &s, nullptr);
        bool ok = s != nullptr;
        const Took took = !ok ? Took{} : rule ? addKeepingPositions(s, rows, ok) : addWithoutRule(s, rows, ok);
        sqlite3_finalize(s);
        if (!ok || f->RECORDS() != changed) state.SkipWithError("the add statement failed");
        return took;
    });
    Took keyed{1e9, 1e9};
    for (int round = 0; round < (quick ? 1 : 3); ++round) {
        const auto f = beginSide(empty, true, AccessMode::Shared);
        bool ok = ERRORCODE() == 0;
        const Took took = addThroughKeyedFile(*f, ok);
        if (!ok || f->RECORDS() != changed) state.SkipWithError("ADD failed");
        keyed = {std::min(keyed.wall, took.wall), std::min(keyed.cpu, took.cpu)};
    }
    state.counters["keyed_ms"] = keyed.wall * 1000;
}
BENCHMARK(BM_Adds)->Iterations(quick ? 1 : 6)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
