// Tools > Backup beside tar: the backup's run (shell::BackupRun, stepped
// slice by slice as its progress window steps it, without the window:
// listed, copied with its checksum, written out, synced, read back, named,
// the directory synced and the date recorded) against `tar -cf` of the same
// data directory with the archive then fsynced, and `tar -tf` of it. Both
// run side by side in one process, alternately, at least three times each
// (after one untimed run of each, so both find the data directory in the
// page cache), the order of the two swapped from one round to the next so
// that neither pays for the other's writes; each prints its min/median/max
// seconds, the ratio of the medians and the backup's longest window step
// (its start, or one slice of the window's timer). The backup holds the
// databases only while it copies them to this station's temporary
// directory (data/backup_archive.h).
//
// The hold of the largest register's backup (from its first hold to its
// let-go) beside `cp` of the same databases into the same temporary
// directory, alternately, with the ratio of the medians.
//
// The backup while a second process posts in a loop (a transaction over two
// encrypted files of the storage layer, as a sale writes an asset and its
// sale), into a plain backup directory and into one slowed to 10 MB/s (the
// archive's write hook): the backup's time, its hold beside `cp` of the
// same databases (timed before the posting starts) with the ratio of the
// medians, the longest any one posting took meanwhile, and the longest any
// one waited for a lock (for the backup's hold, never for the backup
// directory; the rest of a posting's time is its own writes, at whatever
// pace the machine's load allows).
//
// Data directories: the demonstration registers of 10,000 and 100,000
// assets (benchsupport::cachedDemoDataDirectory, kept in the temporary
// directory), and one of a single 2 GiB file of incompressible bytes, also
// kept. With TARVEL_BENCH_QUICK: a register of 2,000 assets and a 64 MiB
// file.
#include "demo_register_cache.h"

#include "data/backup_archive.h"
#include "data/backup_spool.h"
#include "platform/files/transaction.h"
#include "shell/data_backup.h"
#include "tests/data/backup_archive_support.h"
#include "tests/platform/files/counted_postings.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"
#include "ui/run_progress.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool quick() { return std::getenv("TARVEL_BENCH_QUICK") != nullptr; }

double since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The data directory of one file of `bytes` incompressible bytes, made once
// and kept in the temporary directory; empty when it cannot be made.
fs::path oneFileDataDirectory(std::uint64_t bytes)
{
    const fs::path data = fs::temp_directory_path() / ("tarvel-bench-backup-file-" + std::to_string(bytes));
    const fs::path file = data / "BIG.DAT";
    std::error_code ec;
    if (fs::file_size(file, ec) == bytes) return data;
    fs::remove_all(data, ec);
    fs::create_directories(data, ec);
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return {};
    std::vector<std::uint64_t> block(1 << 17);
    std::uint64_t x = 0x9E3779B97F4A7C15ULL;
    for (std::uint64_t left = bytes; left > 0;) {
        for (std::uint64_t& w : block) {
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            w = x;
        }
        const std::size_t n = std::size_t(std::min<std::uint64_t>(left, block.size() * sizeof block[0]));
        if (std::fwrite(block.data(), 1, n, out) != n) break;
        left -= n;
    }
    const bool ok = std::fclose(out) == 0 && fs::file_size(file, ec) == bytes;
    return ok ? data : fs::path();
}

struct Spread {
    double min = 0, median = 0, max = 0;
    explicit Spread(std::vector<double> s)
    {
        std::sort(s.begin(), s.end());
        min = s.front();
        max = s.back();
        median = s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2;
    }
};

// `runs` rounds of the two, the order swapped from one round to the next so
// that neither pays for the other's writes; false when one fails.
bool alternately(int runs, const std::function<bool()>& one, const std::function<bool()>& other)
{
    bool ok = true;
    for (int i = 0; ok && i < runs; ++i) ok = i % 2 == 0 ? one() && other() : other() && one();
    return ok;
}

// Between runs (not timed): a removed archive's blocks are freed (and, on
// a file system mounted with discard, trimmed) when the journal next
// commits; synced here so that the next run does not wait for it.
void settle() { ::sync(); }

// tar's archive of the data directory, on the disk, then listed.
bool tarRun(const fs::path& data, const fs::path& archive)
{
    const std::string create = "tar -cf '" + archive.string() + "' -C '" + data.string() + "' .";
    if (std::system(create.c_str()) != 0) return false;
    const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    const std::string list = "tar -tf '" + archive.string() + "' > /dev/null";
    return synced && std::system(list.c_str()) == 0;
}

// The backup's run to its end; its longest step into `longest`. The
// archive is removed afterwards (not timed).
bool backupRun(const fs::path& data, const fs::path& target, double& longest)
{
    shell::BackupRun backup(data.string(), target.string());
    const ui::SteppedRun run = backup.stepped();
    auto t0 = Clock::now();
    run.start();
    longest = std::max(longest, since(t0));
    while (!run.ended()) {
        t0 = Clock::now();
        ui::workSlice(run);
        longest = std::max(longest, since(t0));
    }
    if (!backup.recorded()) std::fprintf(stderr, "backup failed: %s\n", backup.problem().c_str());
    std::error_code ec;
    if (backup.recorded()) fs::remove(backup.archivePath(), ec);
    settle();
    return backup.recorded();
}

void compare(benchmark::State& state, const fs::path& data, const char* what)
{
    if (data.empty()) {
        state.SkipWithError("the data directory could not be made");
        return;
    }
    testsupport::ScratchDir scratch("tarvel-backup-bench");
    const fs::path target = scratch.path(), tarArchive = target / "tar-archive.tar";
    const int runs = 3;
    for (auto _ : state) {
        std::vector<double> tar, ours;
        double longest = 0, warmLongest = 0;
        bool ok = tarRun(data, tarArchive) && backupRun(data, target, warmLongest);
        fs::remove(tarArchive);
        settle();
        auto timedTar = [&] {
            const auto t0 = Clock::now();
            const bool done = tarRun(data, tarArchive);
            tar.push_back(since(t0));
            fs::remove(tarArchive);
            settle();
            return done;
        };
        auto timedBackup = [&] {
            const auto t0 = Clock::now();
            const bool done = backupRun(data, target, longest);
            ours.push_back(since(t0));
            return done;
        };
        if (!ok || !alternately(runs, timedTar, timedBackup)) {
            state.SkipWithError("tar or the backup failed");
            return;
        }
        const Spread t(tar), b(ours);
        std::fprintf(stderr,
                     "%s: backup %.3f/%.3f/%.3f s, tar -cf + fsync + tar -tf %.3f/%.3f/%.3f s (min/median/max of %d), "
                     "ratio of medians %.2f, longest window step %.0f ms\n",
                     what, b.min, b.median, b.max, t.min, t.median, t.max, runs, b.median / t.median, longest * 1000);
        state.counters["backup_median_s"] = b.median;
        state.counters["tar_median_s"] = t.median;
        state.counters["ratio_to_tar"] = b.median / t.median;
        state.counters["longest_step_ms"] = longest * 1000;
    }
}

void BM_BackupOfARegister(benchmark::State& state)
{
    const long assets = state.range(0);
    compare(state, benchsupport::cachedDemoDataDirectory(assets),
            ("register of " + std::to_string(assets) + " assets").c_str());
}
BENCHMARK(BM_BackupOfARegister)
    ->Apply([](benchmark::internal::Benchmark* b) {
        if (quick()) b->Arg(2000);
        else b->Arg(10000)->Arg(100000);
    })
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The data directory's databases (a file with its lock file beside it, or
// a transaction's anchor), relative to it.
std::vector<std::string> databasesOf(const fs::path& data)
{
    std::vector<std::string> found;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(data)) {
        const fs::path& p = e.path();
        if (e.is_regular_file() &&
            (p.filename() == platform::TransactionAnchorName || fs::exists(p.string() + ".lck")))
            found.push_back(fs::relative(p, data).string());
    }
    return found;
}

// One backup by data::BackupArchive, stepped as its window steps it: its
// whole time, and its hold (from the first hold, just after "archive made",
// to the step that lets go). The archive is removed afterwards.
struct Timed {
    double whole = 0, hold = 0;
};
bool timedBackup(const fs::path& data, const fs::path& target, Timed& timed)
{
    Clock::time_point t0 = Clock::now(), held = t0;
    data::BackupArchive::setDurabilityProbe([&](std::string_view step) {
        if (step == "archive made") held = Clock::now();
    });
    data::BackupArchive a;
    bool ok = a.start(data.string(), target.string());
    data::BackupArchive::setDurabilityProbe(nullptr);
    while (ok && a.held()) ok = a.step(1 << 20);
    timed.hold = since(held);
    while (ok && !a.written()) ok = a.step(1 << 20);
    ok = ok && a.finish();
    timed.whole = since(t0);
    if (!ok) std::fprintf(stderr, "backup failed: %s\n", a.problem().c_str());
    std::error_code ec;
    if (ok) fs::remove(a.archivePath(), ec);
    settle();
    return ok;
}

// `cp` of the data directory's databases into this station's temporary
// directory (where the backup copies them), timed; the copies are removed
// afterwards (not timed).
struct DatabasesCp {
    explicit DatabasesCp(const fs::path& data)
        : copies(fs::path(data::BackupSpool::temporaryDirectory()) / ("tarvel-bench-cp-" + std::to_string(::getpid())))
    {
        command = "cd '" + data.string() + "' && cp --parents";
        for (const std::string& db : databasesOf(data)) command += " '" + db + "'";
        command += " '" + copies.string() + "'";
    }
    bool operator()(std::vector<double>& times) const
    {
        fs::create_directories(copies);
        const auto t0 = Clock::now();
        const bool ok = std::system(command.c_str()) == 0;
        times.push_back(since(t0));
        fs::remove_all(copies);
        settle();
        return ok;
    }
    fs::path copies;
    std::string command;
};

void BM_HoldBesideCopyingTheDatabases(benchmark::State& state)
{
    const long assets = quick() ? 2000 : 100000;
    const fs::path data = benchsupport::cachedDemoDataDirectory(assets);
    if (data.empty()) {
        state.SkipWithError("the data directory could not be made");
        return;
    }
    testsupport::ScratchDir scratch("tarvel-backup-bench");
    const DatabasesCp timedCp(data);
    for (auto _ : state) {
        std::vector<double> holds, cps, unused;
        Timed warm;
        const bool warmed = timedCp(unused) && timedBackup(data, scratch.path(), warm);
        auto hold = [&] {
            Timed t;
            const bool done = timedBackup(data, scratch.path(), t);
            holds.push_back(t.hold);
            return done;
        };
        if (!warmed || !alternately(3, [&] { return timedCp(cps); }, hold)) {
            state.SkipWithError("cp or the backup failed");
            return;
        }
        const Spread h(holds), c(cps);
        std::fprintf(stderr,
                     "hold of the backup of a register of %ld assets: %.3f/%.3f/%.3f s, cp of its databases to %s "
                     "%.3f/%.3f/%.3f s (min/median/max of 3), ratio of medians %.2f\n",
                     assets, h.min, h.median, h.max, data::BackupSpool::temporaryDirectory().c_str(), c.min, c.median,
                     c.max, h.median / c.median);
        state.counters["hold_median_s"] = h.median;
        state.counters["cp_median_s"] = c.median;
        state.counters["ratio_to_cp"] = h.median / c.median;
    }
}
BENCHMARK(BM_HoldBesideCopyingTheDatabases)->Iterations(1)->Unit(benchmark::kMillisecond);

// The files the second process posts to: two encrypted files of `records`
// records each, made once and kept in the temporary directory.
fs::path postingDataDirectory(int records)
{
    const fs::path data = fs::temp_directory_path() / ("tarvel-bench-backup-postings-" + std::to_string(records));
    const fs::path reg = data / "REG1";
    std::error_code ec;
    if (fs::exists(reg / "DONE", ec)) return data;
    fs::remove_all(data, ec);
    fs::create_directories(reg, ec);
    using namespace keyedtest;
    for (const char* name : {"ASS_MAST.DAT", "SALES.DAT"}) {
        platform::KeyedFile f(testDeclaration().owner("QUILMA").encrypt(), (reg / name).string());
        f.CREATE();
        f.OPEN(platform::AccessMode::Shared);
        if (platform::ERRORCODE()) return {};
        platform::LOGOUT(5, {&f});
        fill(f, "CNT", "", "0", 0);
        f.ADD();
        for (int i = 0; i < records; ++i) {
            fill(f, "D" + std::to_string(i), "", "row of the register", i);
            f.ADD();
        }
        platform::COMMIT();
        if (platform::ERRORCODE()) return {};
    }
    std::ofstream(reg / "DONE") << "made";
    return data;
}

// The backup directory at 10 MB/s: each write to the archive takes as long
// as its bytes need at that rate.
void slowWrite(std::size_t bytes) { std::this_thread::sleep_for(std::chrono::microseconds(bytes / 10)); }

void BM_BackupWhileAnotherProcessPosts(benchmark::State& state)
{
    const bool slowed = state.range(0) != 0;
    const fs::path data = postingDataDirectory(quick() ? 5000 : 50000);
    if (data.empty()) {
        state.SkipWithError("the data directory could not be made");
        return;
    }
    testsupport::ScratchDir scratch("tarvel-backup-bench");
    const DatabasesCp timedCp(data);
    for (auto _ : state) {
        // cp of the same databases, with nobody posting (one untimed first).
        std::vector<double> cps, unused;
        if (!timedCp(unused) || !timedCp(cps) || !timedCp(cps) || !timedCp(cps)) {
            state.SkipWithError("cp failed");
            return;
        }
        // Posts until told to stop, then tells its longest posting and the
        // longest any posting waited for a lock, in microseconds.
        testsupport::Child poster([&](testsupport::Child& parent) {
            using namespace keyedtest;
            testsupport::timeLockWaits();
            platform::KeyedFile a(testDeclaration().owner("QUILMA").encrypt(), (data / "REG1/ASS_MAST.DAT").string());
            platform::KeyedFile b(testDeclaration().owner("QUILMA").encrypt(), (data / "REG1/SALES.DAT").string());
            a.OPEN(platform::AccessMode::Shared);
            b.OPEN(platform::AccessMode::Shared);
            if (platform::ERRORCODE()) {
                std::fprintf(stderr, "posting process: the files cannot be opened: %s\n", platform::ERROR().c_str());
                return 1;
            }
            double longestPosting = 0, longestWait = 0;
            for (long n = 0;; ++n) {
                const auto t0 = Clock::now();
                const auto waited = testsupport::lockWaited();
                if (!countUp(2, {&a, &b})) {
                    std::fprintf(stderr, "posting process: a posting failed: %d %s\n", platform::ERRORCODE(),
                                 platform::ERROR().c_str());
                    return 2;
                }
                longestPosting = std::max(longestPosting, since(t0));
                longestWait = std::max(longestWait, (testsupport::lockWaited() - waited).count());
                if (n == 0) parent.send('p');
                char stop = 0;
                if (parent.receive(stop, std::chrono::milliseconds(0))) break;
            }
            parent.sendLine(std::to_string(long(longestPosting * 1e6)));
            parent.sendLine(std::to_string(long(longestWait * 1e6)));
            return 0;
        });
        if (poster.receive() != 'p') {
            std::fprintf(stderr, "the posting process ended with %d\n", poster.wait());
            state.SkipWithError("the posting process did not post");
            return;
        }
        std::vector<double> times, holds;
        bool ok = true;
        data::BackupArchive::setArchiveWriteHook(slowed ? slowWrite : nullptr);
        for (int i = 0; ok && i < 3; ++i) {
            Timed t;
            ok = timedBackup(data, scratch.path(), t);
            times.push_back(t.whole);
            holds.push_back(t.hold);
        }
        data::BackupArchive::setArchiveWriteHook(nullptr);
        poster.send('s');
        const std::string longestPosting = poster.receiveLine(std::chrono::minutes(1));
        const std::string longestWait = poster.receiveLine(std::chrono::minutes(1));
        if (!ok || poster.wait() != 0) {
            state.SkipWithError("the backup or the postings failed");
            return;
        }
        const Spread b(times), h(holds), c(cps);
        const double postingMs = std::stod(longestPosting) / 1000, waitMs = std::stod(longestWait) / 1000;
        std::fprintf(stderr,
                     "backup of two files of %s while another process posts%s: backup %.3f/%.3f/%.3f s, hold "
                     "%.0f/%.0f/%.0f ms (min/median/max of 3), cp of its databases %.0f/%.0f/%.0f ms, hold to cp "
                     "ratio of medians %.2f; longest posting %.0f ms, longest wait of a posting for a lock %.0f ms\n",
                     quick() ? "5,000 records" : "50,000 records",
                     slowed ? ", the backup directory at 10 MB/s" : "", b.min, b.median, b.max, h.min * 1000,
                     h.median * 1000, h.max * 1000, c.min * 1000, c.median * 1000, c.max * 1000, h.median / c.median,
                     postingMs, waitMs);
        state.counters["backup_median_s"] = b.median;
        state.counters["longest_hold_ms"] = h.max * 1000;
        state.counters["cp_median_ms"] = c.median * 1000;
        state.counters["hold_ratio_to_cp"] = h.median / c.median;
        state.counters["longest_posting_ms"] = postingMs;
        state.counters["longest_wait_ms"] = waitMs;
    }
}
BENCHMARK(BM_BackupWhileAnotherProcessPosts)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BackupOfOneLargeFile(benchmark::State& state)
{
    const std::uint64_t bytes = quick() ? 64ULL << 20 : 2ULL << 30;
    compare(state, oneFileDataDirectory(bytes), ("one file of " + std::to_string(bytes >> 20) + " MiB").c_str());
}
BENCHMARK(BM_BackupOfOneLargeFile)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
