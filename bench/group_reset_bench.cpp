// The group-defaults reset over a large group without the window's timer
// pacing, beside the same writes made directly in one transaction (the
// recalculation that follows a reset apart).
#include "bench_register.h"
#include "engine/group_defaults.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/record_buffer.h"
#include "platform/files/transaction.h"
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

// A scratch register that holds one group, code 4, with every added asset in it. Each asset gets
// book type 1, a rate of 10, a quantity of 1 and a cost of 1000 plus i modulo 5000.
struct Register : benchsupport::BenchRegister {
    Register()
        : BenchRegister("group-reset", {{&model::AssetMaster(), "ASS_MAST.DAT"}, {&model::Group(), "GROUPS.DAT"}})
    {
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 4;
        model::GRP().GRP_DESC() = "Everything";
        model::Group().ADD();
        addAssets([](long i, auto& ass) {
            ass.GROUP() = 4;
            ass.DEP_TYPE() = 1;
            ass.DEP_RATE() = Decimal(10);
            ass.COST_PRICE() = Decimal(1000 + i % 5000);
            ass.QTY() = 1;
        });
    }
};

// Wall-clock seconds since the given point, as a double.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Times a direct rewrite of group 4 in one transaction, then times the stepped group reset over
// the same group, and reports the reset against the direct writes.
void BM_GroupReset(benchmark::State& state)
{
    Register reg;
    for (auto _ : state) {
        // The group's records in key order, each written once, in one transaction.
        auto t0 = std::chrono::steady_clock::now();
        KeyedFile& assets = model::AssetMaster();
        // Every PUT below runs inside this transaction and lands at the COMMIT, so the direct pass
        // is timed as a single transaction.
        LOGOUT(30, {&assets, &model::Group()});
        assets.CLEAR();
        // Clearing the record and setting only GROUP to 4 makes SET on the group key start at the
        // first record of group 4. The loop stops at the first record of another group or at any
        // error.
        model::ASS().GROUP() = 4;
        const KeyId byGroup = assets.KEY("ASS:GRP_NO");
        assets.SET(byGroup, byGroup);
        long written = 0;
        for (assets.NEXT(); ERRORCODE() == 0 && static_cast<long long>(model::ASS().GROUP()) == 4; assets.NEXT()) {
            // These values differ from the ones the reset writes next, so each pass changes every
            // record it touches.
            model::ASS().DEP_RATE() = Decimal(11);
            model::ASS().TAX_RATE() = Decimal(21);
            assets.PUT();
            ++written;
        }
        COMMIT();
        const double plain = seconds(t0);

        t0 = std::chrono::steady_clock::now();
        engine::GroupDefaults values;
        values.bookType = 2;
        values.bookRate = 12;
        values.taxType = 1;
        values.taxRate = 22;
        engine::GroupResetRun run(4, values);
        run.start();
        // Keeps calling step until the run leaves the Writing state. The outcome is checked just
        // below.
        while (run.step(25) == engine::GroupResetRun::State::Writing) {
        }
        const double reset = seconds(t0);
        // A run that ends in any state other than Committed is reported as an error, and the
        // counters are still filled in.
        if (run.state() != engine::GroupResetRun::State::Committed) state.SkipWithError("the reset did not commit");

        state.counters["assets"] = static_cast<double>(run.total());
        state.counters["reset_assets_per_s"] = static_cast<double>(run.total()) / reset;
        // A value above 1 means the reset was slower. For example, a 2 s reset against 0.5 s of
        // direct writes gives 4.
        state.counters["reset_ratio_to_direct_writes"] = reset / plain;
        state.counters["direct_written"] = static_cast<double>(written);
    }
}
// One iteration only, because each run rewrites the register's records.
BENCHMARK(BM_GroupReset)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
