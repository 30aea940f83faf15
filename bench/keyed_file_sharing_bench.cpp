// Keyed files shared and worn, each beside raw SQLite doing the same work
// (the same SQLCipher, key, pragmas and transaction shape):
//  - a pass of one transaction over every asset (read, change, PUT), before
//    and after deleting every 50th asset (gaps in the record ids). Goal: the
//    pass after the deletions within 1.1 x the pass before;
//  - eight stations (processes) adding 500 each to four counters on disk,
//    one transaction an increment with the program's 2 s wait. Goal: 0 lost,
//    0 given up after a full wait.
// TARVEL_BENCH_QUICK=1: 2,000 assets and 100 increments a station.
#include "bench_register.h"
#include "register_passes.h"

#include "model/asset_master.h"
#include "platform/values/errors.h"

#include "tests/platform/files/counter_stations.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

using namespace platform;
using benchsupport::seconds;

namespace {

const bool quick = std::getenv("TARVEL_BENCH_QUICK") != nullptr;
constexpr int CurYrOffset = 231;  // ASS:CUR_YR, a byte outside every key

// ---- raw SQLite on the same database ----

// A connection as the keyed files make them: rollback journal, full sync,
// the transaction's cache and memory map; `key` as the file's (file_key.h).
sqlite3* rawOpen(const std::string& path, const std::string& key, int busyMs)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (!key.empty()) {
        const std::string raw = sqlcipherRawKey(key);
        sqlite3_key_v2(db, "main", raw.data(), int(raw.size()));
    }
    sqlite3_busy_timeout(db, busyMs);
    sqlite3_exec(db,
                 "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;"
                 " PRAGMA cache_size=-32768; PRAGMA mmap_size=1073741824;",
                 nullptr, nullptr, nullptr);
    return db;
}

// ---- the pass over every asset ----

double keyedPass()
{
    KeyedFile& assets = model::AssetMaster();
    const auto start = std::chrono::steady_clock::now();
    LOGOUT(30, {&assets});
    assets.SET();
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
        auto curYr = model::ASS().CUR_YR();
        curYr = (static_cast<int>(curYr) + 1) % 200;
        assets.PUT();
        if (ERRORCODE()) return -1;
    }
    COMMIT();
    return seconds(start);
}

double rawPass()
{
    KeyedFile& assets = model::AssetMaster();
    sqlite3* db = rawOpen(assets.databasePath(), assets.fileKey(), 30000);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt *read = nullptr, *write = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, img FROM rec ORDER BY id", -1, &read, nullptr);
    sqlite3_prepare_v2(db, "UPDATE rec SET img = ? WHERE id = ?", -1, &write, nullptr);
    std::string img;
    while (sqlite3_step(read) == SQLITE_ROW) {
        img.assign(static_cast<const char*>(sqlite3_column_blob(read, 1)), std::size_t(sqlite3_column_bytes(read, 1)));
        img[CurYrOffset] = char((static_cast<unsigned char>(img[CurYrOffset]) + 1) % 200);
        sqlite3_bind_blob(write, 1, img.data(), int(img.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(write, 2, sqlite3_column_int64(read, 0));
        sqlite3_step(write);
        sqlite3_reset(write);
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double s = seconds(start);
    sqlite3_close(db);
    return s;
}

void deleteEvery50th()
{
    KeyedFile& assets = model::AssetMaster();
    LOGOUT(30, {&assets});
    long i = 0;
    assets.SET();
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT())
        if (i++ % 50 == 0) assets.DELETE();
    COMMIT();
}

void BM_PassOfOneTransactionAfterDeletingEvery50th(benchmark::State& state)
{
    benchsupport::BenchRegister reg("sharing", {{&model::AssetMaster(), "ASS_MAST.DAT"}});
    benchsupport::BenchRegister::addAssets([](long i, auto& ass) { ass.DESC() = "Asset " + std::to_string(i); });
    // The best of three passes each, taken in turns: the machine's other
    // work moves single passes by more than the difference looked for.
    auto best = [](double& keyed, double& raw) {
        keyed = raw = 1e9;
        for (int i = 0; i < 3; ++i) {
            const double k = keyedPass();
            keyed = k < 0 || keyed < 0 ? -1 : std::min(keyed, k);
            raw = std::min(raw, rawPass());
        }
    };
    keyedPass();  // warms the caches as every later pass finds them
    for (auto _ : state) {
        double keyedBefore = 0, rawBefore = 0, keyedAfter = 0, rawAfter = 0;
        best(keyedBefore, rawBefore);
        deleteEvery50th();
        best(keyedAfter, rawAfter);
        if (keyedBefore < 0 || keyedAfter < 0) state.SkipWithError("a PUT failed");
        state.counters["assets"] = double(benchsupport::assetCount());
        state.counters["before_s"] = keyedBefore;
        state.counters["after_s"] = keyedAfter;
        state.counters["after_vs_before"] = keyedAfter / keyedBefore;  // goal <= 1.1
        state.counters["raw_before_s"] = rawBefore;
        state.counters["raw_after_s"] = rawAfter;
        state.counters["after_vs_raw"] = keyedAfter / rawAfter;
    }
}
BENCHMARK(BM_PassOfOneTransactionAfterDeletingEvery50th)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- eight stations on four counters ----

constexpr int Stations = 8, Counters = 4;
const int stepsEach = quick ? 100 : 500;

// The same increments on raw SQLite: BEGIN IMMEDIATE (what LOGOUT takes)
// with SQLite's own busy wait of 2 s, read, write the image and the key
// column of the description, COMMIT.
keyedtest::StationRun rawIncrements(const std::string& path, int station)
{
    keyedtest::StationRun run;
    sqlite3* db = rawOpen(path, {}, 2000);
    sqlite3_stmt *read = nullptr, *write = nullptr;
    for (int& done = run.done; done < stepsEach && run.failed < 10;) {
        const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_BUSY) {
            ++run.gaveUp;
            continue;
        }
        // Prepared under the lock: preparing reads the schema, which another
        // station's commit could keep from it.
        if (!read) sqlite3_prepare_v2(db, "SELECT img FROM rec WHERE id = ?", -1, &read, nullptr);
        if (!write) sqlite3_prepare_v2(db, "UPDATE rec SET img = ?, k1_0 = ? WHERE id = ?", -1, &write, nullptr);
        const int id = 1 + (station + done) % Counters;
        sqlite3_bind_int(read, 1, id);
        bool ok = sqlite3_step(read) == SQLITE_ROW;
        std::string img = ok ? std::string(static_cast<const char*>(sqlite3_column_blob(read, 0)),
                                           std::size_t(sqlite3_column_bytes(read, 0)))
                             : std::string();
        sqlite3_reset(read);
        if (ok) {
            const std::string value = std::to_string(std::stol(testsupport::getText(img, 13, 20)) + 1);
            testsupport::putText(img, 13, 20, value);
            sqlite3_bind_blob(write, 1, img.data(), int(img.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(write, 2, value.data(), int(value.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(write, 3, id);
            ok = sqlite3_step(write) == SQLITE_DONE;
            sqlite3_reset(write);
        }
        if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            ++done;
        } else {
            ++run.failed;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    sqlite3_finalize(read);
    sqlite3_finalize(write);
    sqlite3_close(db);
    return run;
}

struct StationsResult {
    double seconds = 0;
    long lost = 0;   // committed increments missing from the counters
    int gaveUp = 0, failed = 0;
};

// Eight processes run `station` at once on a fresh counter file.
StationsResult runStations(bool raw)
{
    testsupport::ScratchDir dir("tarvel-stations-bench");
    const std::string name = dir.path() + "/COUNT.DAT";
    keyedtest::createCounters(name, Counters);
    std::vector<std::unique_ptr<testsupport::Child>> children;
    for (int s = 0; s < Stations; ++s)
        children.push_back(std::make_unique<testsupport::Child>([&, s](testsupport::Child& self) {
            self.receive();
            const auto run = raw ? rawIncrements(name, s) : keyedtest::incrementCounters(name, s, stepsEach, Counters);
            self.sendLine(std::to_string(run.done) + " " + std::to_string(run.gaveUp) + " " +
                          std::to_string(run.failed));
            return 0;
        }));
    StationsResult result;
    long committed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto& c : children) c->send('g');
    for (auto& c : children) {
        std::istringstream answer(c->receiveLine(std::chrono::seconds(600)));
        int done = 0, gaveUp = 0, failed = 1;
        answer >> done >> gaveUp >> failed;
        committed += done;
        result.gaveUp += gaveUp;
        result.failed += failed;
        c->wait();
    }
    result.seconds = seconds(start);
    result.lost = committed - keyedtest::counterTotal(name, Counters);
    return result;
}

void BM_EightStationsOnFourCounters(benchmark::State& state)
{
    for (auto _ : state) {
        const StationsResult keyed = runStations(false), raw = runStations(true);
        if (keyed.failed) state.SkipWithError("a station's transaction failed");
        state.counters["increments"] = double(Stations) * stepsEach;
        state.counters["keyed_s"] = keyed.seconds;
        state.counters["lost"] = double(keyed.lost);        // goal 0
        state.counters["given_up"] = keyed.gaveUp;           // goal 0
        state.counters["raw_s"] = raw.seconds;
        state.counters["raw_lost"] = double(raw.lost);
        state.counters["raw_given_up"] = raw.gaveUp;
        state.counters["raw_failed"] = raw.failed;
        state.counters["ratio"] = keyed.seconds / raw.seconds;
    }
}
BENCHMARK(BM_EightStationsOnFourCounters)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
