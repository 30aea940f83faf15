// The year end of a large register without the window's timer pacing: the
// roll-over beside reading and writing the same records in one transaction,
// and the whole year end (recalculation, roll-over, pack, recalculation).
#include "bench_register.h"
#include "register_passes.h"
#include "engine/batch_recalculation.h"
#include "engine/calc_dep.h"
#include "engine/year_end.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/transaction.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "data/data_file_open.h"
#include "data/file_use.h"

#include <benchmark/benchmark.h>

#include <chrono>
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
        : BenchRegister("year-end",
                        {{&model::AssetMaster(), "ASS_MAST.DAT"},
                         {&model::Control(), "CNTRL.DAT"},
                         {&model::Variation(), "VAR_WRIT.DAT"},
                         {&model::TaxVariation(), "TXVAR_WR.DAT"},
                         {&model::TaxOverides(), "TXOVR_WR.DAT"}},
                        {{&model::Sales(), "SALES.DAT"}, {&model::Transfer(), "TRANSFER.DAT"}})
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

}  // namespace
