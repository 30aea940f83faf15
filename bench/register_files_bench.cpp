// What users wait for in the register files: opening every file of a
// register and closing it again (a procedure's counted uses; goal at least
// 200 times a second), and saving a changed group code that the
// referential-integrity update carries into its assets (10,000 assets;
// 1,000 with TARVEL_BENCH_QUICK=1), reported beside the same writes made
// directly, as a batch process would, and as the ratio of the two. Times
// and rates are on the clock (UseRealTime): opening a file waits on the disk,
// which CPU time would hide.
#include "data/file_use.h"
#include "data/referential_integrity.h"
#include "data/register_names.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/file_table.h"
#include "model/globals.h"
#include "model/record_buffer.h"

#include "platform/values/errors.h"
#include "platform/files/transaction.h"

#include "tests/support/scratch_dir.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace platform;

namespace {

const bool quick = [] {
    const char* q = std::getenv("TARVEL_BENCH_QUICK");
    return q && *q && *q != '0';
}();
const int assetCount = quick ? 1000 : 10000;

std::string madeDirectory(const std::filesystem::path& p)
{
    std::filesystem::create_directory(p);
    return p.string();
}

// A scratch register (and Windows directory, which takes the crash marker).
struct Register {
    testsupport::ScratchDir scratch{"tarvel-bench"};
    std::filesystem::path root = scratch.path();
    testsupport::WindowsDirectory windirSetting{madeDirectory(root / "win")};

    Register()
    {
        model::GLO_RegisterPath = root.string();
        data::SetRegisterFileNames();
        for (const model::FileEntry& e : model::fileTable())
            if (e.home == model::FileHome::RegisterDirectory) e.file().CREATE();
    }
    ~Register()
    {
        for (const model::FileEntry& e : model::fileTable()) e.file().CLOSE();
    }
};

std::vector<KeyedFile*> registerFiles()
{
    std::vector<KeyedFile*> out;
    for (const model::FileEntry& e : model::fileTable())
        if (e.home == model::FileHome::RegisterDirectory) out.push_back(&e.file());
    return out;
}

void BM_OpenAndCloseEveryRegisterFile(benchmark::State& state)
{
    Register reg;
    const auto files = registerFiles();
    for (auto _ : state) {
        std::vector<data::FileUse> uses;
        uses.reserve(files.size());
        for (KeyedFile* f : files) uses.emplace_back(*f);
    }
    state.counters["files"] = double(files.size());
    state.counters["registers_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenAndCloseEveryRegisterFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same files opened and closed by the file verbs alone, without the
// open routine's crash marker (two writes into the marker per file): the part of the
// time above that the marker takes.
void BM_OpenAndCloseEveryRegisterFileWithoutMarker(benchmark::State& state)
{
    Register reg;
    const auto files = registerFiles();
    for (auto _ : state) {
        for (KeyedFile* f : files) f->OPEN(AccessMode::Shared);
        for (KeyedFile* f : files) f->CLOSE();
    }
    state.counters["registers_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OpenAndCloseEveryRegisterFileWithoutMarker)->Unit(benchmark::kMillisecond)->UseRealTime();

// The register with one group of assetCount assets, counted open.
struct GroupOfAssets {
    Register reg;
    std::vector<data::FileUse> uses;

    GroupOfAssets()
    {
        for (KeyedFile* f : registerFiles()) uses.emplace_back(*f);
        model::GroupRecord g;
        g.GRP_CODE().set(1);
        g.GRP_DESC() = "Plant";
        model::storeRecord(g, model::Group());
        model::Group().ADD();
        model::AssetMaster().STREAM();
        model::AssetMasterRecord a;
        for (int i = 0; i < assetCount; ++i) {
            a.ASSETNO() = "A" + std::to_string(i);
            a.GROUP().set(1);
            a.DESC() = "asset";
            model::storeRecord(a, model::AssetMaster());
            model::AssetMaster().ADD();
        }
        model::AssetMaster().FLUSH();
    }
    // Reads the group with the code, as its form does.
    static void readGroup(int code)
    {
        model::GroupRecord g;
        g.GRP_CODE().set(code);
        model::storeRecord(g, model::Group());
        model::Group().WATCH();
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        if (ERRORCODE() != 0) throw std::runtime_error("group not found: " + ERROR());
    }
    static void setGroupCode(int code)
    {
        model::GroupRecord g;
        model::loadRecord(model::Group(), g);
        g.GRP_CODE().set(code);
        model::storeRecord(g, model::Group());
    }
};

double plainSeconds = 0;   // per change, from the direct writes

// The same writes without the routine: in one transaction, the group and
// every asset that carries its code, read in file order.
void BM_GroupCodeChangeDirect(benchmark::State& state)
{
    GroupOfAssets reg;
    int from = 1, to = 2;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        LOGOUT(2, {&model::Group(), &model::AssetMaster()});
        GroupOfAssets::readGroup(from);
        GroupOfAssets::setGroupCode(to);
        model::Group().PUT();
        KeyedFile& assets = model::AssetMaster();
        model::AssetMasterRecord a;
        for (assets.SET(), assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
            model::loadRecord(assets, a);
            if (a.GROUP().toInteger() != from) continue;
            a.GROUP().set(to);
            model::storeRecord(a, assets);
            assets.PUT();
        }
        COMMIT();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::swap(from, to);
    }
    plainSeconds = total / double(state.iterations());
    state.counters["assets"] = assetCount;
}
BENCHMARK(BM_GroupCodeChangeDirect)->Unit(benchmark::kMillisecond)->Iterations(quick ? 3 : 5)->UseRealTime();

void BM_GroupCodeChangeThroughRIUpdateGroup(benchmark::State& state)
{
    GroupOfAssets reg;
    int from = 1, to = 2;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        GroupOfAssets::readGroup(from);
        data::RISaveLinksGroup();
        GroupOfAssets::setGroupCode(to);
        if (data::RIUpdateGroup() != 0) state.SkipWithError("the update failed");
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::swap(from, to);
    }
    state.counters["assets"] = assetCount;
    if (plainSeconds > 0) state.counters["ratio_to_direct"] = total / double(state.iterations()) / plainSeconds;
}
BENCHMARK(BM_GroupCodeChangeThroughRIUpdateGroup)->Unit(benchmark::kMillisecond)->Iterations(quick ? 3 : 5)->UseRealTime();

}  // namespace
