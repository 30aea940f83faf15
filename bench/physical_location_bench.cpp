// The physical location report over a large register: the location index
// built on the shared file, the pass in location order into page files, and
// the same records read in file order for comparison.
#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "platform/files/transaction.h"
#include "platform/reports/page_queue.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "reports/physical_location.h"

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

// Any value of TARVEL_BENCH_QUICK, even an empty one, makes the register hold 2,000 assets,
// because only the variable's presence is checked; without it the register holds 100,000.
long assetCount() { return std::getenv("TARVEL_BENCH_QUICK") ? 2000 : 100000; }

// A throwaway register in a temporary directory. It points five keyed files there and keeps each
// one counted open for the object's lifetime. It adds one group, cost centre and department with
// code 1, then adds assetCount assets that refer to them.
struct Register {
    fs::path dir;
    std::vector<data::FileUse> uses;

    Register()
    {
        // The process id keeps concurrent runs apart, and remove_all clears anything left from an
        // earlier run under the same name.
        dir = fs::temp_directory_path() / ("tarvel-location-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Files opened below get a do-nothing upgrade function, and the destructor puts back null.
        data::setUpgradeFileFunction([](KeyedFile&) {});
        const std::pair<KeyedFile*, const char*> files[] = {
            {&model::AssetMaster(), "ASS_MAST.DAT"}, {&model::Control(), "CNTRL.DAT"},
            {&model::Group(), "GROUPS.DAT"},         {&model::CostCentre(), "COSTCNTR.DAT"},
            {&model::Department(), "DEPTMENT.DAT"}};
        // Each file is renamed into the scratch directory before its FileUse is taken, so the
        // counted open refers to the scratch copy.
        for (auto [file, name] : files) {
            file->setName((dir / name).string());
            uses.emplace_back(*file);
        }
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Plant";
        model::Group().ADD();
        model::CostCentre().CLEAR();
        model::COS().CC_CODE() = 1;
        model::COS().CC_DESC() = "Head Office";
        model::CostCentre().ADD();
        model::Department().CLEAR();
        model::DEP().DP_CODE() = 1;
        model::DEP().DP_DESC() = "Works";
        model::Department().ADD();
        // One transaction covers every asset add until the COMMIT below.
        LOGOUT(30, {&model::AssetMaster()});
        for (long i = 0; i < assetCount(); ++i) {
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = std::to_string(100000 + i);
            ass.DESC() = "Benchmark asset " + std::to_string(i);
            ass.GROUP() = 1;
            ass.COSTCNTRNO() = 1;
            ass.DEPTNO() = 1;
            ass.QTY() = Decimal(1);
            // Locations are spread over up to 997 rooms in an order unrelated to asset number, so
            // location order differs from file order. For example, i=1 gives 7919 % 997 = 940,
            // which is "Room 940", and i=2 gives 15838 % 997 = 883.
            ass.LOCATION() = "Room " + std::to_string((i * 7919) % 997);
            ass.BUYDATE() = DATE(5, 1, 2020);
            model::AssetMaster().ADD();
        }
        COMMIT();
    }

    ~Register()
    {
        // The uses are released before the directory is removed, so the files are closed when
        // their disk copies go.
        uses.clear();
        data::setUpgradeFileFunction(nullptr);
        fs::remove_all(dir);
    }
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_PhysicalLocation(benchmark::State& state)
{
    // The register is built before the timed loop, so its setup is not part of any phase's time.
    Register reg;
    const reports::ReportSetting setting{"Benchmark Company", DATE(2, 28, 2026), DATE(8, 3, 2025), 0};
    // Each of the four pairs runs from an empty string to "ZZZZ", so every location is taken in.
    const reports::LocationRanges ranges{"", "ZZZZ", "", "ZZZZ", "", "ZZZZ", "", "ZZZZ"};
    for (auto _ : state) {
        // Every record in file order.
        auto t0 = std::chrono::steady_clock::now();
        long read = 0;
        KeyedFile& assets = model::AssetMaster();
        assets.SET();
        // NEXT sets ERRORCODE non-zero at the end of the file. The end-of-file error is then
        // cleared so it does not carry into the index build.
        for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) ++read;
        clearError();
        const double fileOrder = seconds(t0);

        t0 = std::chrono::steady_clock::now();
        reports::buildLocationIndex();
        const double index = seconds(t0);

        t0 = std::chrono::steady_clock::now();
        PageQueue pages;
        {
            auto pass = reports::makeLocationPass(ranges, setting);
            pass->open(pages);
            while (pass->step()) {
            }
            pass->finish();
        }
        const double printed = seconds(t0);

        state.counters["assets"] = static_cast<double>(read);
        state.counters["index_s"] = index;
        state.counters["pages_s"] = printed;
        state.counters["pages"] = static_cast<double>(pages.size());
        state.counters["file_order_s"] = fileOrder;
        // This compares the whole report with a plain read. For example, index 0.2 s plus pages
        // 0.6 s over a 0.1 s file-order read gives 8.
        state.counters["ratio_to_file_order"] = (index + printed) / fileOrder;
        freePageQueue(pages);
    }
}
BENCHMARK(BM_PhysicalLocation)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
