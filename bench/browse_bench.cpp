// A browse page on the asset file: locating by a key value and filling a
// page of rows, beside raw keyed reads of the same rows; and the thumb
// jump (a step value put into the key, then the locate). Registers of
// 1,000 and (argument 0) 1,000,000 assets, 20,000 with TARVEL_BENCH_QUICK.
#include "model/asset_master.h"
#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"
#include "platform/values/record_codec.h"
#include "platform/windows/window.h"
#include "tests/support/scratch_dir.h"
#include "ui/page_loader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>

using namespace platform;

namespace {

constexpr int Rows = 10;

long large() { return std::getenv("TARVEL_BENCH_QUICK") ? 20000 : 1000000; }

std::string assetNumber(long i) { return std::to_string(10000000 + i); }

// A register of `count` assets numbered 10000000 upward, built once.
struct Assets {
    testsupport::ScratchDir dir{"tarvel-browse-bench"};
    std::unique_ptr<KeyedFile> file;
    long count = 0;

    explicit Assets(long n) : count(n)
    {
        file = std::make_unique<KeyedFile>(model::assetMasterDeclaration(), dir.path() + "/ASS_MAST.DAT");
        file->CREATE();
        file->OPEN(AccessMode::Shared);
        const FieldInfo& no = file->declaration().fieldRows()[std::size_t(file->declaration().fieldIndex("ASS:ASSETNO"))];
        for (long start = 0; start < n; start += 50000) {
            LOGOUT(60, {file.get()});
            for (long i = start; i < std::min(n, start + 50000); ++i) {
                file->CLEAR();
                writeText(no, reinterpret_cast<std::uint8_t*>(file->record().data()) + no.offset, assetNumber(i));
                file->ADD();
            }
            COMMIT();
        }
    }

    static Assets& of(long n)
    {
        static std::map<long, std::unique_ptr<Assets>> built;
        auto& a = built[n];
        if (!a) a = std::make_unique<Assets>(n);
        return *a;
    }
};

// A page-loaded list of Rows rows over the file (the window is declared,
// not shown: the loader needs only its list).
struct Page {
    Window window{WINDOW("Assets").controls({LIST().at(0, 0, 100, (Rows + 1) * ListRowHeight).name("?List")
                                                 .format("40L~Asset~@s8@").imm()})};
    ui::PageLoader loader;

    explicit Page(KeyedFile& file) : loader(file, {"ASS:ASSETNO", "ASS:DESC"})
    {
        loader.attach(window, window.FEQ("?List"), 0, 0);
        loader.setOrder({file.KEY("ASS:ASS_NO"), "ASS:ASSETNO", true, true, 4});
        loader.reset();
    }
};

void putNumber(KeyedFile& file, const std::string& number)
{
    const FieldInfo& no = file.declaration().fieldRows()[std::size_t(file.declaration().fieldIndex("ASS:ASSETNO"))];
    file.CLEAR();
    writeText(no, reinterpret_cast<std::uint8_t*>(file.record().data()) + no.offset, number);
}

void BM_BrowsePageLocate(benchmark::State& state)
{
    Assets& assets = Assets::of(state.range(0) ? state.range(0) : large());
    Page page(*assets.file);
    std::mt19937 random(7);
    for (auto _ : state) {
        putNumber(*assets.file, assetNumber(long(random() % std::uint32_t(assets.count))));
        page.loader.locate(ui::PageLoader::OnValue);
        benchmark::DoNotOptimize(page.loader.count());
    }
    if (page.loader.count() != Rows) state.SkipWithError("the page is not full");
    state.counters["assets"] = double(assets.count);
}
BENCHMARK(BM_BrowsePageLocate)->Arg(1000)->Arg(0)->Unit(benchmark::kMicrosecond);

// The same rows read straight from the keyed file: positioned on the key
// value, then a page of NEXTs.
void BM_RawKeyedPage(benchmark::State& state)
{
    Assets& assets = Assets::of(state.range(0) ? state.range(0) : large());
    KeyedFile& file = *assets.file;
    const KeyId key = file.KEY("ASS:ASS_NO");
    std::mt19937 random(7);
    for (auto _ : state) {
        putNumber(file, assetNumber(long(random() % std::uint32_t(assets.count))));
        file.SET(key, key);
        for (int i = 0; i < Rows; ++i) file.NEXT();
        benchmark::DoNotOptimize(file.record().data());
    }
    state.counters["assets"] = double(assets.count);
}
BENCHMARK(BM_RawKeyedPage)->Arg(1000)->Arg(0)->Unit(benchmark::kMicrosecond);

// The thumb dragged to a random position: the step's value put into the
// key, then the locate. The steps are built once, as the browse does after
// each reload.
void BM_ThumbJump(benchmark::State& state)
{
    Assets& assets = Assets::of(state.range(0) ? state.range(0) : large());
    Page page(*assets.file);
    page.loader.refresh(ui::PageLoader::OnTop);
    page.loader.buildSteps();
    const int list = page.window.FEQ("?List");
    std::mt19937 random(11);
    for (auto _ : state) {
        page.window.setProp(list, Prop::VScrollPos, 2 + int(random() % 97));
        page.loader.thumb();
        benchmark::DoNotOptimize(page.loader.count());
    }
    state.counters["assets"] = double(assets.count);
}
BENCHMARK(BM_ThumbJump)->Arg(1000)->Arg(0)->Unit(benchmark::kMicrosecond);

// Building the steps: two reads whatever the file's size.
void BM_BuildSteps(benchmark::State& state)
{
    Assets& assets = Assets::of(state.range(0) ? state.range(0) : large());
    Page page(*assets.file);
    for (auto _ : state) page.loader.buildSteps();
}
BENCHMARK(BM_BuildSteps)->Arg(1000)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
