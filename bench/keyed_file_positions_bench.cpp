// What keeping positions costs (keyed_schema.h: a removed record's id is
// never given to another): emptying, removing and adding records of a file
// that keeps them, against the same file without the rule. Goals: EMPTY of
// 100,000 records within 1.5 x, 20,000 removals in one transaction within
// 1.3 x, adds within 1.15 x.
//
// The file is the sales file (220-byte records, two keys), the comparison
// file a copy of it made here without the trigger that records removals.
// The time reported is the file's with the rule; the counters give the best
// of each side and their ratio, by wall time and by CPU time (which leaves
// out the waits for the disk that make a busy machine's figures swing).
//   Empty     EMPTY inside a transaction, on a file opened exclusively (as
//             the year end empties it), against the table emptied in one
//             statement on the copy (what emptying was without the rule).
//   Removals  NEXT and DELETE of every record in one transaction, through
//             the keyed file on both (the copy's trigger is dropped once the
//             file is open: an open for writing gives a file its trigger).
//   Adds      An add's own statement carries the rule (it gives the new id),
//             so no keyed file adds without it. The adds are timed through
//             the keyed file, and the rule's share of them on the store: the
//             file's add statement against the one without the id, the same
//             values bound. The keyed adds without the rule are the keyed
//             adds less that share.
// TARVEL_BENCH_QUICK=1 empties 5,000 records and removes and adds 2,000.
#include "model/movements.h"
#include "platform/files/keyed_file.h"
#include "platform/files/keyed_schema.h"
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

// The file at `path` attached as "f0" to a connection set up as a
// transaction's connection is (transaction.cpp: a database of its own as
// the main one, the file's cache and memory map), so that the statements
// timed beside the keyed file's verbs run where those verbs run.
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
        ok_ = ok_ && execute(db_, "PRAGMA f0.journal_mode=DELETE; PRAGMA f0.synchronous=FULL;"
                                  " PRAGMA f0.cache_size=-32768; PRAGMA f0.mmap_size=1073741824");
    }
    ~Attached() { sqlite3_close(db_); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

    sqlite3* db() const { return db_; }
    bool run(const std::string& sql) { return ok_ = ok_ && execute(db_, sql); }
    // A transaction that writes the file alone, its write lock taken as
    // LOGOUT takes it: one that wrote the main database too would commit
    // through a super-journal.
    bool begin() { return run("BEGIN") && run("UPDATE f0.tarvel_meta SET keys_ok = keys_ok WHERE 0"); }
    bool ok() const { return ok_; }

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

// The timed steps are functions of their own, so that an instruction count
// can take each alone (valgrind --tool=callgrind --collect-atstart=no
// --toggle-collect='<name>*').

// EMPTY of the file, in the transaction open on it, and the commit.
[[gnu::noipa]] Took emptyKeepingPositions(KeyedFile& f)
{
    const Timer timer;
    f.EMPTY();
    COMMIT();
    return timer.took();
}

// The table emptied in one statement, in the transaction open on `file`.
[[gnu::noipa]] Took emptyWithoutRule(Attached& file)
{
    const Timer timer;
    file.run("DELETE FROM f0.rec") && file.run("COMMIT");
    return timer.took();
}

void BM_Empty(benchmark::State& state)
{
    const std::string source = dir().file("EMPTY.DAT");
    makeFile(source, emptied);
    Pair best;
    for (auto _ : state) {
        Took with;
        {
            const auto f = openCopy(source, "RULE.DAT", AccessMode::Exclusive);
            LOGOUT(5, {f.get()});
            with = emptyKeepingPositions(*f);
            if (ERRORCODE() != 0 || f->RECORDS() != 0) state.SkipWithError("EMPTY failed");
        }
        Took without;
        {
            Attached file(copyOf(source, "PLAIN.DAT"));
            file.run("DROP TRIGGER f0.rec_gone") && file.begin();
            without = emptyWithoutRule(file);
            if (!file.ok()) state.SkipWithError("the plain delete failed");
        }
        state.SetIterationTime(with.wall);
        best.keep(with, without);
    }
    best.report(state, emptied);
}
BENCHMARK(BM_Empty)->Iterations(quick ? 1 : 3)->UseManualTime()->Unit(benchmark::kMillisecond);

// NEXT and DELETE of every record of `f` in the transaction open on it.
Took removeEvery(KeyedFile& f, benchmark::State& state)
{
    const Timer timer;
    int removed = 0;
    f.SET();
    for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) {
        f.DELETE();
        if (ERRORCODE() != 0) break;
        ++removed;
    }
    COMMIT();
    const Took took = timer.took();
    if (removed != changed) state.SkipWithError("not every record was removed");
    return took;
}

[[gnu::noipa]] Took removeKeepingPositions(KeyedFile& f, benchmark::State& state) { return removeEvery(f, state); }

[[gnu::noipa]] Took removeWithoutRule(KeyedFile& f, benchmark::State& state) { return removeEvery(f, state); }

// Every record of a copy of `source` removed, the copy with the trigger
// (`keepPositions`) or without it.
Took removeAll(const std::string& source, bool keepPositions, benchmark::State& state)
{
    const auto f = openCopy(source, keepPositions ? "RULE.DAT" : "PLAIN.DAT", AccessMode::Shared);
    if (!keepPositions) dropTrigger(f->databasePath());
    LOGOUT(5, {f.get()});
    return keepPositions ? removeKeepingPositions(*f, state) : removeWithoutRule(*f, state);
}

void BM_Removals(benchmark::State& state)
{
    const std::string source = dir().file("REMOVE.DAT");
    makeFile(source, changed);
    Pair best;
    bool ruleFirst = true;
    for (auto _ : state) {
        Took with, without;
        if (ruleFirst) with = removeAll(source, true, state);
        without = removeAll(source, false, state);
        if (!ruleFirst) with = removeAll(source, true, state);
        ruleFirst = !ruleFirst;
        state.SetIterationTime(with.wall);
        best.keep(with, without);
    }
    best.report(state, changed);
}
BENCHMARK(BM_Removals)->Iterations(quick ? 1 : 5)->UseManualTime()->Unit(benchmark::kMillisecond);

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

// `changed` adds through the keyed file `f`, in the transaction open on it.
[[gnu::noipa]] Took addThroughKeyedFile(KeyedFile& f)
{
    const Timer timer;
    for (int i = 0; i < changed && ERRORCODE() == 0; ++i) {
        f.record() = saleImage(i);
        f.ADD();
    }
    COMMIT();
    return timer.took();
}

// `rows` added by the prepared statement `s` in the transaction open on `file`.
Took addStatements(Attached& file, sqlite3_stmt* s, const BoundRows& rows)
{
    const Timer timer;
    bool ok = s != nullptr;
    for (const auto& row : rows.rows) {
        for (std::size_t c = 0; c < row.size(); ++c) sqlite3_bind_value(s, int(c) + 1, row[c]);
        ok = ok && sqlite3_step(s) == SQLITE_DONE;
        sqlite3_reset(s);
    }
    ok && file.run("COMMIT");
    return timer.took();
}

[[gnu::noipa]] Took addStatementsKeepingPositions(Attached& file, sqlite3_stmt* s, const BoundRows& rows)
{
    return addStatements(file, s, rows);
}

[[gnu::noipa]] Took addStatementsWithoutRule(Attached& file, sqlite3_stmt* s, const BoundRows& rows)
{
    return addStatements(file, s, rows);
}

// The file's add statement (`keepPositions`) or the one without the id, on
// a copy of the empty file `source`.
Took addByStatement(const std::string& source, bool keepPositions, const BoundRows& rows, benchmark::State& state)
{
    const KeyedSchema schema(sales(), "");
    const std::string& sql = schema.addCached("f0", keepPositions);
    Attached file(copyOf(source, keepPositions ? "STMT-RULE.DAT" : "STMT-PLAIN.DAT"));
    if (!keepPositions) file.run("DROP TRIGGER f0.rec_gone");
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(file.db(), sql.c_str(), int(sql.size()), &s, nullptr);
    file.begin();
    const Took took = keepPositions ? addStatementsKeepingPositions(file, s, rows) : addStatementsWithoutRule(file, s, rows);
    sqlite3_finalize(s);
    if (!s || !file.ok()) state.SkipWithError("the add statement failed");
    return took;
}

void BM_Adds(benchmark::State& state)
{
    const std::string empty = dir().file("ADD.DAT");
    makeFile(empty, 0);
    Took keyed{1e9, 1e9};
    Pair statements;
    for (auto _ : state) {
        Took took;
        {
            const auto f = openCopy(empty, "RULE.DAT", AccessMode::Shared);
            LOGOUT(5, {f.get()});
            took = addThroughKeyedFile(*f);
            if (ERRORCODE() != 0 || f->RECORDS() != changed) state.SkipWithError("ADD failed");
        }
        // The statements' share is small beside their time: each pair runs
        // twice, in both orders.
        const BoundRows rows(dir().file("RULE.DAT"));
        for (bool ruleFirst : {true, false}) {
            Took with, without;
            if (ruleFirst) with = addByStatement(empty, true, rows, state);
            without = addByStatement(empty, false, rows, state);
            if (!ruleFirst) with = addByStatement(empty, true, rows, state);
            statements.keep(with, without);
        }
        state.SetIterationTime(took.wall);
        keyed = {std::min(keyed.wall, took.wall), std::min(keyed.cpu, took.cpu)};
    }
    state.counters["records"] = changed;
    state.counters["keyed_ms"] = keyed.wall * 1000;
    state.counters["statement_rule_ms"] = statements.with.wall * 1000;
    state.counters["statement_without_ms"] = statements.without.wall * 1000;
    state.counters["statement_ratio"] = statements.with.wall / statements.without.wall;
    // The keyed adds against themselves less the rule's share.
    state.counters["ratio"] = keyed.wall / (keyed.wall - (statements.with.wall - statements.without.wall));
    state.counters["cpu_ratio"] = keyed.cpu / (keyed.cpu - (statements.with.cpu - statements.without.cpu));
}
BENCHMARK(BM_Adds)->Iterations(quick ? 1 : 5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
