// The year end of a large register without the window's timer pacing: the
// roll-over beside reading and writing the same records in one transaction,
// and the whole year end (recalculation, roll-over, pack, recalculation).
// The pack after a roll-over on its logical thread, and the longest time
// the program does not answer meanwhile. Then the whole year end as the
// program runs it, through its windows (the
// pack on a logical thread of its own), in a process of its own: that
// process's peak memory and processor time are the year end's alone.
// TARVEL_BENCH_ASSETS sets the number of assets.
#include "bench_register.h"
#include "register_passes.h"
#include "engine/batch_recalculation.h"
#include "engine/calc_dep.h"
#include "engine/year_end.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/transaction.h"
#include "platform/windows/headless.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/threads.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/time_slice.h"
#include "data/data_file_open.h"
#include "data/file_use.h"
#include "ui/year_end_wizard.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using benchsupport::assetCount;

const std::vector<benchsupport::BenchRegister::NamedFile> openedFiles{
    {&model::AssetMaster(), "ASS_MAST.DAT"}, {&model::Control(), "CNTRL.DAT"},
    {&model::Variation(), "VAR_WRIT.DAT"},   {&model::TaxVariation(), "TXVAR_WR.DAT"},
    {&model::TaxOverides(), "TXOVR_WR.DAT"}};
const std::vector<benchsupport::BenchRegister::NamedFile> movementFiles{{&model::Sales(), "SALES.DAT"},
                                                                         {&model::Transfer(), "TRANSFER.DAT"}};

struct Register : benchsupport::BenchRegister {
    Register() : BenchRegister("year-end", openedFiles, movementFiles)
    {
        addSettings(DATE(6, 30, 2024));
        engine::LoadFinancialYear();

        // One in fifty removed, one in fifty a history copy, the rest active
        // with a year of amounts and indexed values.
        addAssets([](long i, auto& ass) {
            ass.INDICATOR() = i % 50 == 7 ? "D" : i % 50 == 9 ? "T" : " ";
            ass.DEP_TYPE() = 1;
            ass.DEP_RATE() = Decimal(10 + i % 20);
            ass.COST_PRICE() = Decimal(1000 + i % 5000);
            ass.TAX_TYPE() = 1;
            ass.TAX_RATE() = Decimal(20);
            ass.TAX_COST() = ass.COST_PRICE();
            ass.DEPBEGDT() = DATE(static_cast<int>(i % 12) + 1, 10, 2020 + static_cast<int>(i % 4));
            ass.TAXBEGDT() = static_cast<long long>(ass.DEPBEGDT());
            ass.QTY() = 1;
            ass.REP_VAL() = ass.COST_PRICE();
            ass.REPINDEX() = Decimal(105);
            ass.INS_VAL() = ass.COST_PRICE();
            ass.INSINDEX() = Decimal(110);
            for (int p = 1; p <= 12; ++p) {
                ass.DEPREC(p) = Decimal(10);
                ass.TAX(p) = Decimal(20);
            }
        });
    }
};

using benchsupport::recalculate;
using benchsupport::rollOver;
using benchsupport::seconds;

void BM_YearEnd(benchmark::State& state)
{
    Register reg;
    for (auto _ : state) {
        // Reading and writing every record in file order in one transaction.
        auto t0 = std::chrono::steady_clock::now();
        KeyedFile& assets = model::AssetMaster();
        const long records = assets.RECORDS();
        benchsupport::readAndWriteInOneTransaction();
        const double plain = seconds(t0);

        t0 = std::chrono::steady_clock::now();
        if (!rollOver()) state.SkipWithError("the roll-over did not commit");
        const double roll = seconds(t0);

        // The whole year end of the next year.
        t0 = std::chrono::steady_clock::now();
        bool ok = recalculate() && rollOver();
        assets.PACK();
        ok = ok && recalculate();
        const double whole = seconds(t0);
        if (!ok) state.SkipWithError("the year end did not complete");

        state.counters["assets"] = static_cast<double>(records);
        state.counters["rollover_assets_per_s"] = static_cast<double>(records) / roll;
        state.counters["rollover_ratio_to_read_write"] = roll / plain;
        state.counters["whole_year_end_s"] = whole;
    }
}
BENCHMARK(BM_YearEnd)->Iterations(1)->Unit(benchmark::kMillisecond);

// The pack as the year end runs it, on a logical thread of its own, while
// another thread takes its turns as the windows would: the longest time
// that thread waited for its turn, from the pack's start to its end, is how
// long the program did not answer. The pack of a small register (CI's
// quick run) fits in one of the program's 50 ms slices, and would show
// nothing but its own length: there the slices are 5 ms, so that the
// figure is the longest stretch the pack goes on without letting the
// others run (its looks' spacing, its last sync), as at full size.
void BM_PackLongestPause(benchmark::State& state)
{
    Register reg;
    if (!rollOver()) state.SkipWithError("the roll-over did not commit");
    const std::chrono::milliseconds programSlice = TimeSlice::length();
    const std::chrono::milliseconds slice = std::getenv("TARVEL_BENCH_QUICK") ? std::chrono::milliseconds(5)
                                                                              : programSlice;
    TimeSlice::setLength(slice);
    for (auto _ : state) {
        HeadlessDisplay display;
        Runtime runtime{display};
        Driver user{runtime, display};
        const auto t0 = std::chrono::steady_clock::now();
        FilePack pack(model::AssetMaster());
        std::chrono::steady_clock::duration longest{};
        long turns = 0;
        // Its first turn comes once the pack has let the others run (or
        // ended): that first wait counts too.
        runtime.START([&] {
            for (auto last = t0;; ++turns) {
                const auto now = std::chrono::steady_clock::now();
                longest = std::max(longest, now - last);
                last = now;
                if (pack.ended()) break;
                YIELD();
            }
        });
        user.run();
        if (!pack.packed()) state.SkipWithError("the pack did not complete");
        state.counters["assets"] = static_cast<double>(assetCount());
        state.counters["pack_s"] = seconds(t0);
        state.counters["slice_ms"] = static_cast<double>(slice.count());
        state.counters["turns"] = static_cast<double>(turns);
        state.counters["longest_pause_ms"] = std::chrono::duration<double, std::milli>(longest).count();
    }
    TimeSlice::setLength(programSlice);
}
BENCHMARK(BM_PackLongestPause)->Iterations(1)->Unit(benchmark::kMillisecond);

// The child's part: the year end of the register in `dir` through its
// windows, as Finish starts it; 0 when it completed.
int yearEndOf(const fs::path& dir)
{
    std::vector<data::FileUse> uses;
    for (const auto& [file, disk] : movementFiles) file->setName((dir / disk).string());
    for (const auto& [file, disk] : openedFiles) {
        file->setName((dir / disk).string());
        uses.emplace_back(*file);
    }
    engine::LoadFinancialYear();
    model::Control().SET();
    model::Control().NEXT();
    const DayNumber yearEnd = model::CNT().YEAR_END();
    benchsupport::runWithItsWindows([yearEnd] { ui::YearEndProcess(yearEnd); });
    return model::GLO_Response == 1 ? 0 : 1;
}

void BM_YearEndPeakMemory(benchmark::State& state)
{
    Register reg;
    reg.uses.clear();   // the child opens the files itself
    for (auto _ : state) {
        const pid_t child = ::fork();
        if (child == 0) {
            // A fresh process: nothing of this one's memory counts.
            ::execl("/proc/self/exe", "year_end_bench", "--year-end-of", reg.dir.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("the year end did not complete");
        const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
        state.counters["assets"] = static_cast<double>(assetCount());
        state.counters["peak_memory_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
        state.counters["user_cpu_s"] = seconds(usage.ru_utime);
        state.counters["system_cpu_s"] = seconds(usage.ru_stime);
    }
}
BENCHMARK(BM_YearEndPeakMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string_view(argv[1]) == "--year-end-of") return yearEndOf(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
