// The file upgrade converting a register of assets to a new structure
// (records a second), beside a plain copy of the same records into a file
// of the same structure (the ratio is the conversion's own cost); and the
// file managers' key build, key by key with its progress reports, beside
// one build of every key without them.
#include "admin/file_maintenance.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "upgrade/upgrade_file.h"
#include "upgrade/upgrade_library.h"

#include "tests/support/field_row.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace platform;
using testsupport::row;
namespace fs = std::filesystem;

namespace {

bool quick() { return std::getenv("TARVEL_BENCH_QUICK") != nullptr; }

// An asset record of the older structure and of the current one (a GUID
// added, the description widened, the cost given more digits).
FileDeclaration assets(bool current)
{
    FileDeclaration d("AssetMaster", "ASS");
    d.create().thread();
    std::uint32_t at = 0;
    std::vector<FieldInfo> rows;
    const auto add = [&](const char* name, FieldType t, std::uint32_t size, std::uint8_t places = 0) {
        rows.push_back(row(name, t, size, at, places));
        at += size;
    };
    if (current) add("ASS:GUID", FieldType::String, 16);
    add("ASS:ASSETNO", FieldType::Long, 4);
    add("ASS:DESC", FieldType::String, current ? 60 : 40);
    add("ASS:GROUP", FieldType::String, 25);
    add("ASS:COSTCENTRE", FieldType::String, 25);
    add("ASS:COST", FieldType::Decimal, current ? 8 : 7, 2);
    add("ASS:ACQUIRED", FieldType::Long, 4);
    add("ASS:RATE", FieldType::Decimal, 4, 2);
    add("ASS:BOOKVALUE", FieldType::Decimal, 7, 2);
    add("ASS:LOCATION", FieldType::String, 30);
    d.fields(rows);
    d.key("ASS:ASSETNO_KEY", {"ASS:ASSETNO"});
    d.key("ASS:DESC_KEY", {"ASS:DESC"}, KeyFlag::Dup | KeyFlag::Nocase);
    d.key("ASS:GROUP_KEY", {"ASS:GROUP", "ASS:ASSETNO"}, KeyFlag::Dup);
    return d;
}

FileDeclaration stub(const char* driver)
{
    FileDeclaration d("Stub", "STB");
    d.driver(driver);
    d.fields({row("STB:X", FieldType::Byte, 1, 0)});
    return d;
}

struct Scratch {
    fs::path dir = fs::temp_directory_path() / ("tarvel-upgrade-bench-" + std::to_string(::getpid()));
    Scratch()
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string file(const char* name) const { return (dir / name).string(); }
};

void fill(KeyedFile& f, long records)
{
    f.CREATE();
    f.OPEN(AccessMode::Exclusive);
    f.STREAM();
    for (long n = 1; n <= records; ++n) {
        f.CLEAR();
        std::string& r = f.record();
        std::memcpy(r.data(), &n, 4);
        const std::string desc = "Asset number " + std::to_string(n);
        r.replace(4, desc.size(), desc);
        r.replace(44, 5, n % 2 ? "PLANT" : "CARS ");
        f.APPEND();
    }
    f.FLUSH();
    f.BUILD();
    f.CLOSE();
}

void BM_ConvertAssets(benchmark::State& state)
{
    const long records = quick() ? 2000 : 100000;
    for (auto _ : state) {
        state.PauseTiming();
        Scratch scratch;
        const std::string name = scratch.file("ASS_MAST.DAT");
        {
            KeyedFile old(assets(false), name);
            fill(old, records);
        }
        KeyedFile qln(stub("Qln")), tps(stub("Tps"));
        for (int version : {0, 1}) {
            upgrade::UpgradeLibrary history;
            history.AddDriver(qln, "Qln");
            history.AddDriver(tps, "Tps");
            history.SetUPGPath(scratch.dir.string(), false);
            KeyedFile f(assets(version == 1));
            history.UsingFile(f, version, "AssetMaster", "ASS");
        }
        upgrade::UpgradeLibrary library;
        library.AddDriver(qln, "Qln");
        library.AddDriver(tps, "Tps");
        library.SetUPGPath(scratch.dir.string(), false);
        KeyedFile current(assets(true), name);
        library.UsingFile(current, 1, "AssetMaster", "ASS");
        state.ResumeTiming();
        if (upgrade::upgradeFile(library, current, 0) != upgrade::UpgradeOutcome::Converted)
            state.SkipWithError("not converted");
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_ConvertAssets)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same records read and appended into a file of their own structure,
// keys built at the end: what a conversion costs without converting.
void BM_PlainCopyOfAssets(benchmark::State& state)
{
    const long records = quick() ? 2000 : 100000;
    for (auto _ : state) {
        state.PauseTiming();
        Scratch scratch;
        KeyedFile source(assets(false), scratch.file("ASS_MAST.DAT"));
        fill(source, records);
        state.ResumeTiming();
        KeyedFile copy(assets(false), scratch.file("COPY.DAT"));
        copy.CREATE();
        copy.OPEN(AccessMode::Exclusive);
        copy.STREAM();
        source.OPEN(AccessMode::Exclusive);
        source.STREAM();
        source.SET();
        for (source.NEXT(); ERRORCODE() == 0; source.NEXT()) {
            copy.CLEAR();
            copy.record() = source.record();
            copy.APPEND();
        }
        copy.FLUSH();
        copy.BUILD();
        copy.CLOSE();
        source.CLOSE();
    }
    state.SetItemsProcessed(state.iterations() * records);
}
BENCHMARK(BM_PlainCopyOfAssets)->Unit(benchmark::kMillisecond)->Iterations(1);

// Build of every key: one BUILD (state.range(0) == 0), or key by key with
// the progress report the file managers' window shows between keys.
void BM_BuildKeys(benchmark::State& state)
{
    const long records = quick() ? 20000 : 1000000;
    Scratch scratch;
    const std::string name = scratch.file("ASS_MAST.DAT");
    {
        KeyedFile f(assets(false), name);
        fill(f, records);
    }
    KeyedFile file(assets(false), name);
    long reports = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            file.OPEN(AccessMode::Exclusive);
            file.SEND("FULLBUILD=on");
            file.BUILD();
            file.CLOSE();
        } else {
            admin::FileMaintenance manager(admin::FileManagerKind::NoRegister,
                                           [&](std::string_view) { return &file; });
            manager.ListQueue.resize(1);
            manager.ListQueue[0].FILENAME = "Company";
            manager.runAction("Build", 0, [&](const admin::ProgressReport&) {
                ++reports;
                return false;
            });
        }
        if (ERRORCODE() != 0) state.SkipWithError(ERROR().c_str());
    }
    state.SetItemsProcessed(state.iterations() * records);
    state.counters["progress_reports"] = double(reports);
}
BENCHMARK(BM_BuildKeys)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
