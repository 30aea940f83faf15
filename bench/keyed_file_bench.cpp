// Keyed files against raw SQLite on the same rows, reported as ratios.
//
// Each pair runs the keyed-file verb and the plain SQLite equivalent on the
// same records (376-byte asset images with the five keys of the asset file:
// the same blobs, key columns and indexes) and reports both times and
// keyed / raw. Goals: ADD and NEXT within 1.5 x raw SQLite; SET by key value
// then 20 NEXT under 1 ms and within 1.5 x its time on 1,000 records; PUT
// under WATCH at least 20,000 a second in a transaction.
// TARVEL_BENCH_QUICK=1 uses 10,000 records instead of 1,000,000.
#include "platform/values/errors.h"
#include "platform/files/keyed_file.h"
#include "platform/values/text.h"
#include "platform/files/transaction.h"

#include "tests/support/scratch_dir.h"

#include <benchmark/benchmark.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

using namespace platform;

namespace {

// Read once at startup. Any non-empty value that does not begin with '0' turns quick mode on, so
// "0", "01" and an empty value keep the full size.
const bool quick = [] {
    const char* q = std::getenv("TARVEL_BENCH_QUICK");
    return q && *q && *q != '0';
}();
const int bigCount = quick ? 10000 : 1000000;
// Besides sizing the small runs, this value picks the first of the two slots that opened caches.
constexpr int smallCount = 1000;

// groupFields is the count of following fields that a group spans. ASS:ASSETS spans 3 fields: 8 +
// 5 + 1 = 14 bytes.
FieldInfo field(const char* name, FieldType t, std::uint32_t size, std::uint32_t offset, std::uint32_t groupFields = 0)
{
    FieldInfo f;
    f.name = name;
    f.type = t;
    f.size = size;
    f.offset = offset;
    f.groupFields = groupFields;
    return f;
}

// The fields tile the 376-byte image that image() builds. The named fields end at byte 57, and
// REST's 319 bytes bring the total to 376.
FileDeclaration assetDeclaration()
{
    FileDeclaration d("AssetMaster", "ASS");
    d.version(11).create().reclaim().thread().oem();
    d.fields({field("ASS:ASSETS", FieldType::Group, 14, 0, 3), field("ASS:ASSETNO", FieldType::String, 8, 0),
              field("ASS:SUBCODE", FieldType::String, 5, 8), field("ASS:INDICATOR", FieldType::String, 1, 13),
              field("ASS:SAL_IND", FieldType::String, 2, 14), field("ASS:DESC", FieldType::String, 35, 16),
              field("ASS:GROUP", FieldType::Short, 2, 51), field("ASS:COSTCNTRNO", FieldType::Short, 2, 53),
              field("ASS:DEPTNO", FieldType::Short, 2, 55), field("ASS:REST", FieldType::String, 319, 57)});
    // All five keys allow duplicates and are optional, and the four keys other than the number key
    // ignore case. The raw table mirrors them as k0 to k4 in the same order.
    d.key("ASS:ASS_NO", {"ASS:ASSETS"}, KeyFlag::Dup | KeyFlag::Opt);
    d.key("ASS:ASS_NAME", {"ASS:DESC"}, KeyFlag::Dup | KeyFlag::Nocase | KeyFlag::Opt);
    d.key("ASS:CC_NO", {"ASS:COSTCNTRNO", "ASS:ASSETS"}, KeyFlag::Dup | KeyFlag::Nocase | KeyFlag::Opt);
    d.key("ASS:GRP_NO", {"ASS:GROUP", "ASS:ASSETS"}, KeyFlag::Dup | KeyFlag::Nocase | KeyFlag::Opt);
    d.key("ASS:DEP_NO", {"ASS:DEPTNO", "ASS:ASSETS"}, KeyFlag::Dup | KeyFlag::Nocase | KeyFlag::Opt);
    return d;
}

struct Asset {
    std::string code, sub, desc;
    int group, centre, dept;
};

// The i-th record: codes in scrambled order so that the indexes see random inserts.
Asset asset(int i)
{
    // Unsigned multiplication wraps modulo 2^32, so consecutive i land far apart. Codes can still
    // repeat, which the duplicate keys permit. Example: i = 0 gives k = 0, code "A1000000", sub
    // "0" and desc "chair 0", with group, centre and department all 0.
    const unsigned k = unsigned(i) * 2654435761u;
    Asset a;
    // 1000000 plus a value below 9000000 always has seven digits, so each code is 8 characters,
    // the width of ASS:ASSETNO.
    a.code = "A" + std::to_string(1000000 + k % 9000000);
    a.sub = std::to_string(i % 7);
    // The low bit of k chooses between a capitalised and a lower-case word, which exercises the
    // case-insensitive name key.
    a.desc = (k & 1 ? "Desk " : "chair ") + std::to_string(k % 100003);
    a.group = int(k % 40);
    a.centre = int((k >> 8) % 25);
    a.dept = int((k >> 16) % 12);
    return a;
}

// Starts as 376 spaces and writes only the code, sub, description and the three shorts. Bytes 13
// and 14 to 15 and all of REST stay as spaces.
std::string image(const Asset& a)
{
    std::string r(376, ' ');
    r.replace(0, 8, padTo(a.code, 8));
    r.replace(8, 5, padTo(a.sub, 5));
    r.replace(16, 35, padTo(a.desc, 35));
    std::int16_t v = std::int16_t(a.group);
    // Each short is copied in the machine's native byte order into its 2-byte field at offsets 51,
    // 53 and 55.
    std::memcpy(&r[51], &v, 2);
    v = std::int16_t(a.centre);
    std::memcpy(&r[53], &v, 2);
    v = std::int16_t(a.dept);
    std::memcpy(&r[55], &v, 2);
    return r;
}

// A function-local static, so one scratch directory lives for the whole run. RAW.DB, built by
// BM_AddInOneTransaction, is therefore still there for BM_NextInKeyOrder.
testsupport::ScratchDir& dir()
{
    static testsupport::ScratchDir d("tarvel-bench");
    return d;
}

double seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// ---- raw SQLite, the same table, key columns and indexes ----

// The connection settings the keyed files use, so that the ratios compare
// the layer and not the settings: a file's own connection, and a file inside
// a transaction (more cache for its changed pages, and a memory map).
#define RAW_TUNING "PRAGMA mmap_size=0; PRAGMA cache_size=-16384;"
// Used when a raw database is built. The reading benchmarks apply RAW_TUNING to their own
// connections instead.
#define RAW_TRANSACTION_TUNING "PRAGMA mmap_size=1073741824; PRAGMA cache_size=-32768;"

// A raw SQLite copy of the asset file. It has one column per key part, and each index ends with
// id, so duplicate key values keep rowid order.
struct Raw {
    sqlite3* db = nullptr;
    explicit Raw(const std::string& path)
    {
        // Deletes any earlier file, so each Raw starts from an empty table.
        std::filesystem::remove(path);
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;" RAW_TRANSACTION_TUNING
                     "CREATE TABLE rec(id INTEGER PRIMARY KEY, img BLOB NOT NULL, k0_0, k0_1, k0_2, k1_0,"
                     " k2_0, k2_1, k2_2, k2_3, k3_0, k3_1, k3_2, k3_3, k4_0, k4_1, k4_2, k4_3);"
                     "CREATE INDEX k0 ON rec(k0_0, k0_1, k0_2, id);"
                     "CREATE INDEX k1 ON rec(k1_0, id);"
                     "CREATE INDEX k2 ON rec(k2_0, k2_1, k2_2, k2_3, id);"
                     "CREATE INDEX k3 ON rec(k3_0, k3_1, k3_2, k3_3, id);"
                     "CREATE INDEX k4 ON rec(k4_0, k4_1, k4_2, k4_3, id);",
                     nullptr, nullptr, nullptr);
    }
    ~Raw() { sqlite3_close(db); }

    // Inserts records 0 to n-1 in one transaction through a single prepared statement that is
    // reset after each row.
    void insert(int n)
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO rec(img, k0_0, k0_1, k0_2, k1_0, k2_0, k2_1, k2_2, k2_3, k3_0, k3_1,"
                               " k3_2, k3_3, k4_0, k4_1, k4_2, k4_3) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                           -1, &s, nullptr);
        // Binds 17 parameters per row: the image, three k0 parts, the k1 name, and then for
        // centre, group and department the number plus three code parts (1 + 3 + 1 + 3 × 4 = 17).
        // This matches the 17 placeholders.
        for (int i = 0; i < n; ++i) {
            const Asset a = asset(i);
            const std::string img = image(a);
            // The name is upper-cased, so ordering by k1_0 follows the case-insensitive name key.
            const std::string desc = UPPER(a.desc);
            int p = 1;
            sqlite3_bind_blob(s, p++, img.data(), int(img.size()), SQLITE_TRANSIENT);
            auto codes = [&] {
                sqlite3_bind_blob(s, p++, a.code.data(), int(a.code.size()), SQLITE_TRANSIENT);
                sqlite3_bind_blob(s, p++, a.sub.data(), int(a.sub.size()), SQLITE_TRANSIENT);
                // The third code part of each key is always bound as an empty blob.
                sqlite3_bind_blob(s, p++, "", 0, SQLITE_STATIC);
            };
            codes();
            sqlite3_bind_blob(s, p++, desc.data(), int(desc.size()), SQLITE_TRANSIENT);
            // The number comes first and the code parts follow, which is the column order of k2,
            // k3 and k4.
            for (int number : {a.centre, a.group, a.dept}) {
                sqlite3_bind_int64(s, p++, number);
                codes();
            }
            sqlite3_step(s);
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

// ---- the keyed files, built once and shared by the benchmarks ----

std::string keyedPath(int n) { return dir().file("ASSET" + std::to_string(n) + ".DAT"); }

// Timing starts after CREATE and OPEN, so only the adds and the commit of the single transaction
// are measured.
double addKeyed(int n)
{
    KeyedFile f(assetDeclaration(), keyedPath(n));
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    const auto start = std::chrono::steady_clock::now();
    LOGOUT(5, {&f});
    for (int i = 0; i < n; ++i) {
        f.record() = image(asset(i));
        f.ADD();
    }
    COMMIT();
    return seconds(start);
}

// Caches one open file per size: slot 0 for smallCount and slot 1 for any other count. The first
// call builds the file if it is missing, and an existing file is reused as it stands.
KeyedFile& opened(int n)
{
    static std::unique_ptr<KeyedFile> files[2];
    auto& f = files[n == smallCount ? 0 : 1];
    if (!f) {
        if (!std::filesystem::exists(keyedPath(n))) addKeyed(n);
        f = std::make_unique<KeyedFile>(assetDeclaration(), keyedPath(n));
        f->OPEN(AccessMode::Shared);
    }
    return *f;
}

// The raw time includes creating the table, because the Raw object is built inside the timed
// block.
void BM_AddInOneTransaction(benchmark::State& state)
{
    for (auto _ : state) {
        const auto rawStart = std::chrono::steady_clock::now();
        {
            Raw raw(dir().file("RAW.DB"));
            raw.insert(bigCount);
        }
        const double rawSeconds = seconds(rawStart);
        // Removes the keyed file so that addKeyed builds it from empty. Later callers of opened
        // then read this fresh file.
        std::filesystem::remove(keyedPath(bigCount));
        const double keyedSeconds = addKeyed(bigCount);
        state.counters["records"] = bigCount;
        state.counters["keyed_s"] = keyedSeconds;
        state.counters["raw_s"] = rawSeconds;
        // For example, 3 s keyed against 2 s raw gives 1.5.
        state.counters["ratio"] = keyedSeconds / rawSeconds;
    }
}
BENCHMARK(BM_AddInOneTransaction)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads RAW.DB, which BM_AddInOneTransaction left in the shared scratch directory, and walks both
// stores in name-key order.
void BM_NextInKeyOrder(benchmark::State& state)
{
    KeyedFile& f = opened(bigCount);
    sqlite3* rawDb = nullptr;
    sqlite3_open(dir().file("RAW.DB").c_str(), &rawDb);
    sqlite3_exec(rawDb, RAW_TUNING, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        sqlite3_stmt* s = nullptr;
        // INDEXED BY forces the name index. Ordering by k1_0 and then id matches the keyed walk
        // over the name key.
        sqlite3_prepare_v2(rawDb, "SELECT id, img FROM rec INDEXED BY k1 WHERE k1_0 IS NOT NULL ORDER BY k1_0, id", -1, &s, nullptr);
        long rawRows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_blob(s, 1));
            ++rawRows;
        }
        sqlite3_finalize(s);
        const double rawSeconds = seconds(start);

        start = std::chrono::steady_clock::now();
        long rows = 0;
        f.SET(f.KEY("ASS:ASS_NAME"));
        // NEXT runs until ERRORCODE turns non-zero, and the end of the file ends the loop.
        for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) ++rows;
        const double keyedSeconds = seconds(start);
        // The two walks must see the same number of records, otherwise the timings are not
        // comparable.
        if (rows != rawRows) state.SkipWithError("row counts differ");
        state.counters["records"] = double(rows);
        state.counters["keyed_s"] = keyedSeconds;
        state.counters["raw_s"] = rawSeconds;
        state.counters["ratio"] = keyedSeconds / rawSeconds;
    }
    sqlite3_close(rawDb);
}
BENCHMARK(BM_NextInKeyOrder)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// SET at a random key value, then 20 NEXT.
void setThen20Next(benchmark::State& state, int n)
{
    KeyedFile& f = opened(n);
    const KeyId byName = f.KEY("ASS:ASS_NAME");
    // A fixed seed, so the small run, the large run and their raw counterparts all look up the
    // same sequence of records.
    std::mt19937 random(42);
    for (auto _ : state) {
        // Clears the record to the lowest values and then places only the description at its
        // offset. SET on the name key then starts at that name.
        f.CLEAR(ClearMode::Lowest);
        const Asset a = asset(int(random() % unsigned(n)));
        f.record().replace(16, 35, padTo(a.desc, 35));
        f.SET(byName, byName);
        // The results of NEXT are not checked, so running off the end of the file simply ends the
        // reads.
        for (int i = 0; i < 20; ++i) f.NEXT();
    }
    state.counters["records"] = n;
}
void BM_SetThen20Next_Small(benchmark::State& state) { setThen20Next(state, smallCount); }
void BM_SetThen20Next_Large(benchmark::State& state) { setThen20Next(state, bigCount); }
BENCHMARK(BM_SetThen20Next_Small)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SetThen20Next_Large)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The same on raw SQLite: one ordered query from the key value, 20 rows.
// Shows how much of the growth from 1,000 to 1,000,000 records is the
// database's own (random table pages), not the layer's.
void rawSetThen20Next(benchmark::State& state, int n)
{
    // One raw file per size, built on first use and reused afterwards.
    const std::string path = dir().file("RAW" + std::to_string(n) + ".DB");
    if (!std::filesystem::exists(path)) Raw(path).insert(n);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, RAW_TUNING, nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    // Prepared once and rebound in each iteration. The >= on the upper-cased name is the raw
    // counterpart of SET at a key value.
    sqlite3_prepare_v2(db, "SELECT id, img FROM rec WHERE k1_0 >= ? ORDER BY k1_0, id LIMIT 20", -1, &s, nullptr);
    std::mt19937 random(42);
    for (auto _ : state) {
        const std::string desc = UPPER(asset(int(random() % unsigned(n))).desc);
        sqlite3_bind_blob(s, 1, desc.data(), int(desc.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(s) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_blob(s, 1));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    state.counters["records"] = n;
}
void BM_RawSetThen20Next_Small(benchmark::State& state) { rawSetThen20Next(state, smallCount); }
void BM_RawSetThen20Next_Large(benchmark::State& state) { rawSetThen20Next(state, bigCount); }
BENCHMARK(BM_RawSetThen20Next_Small)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_RawSetThen20Next_Large)->Unit(benchmark::kMicrosecond)->UseRealTime();

// WATCH, read, change and PUT each record of a run, inside one transaction.
void BM_PutWithWatchInTransaction(benchmark::State& state)
{
    KeyedFile& f = opened(bigCount);
    // Each iteration rewrites at most this many records, in one transaction.
    const int batch = quick ? 2000 : 20000;
    std::int64_t puts = 0;
    for (auto _ : state) {
        LOGOUT(5, {&f});
        f.SET();
        for (int i = 0; i < batch; ++i) {
            // The record is watched before it is read, so the PUT that follows updates a watched
            // record.
            f.WATCH();
            f.NEXT();
            if (ERRORCODE()) break;
            // Byte 100 lies inside REST (bytes 57 to 375), so no key changes. The byte cycles
            // through the letters a to z.
            f.record()[100] = char('a' + i % 26);
            f.PUT();
            if (ERRORCODE()) {
                state.SkipWithError("PUT failed");
                break;
            }
            ++puts;
        }
        COMMIT();
    }
    // The PUTs are totalled over every iteration, and kIsRate divides that total by the elapsed
    // time.
    state.counters["puts_per_s"] = benchmark::Counter(double(puts), benchmark::Counter::kIsRate);
}
// Each iteration rewrites records, so only 2 or 3 runs are made.
BENCHMARK(BM_PutWithWatchInTransaction)->Unit(benchmark::kMillisecond)->Iterations(quick ? 2 : 3)->UseRealTime();

}  // namespace
