// The full recalculation of a register without the window's timer pacing,
// beside reading and writing the same records without calculating.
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

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

long assetCount() { return std::getenv("TARVEL_BENCH_QUICK") ? 2000 : 100000; }

struct Register {
    fs::path dir;
    std::vector<data::FileUse> uses;

    Register()
    {
        dir = fs::temp_directory_path() / ("tarvel-recalc-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        data::setUpgradeFileFunction([](KeyedFile&) {});
        const std::pair<KeyedFile*, const char*> files[] = {
            {&model::AssetMaster(), "ASS_MAST.DAT"}, {&model::Control(), "CNTRL.DAT"},
            {&model::Variation(), "VAR_WRIT.DAT"},   {&model::TaxVariation(), "TXVAR_WR.DAT"},
            {&model::TaxOverides(), "TXOVR_WR.DAT"}};
        for (auto [file, name] : files) {
            file->setName((dir / name).string());
            uses.emplace_back(*file);
        }
        model::Control().CLEAR();
        model::CNT().YEAR_END() = DATE(6, 30, 2024);
        model::CNT().DEPR_IND() = "N";
        model::CNT().TAX_IND() = "N";
        model::Control().ADD();
        engine::LoadFinancialYear();

        const int bookCodes[] = {1, 2, 3, 4, 7};
        LOGOUT(30, {&model::AssetMaster()});
        for (long i = 0; i < assetCount(); ++i) {
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = std::to_string(100000 + i);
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
            model::AssetMaster().ADD();
        }
        COMMIT();
    }

    ~Register()
    {
        uses.clear();
        data::setUpgradeFileFunction(nullptr);
        fs::remove_all(dir);
    }
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_RecalculateRegister(benchmark::State& state)
{
    Register reg;
    for (auto _ : state) {
        // Reading and writing every record without calculating.
        auto t0 = std::chrono::steady_clock::now();
        {
            View view(model::AssetMaster());
            view.setOrder(model::AssetMaster().KEY("ASS:ASS_NO"));
            view.OPEN();
            view.SET();
            // In steps of 25 records a transaction, as the run writes them.
            view.NEXT();
            bool atEnd = ERRORCODE() != 0;
            while (!atEnd) {
                LOGOUT(1, {&model::AssetMaster()});
                for (int i = 0; i < 25 && !atEnd; ++i) {
                    model::AssetMaster().PUT();
                    view.NEXT();
                    atEnd = ERRORCODE() != 0;
                }
                COMMIT();
            }
        }
        const double plain = seconds(t0);

        t0 = std::chrono::steady_clock::now();
        engine::RecalculationRun run(engine::RecalcJob::All);
        run.start();
        while (run.step(25) == engine::RecalculationRun::State::Reading) {
        }
        const double recalc = seconds(t0);

        state.counters["assets"] = static_cast<double>(assetCount());
        state.counters["assets_per_s"] = static_cast<double>(assetCount()) / recalc;
        state.counters["ratio_to_read_write"] = recalc / plain;
    }
}
BENCHMARK(BM_RecalculateRegister)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
