// The full recalculation of a register as the Main menu starts it (only
// AssetMaster open beforehand: the run opens the files its calculations
// read), in steps of 25 records without the window's timer pacing, beside
// reading and writing the same records without calculating.
#include "bench_register.h"
#include "register_passes.h"
#include "engine/batch_recalculation.h"
#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/files/transaction.h"
#include "platform/files/view.h"
#include "data/data_file_open.h"
#include "data/file_use.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using benchsupport::assetCount;

struct Register : benchsupport::BenchRegister {
    Register()
        : BenchRegister("recalc", {{&model::AssetMaster(), "ASS_MAST.DAT"},
                                   {&model::Control(), "CNTRL.DAT"},
                                   {&model::Variation(), "VAR_WRIT.DAT"},
                                   {&model::TaxVariation(), "TXVAR_WR.DAT"},
                                   {&model::TaxOverides(), "TXOVR_WR.DAT"}})
    {
        addSettings(DATE(6, 30, 2024));
        engine::LoadFinancialYear();

        // Every 50th asset on the tax-override list.
        LOGOUT(30, {&model::TaxOverides()});
        for (long i = 0; i < assetCount(); i += 50) {
            model::TaxOverides().CLEAR();
            model::OVR().ASSETNO() = benchsupport::assetNumber(i);
            model::TaxOverides().ADD();
        }
        COMMIT();
        addAssets([](long i, auto& ass) {
            const int bookCodes[] = {1, 2, 3, 4, 7};
            ass.DEP_TYPE() = bookCodes[i % 5];
            ass.DEP_RATE() = Decimal(10 + i % 20);
            ass.COST_PRICE() = Decimal(1000 + i % 5000) + Decimal(i % 100) / 100;
            ass.NO_YEARS() = 5;
            const int taxCodes[] = {1, 2, 4, 5};   // no schedules here: no variable write-off
            ass.TAX_TYPE() = taxCodes[i % 4];
            ass.TAX_RATE() = Decimal(20);
            ass.TAX_COST() = ass.COST_PRICE();
            ass.DEPBEGDT() = DATE(static_cast<int>(i % 12) + 1, 10, 2020 + static_cast<int>(i % 4));
            ass.TAXBEGDT() = static_cast<long long>(ass.DEPBEGDT());
        });
        // As the menu leaves them: only AssetMaster open.
        uses.erase(uses.begin() + 1, uses.end());
    }
};

// Wall-clock and CPU seconds of one pass.
struct Timing {
    double wall = 0;
    double cpu = 0;
};

template <class Pass>
Timing timed(Pass pass)
{
    const auto wall0 = std::chrono::steady_clock::now();
    const std::clock_t cpu0 = std::clock();
    pass();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count(),
            static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC};
}


// The run as the menu's progress window drives it, a step per timer event.
void recalculate()
{
    if (!benchsupport::recalculate()) std::abort();
}

void BM_RecalculateRegister(benchmark::State& state)
{
    Register reg;
    benchsupport::readAndWriteInSteps();   // warms the file and the caches for both
    for (auto _ : state) {
        // The plain pass before and after the run; the quicker one counts.
        const Timing before = timed([] { benchsupport::readAndWriteInSteps(); });
        const Timing recalc = timed(recalculate);
        const Timing after = timed([] { benchsupport::readAndWriteInSteps(); });
        const double plainWall = std::min(before.wall, after.wall);
        const double plainCpu = std::min(before.cpu, after.cpu);

        state.counters["assets"] = static_cast<double>(assetCount());
        state.counters["assets_per_s"] = static_cast<double>(assetCount()) / recalc.wall;
        state.counters["read_write_per_s"] = static_cast<double>(assetCount()) / plainWall;
        state.counters["ratio_to_read_write"] = recalc.wall / plainWall;
        state.counters["cpu_ratio_to_read_write"] = recalc.cpu / plainCpu;
    }
}
BENCHMARK(BM_RecalculateRegister)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
