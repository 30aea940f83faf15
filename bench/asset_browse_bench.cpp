// The asset browse on large registers: a page of its rows (the filter,
// the group, cost-centre and department names and the note icon) in each
// of its five orders, at the start, mid-file and at a random record's key,
// beside the same number of rows read straight from the file, on
// demonstration registers of 10,000, 100,000 and 1,000,000 assets (2,000
// with TARVEL_BENCH_QUICK); and an asset's code change carrying 100
// movements, beside the same writes made directly in one transaction, on a
// register of 1,000,000 assets (20,000 with TARVEL_BENCH_QUICK).
#include "asset_browse_page.h"
#include "demo_register_cache.h"
#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/file_table.h"
#include "data/referential_integrity.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"
#include "platform/windows/window.h"
#include "register/asset_form.h"
#include "tests/support/scratch_dir.h"
#include "ui/page_loader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

long large() { return std::getenv("TARVEL_BENCH_QUICK") ? 20000 : 1000000; }
std::string assetNumber(long i) { return std::to_string(10000000 + i); }
const char* const Words[] = {"Forklift", "Delivery van", "Lathe", "Printer", "Desk", "Compressor", "Crane", "Server"};

std::vector<KeyedFile*> registerFiles()
{
    return {&model::AssetMaster(), &model::Group(),    &model::CostCentre(), &model::Department(),
            &model::Sales(),       &model::Transfer(), &model::TaxOverides(), &model::Variation(),
            &model::TaxVariation()};
}

// The register, built once: `count` assets over 20 groups, cost centres
// and departments, every tenth with notes and every hundredth disposed of
// (filtered out); asset 1 has 50 sales and 50 transfers.
struct Register {
    testsupport::ScratchDir dir{"tarvel-asset-browse-bench"};
    std::vector<data::FileUse> uses;
    long count;

    explicit Register(long n) : count(n)
    {
        int i = 0;
        for (KeyedFile* f : registerFiles()) {
            f->setName(dir.path() + "/F" + std::to_string(i++) + ".DAT");
            f->CREATE();
            uses.emplace_back(*f);
        }
        for (int code = 1; code <= 20; ++code) {
            model::Group().CLEAR();
            model::GRP().GRP_CODE() = code;
            model::GRP().GRP_DESC() = "Group " + std::to_string(code);
            model::Group().ADD();
            model::CostCentre().CLEAR();
            model::COS().CC_CODE() = code;
            model::COS().CC_DESC() = "Cost centre " + std::to_string(code);
            model::CostCentre().ADD();
            model::Department().CLEAR();
            model::DEP().DP_CODE() = code;
            model::DEP().DP_DESC() = "Department " + std::to_string(code);
            model::Department().ADD();
        }
        std::mt19937 random(3);
        for (long start = 0; start < n; start += 50000) {
            LOGOUT(60, {&model::AssetMaster()});
            for (long k = start; k < std::min(n, start + 50000); ++k) {
                model::AssetMaster().CLEAR();
                auto a = model::ASS();
                a.ASSETNO() = assetNumber(k);
                a.DESC() = std::string(Words[random() % 8]) + " " + std::to_string(random() % 100000);
                a.GROUP() = int(1 + random() % 20);
                a.COSTCNTRNO() = int(1 + random() % 20);
                a.DEPTNO() = int(1 + random() % 20);
                a.QTY() = k % 100 == 99 ? 0 : 1;
                if (k % 10 == 0) model::AssetMaster().memo("ASS:NOTES") = "Serviced yearly";
                model::AssetMaster().ADD();
            }
            COMMIT();
        }
        LOGOUT(60, {&model::Sales(), &model::Transfer()});
        for (int m = 0; m < 50; ++m) {
            model::Sales().CLEAR();
            model::SAL().ASSETNO() = assetNumber(1);
            model::Sales().ADD();
            model::Transfer().CLEAR();
            model::TRN().ASSETNO() = assetNumber(1);
            model::TRN().PERIOD() = m % 12 + 1;
            model::Transfer().ADD();
        }
        COMMIT();
    }

    static Register& get()
    {
        static Register r(large());
        return r;
    }
};

using benchsupport::Page;

// The demonstration registers the browse pages are measured on, made once
// by tarvel-demo-register (beside this program) in the temporary directory
// and kept there for later runs: 10,000, 100,000 and 1,000,000 assets
// (2,000 alone with TARVEL_BENCH_QUICK).
std::vector<long> demoSizes()
{
    if (std::getenv("TARVEL_BENCH_QUICK")) return {2000};
    return {10000, 100000, 1000000};
}

// The register of `count` assets: its directory, made when missing.
std::string demoRegister(long count)
{
    const std::filesystem::path data = benchsupport::cachedDemoDataDirectory(count);
    return data.empty() ? std::string() : (data / benchsupport::CachedDemoCode).string();
}

// The files the asset browse reads, named in the register's directory and
// counted open while it lives.
struct DemoFiles {
    std::vector<data::FileUse> uses;
    explicit DemoFiles(const std::string& dir)
    {
        data::setUpgradeFileFunction([](KeyedFile&) {});
        for (KeyedFile* f : {&model::AssetMaster(), &model::Group(), &model::CostCentre(), &model::Department()}) {
            for (const model::FileEntry& e : model::fileTable())
                if (&e.file() == f) f->setName(dir + "/" + std::string(e.diskName));
            uses.emplace_back(*f);
        }
    }
    ~DemoFiles()
    {
        uses.clear();
        data::setUpgradeFileFunction(nullptr);
    }
    bool open() const { return model::AssetMaster().isOpen(); }
};

// The register open now: kept from one benchmark to the next of the same
// size (an encrypted file's key is derived at its first open).
std::unique_ptr<DemoFiles>& openDemo()
{
    static std::unique_ptr<DemoFiles> files;
    return files;
}
DemoFiles& demoFiles(const std::string& dir)
{
    static std::string openDir;
    if (!openDemo() || openDir != dir) {
        openDemo().reset();
        openDemo() = std::make_unique<DemoFiles>(dir);
        openDir = dir;
    }
    return *openDemo();
}

// Args: the register's size, the order (1 to 5) and where the page is: 0
// the start, 1 mid-file (at the key of the middle record), 2 at the key of
// a random record (another one for the keyed reads). Each iteration fills the page as the browse does, then
// reads as many rows from the same key value straight from the file
// (SET at the key, NEXT for each row: no filter, names or icons); the two
// are timed apart and their ratio printed.
void BM_AssetBrowsePage(benchmark::State& state)
{
    const long count = state.range(0);
    const int order = int(state.range(1)), where = int(state.range(2));
    const std::string dir = demoRegister(count);
    if (dir.empty()) {
        state.SkipWithError("the demonstration register could not be made");
        return;
    }
    DemoFiles& files = demoFiles(dir);
    if (!files.open()) {
        state.SkipWithError("the demonstration register did not open");
        return;
    }
    KeyedFile& file = model::AssetMaster();
    const KeyId key = file.KEY(reg::assetBrowse().orders[std::size_t(order - 1)].key);
    const long records = file.RECORDS();
    Page page;
    page.order(order);
    std::mt19937 random(5);
    using Clock = std::chrono::steady_clock;
    Clock::duration paged{}, direct{};
    // A random page and its keyed reads start at records of their own, so
    // that neither finds the other's pages in the cache.
    const auto nextId = [&] { return where == 1 ? records / 2 + 1 : long(1 + random() % std::uint32_t(records)); };
    for (auto _ : state) {
        // The key values of the page's first record, in the buffer.
        const auto putKey = [&](long id) {
            if (where == 0) file.CLEAR();
            else file.GET("F" + std::to_string(id));
        };
        putKey(nextId());
        auto t0 = Clock::now();
        if (where == 0) {
            page.loader.reset();
            page.loader.refresh(ui::PageLoader::OnTop);
        } else {
            page.loader.locate(ui::PageLoader::OnValue);
        }
        paged += Clock::now() - t0;
        benchmark::DoNotOptimize(page.loader.count());

        putKey(nextId());
        t0 = Clock::now();
        if (where == 0) file.SET(key);
        else file.SET(key, key);
        for (int i = 0; i < page.loader.count(); ++i) file.NEXT();
        direct += Clock::now() - t0;
        benchmark::DoNotOptimize(file.record().data());
        clearError();
    }
    if (page.loader.count() != reg::assetBrowse().rows) state.SkipWithError("the page is not full");
    const double pageUs = std::chrono::duration<double, std::micro>(paged).count() / double(state.iterations());
    const double directUs = std::chrono::duration<double, std::micro>(direct).count() / double(state.iterations());
    state.counters["assets"] = double(count);
    state.counters["page_us"] = pageUs;
    state.counters["keyed_reads_us"] = directUs;
    state.counters["ratio_to_keyed_reads"] = pageUs / directUs;
}

void demoArgs(benchmark::internal::Benchmark* b)
{
    for (long size : demoSizes())
        for (int order = 1; order <= 5; ++order)
            for (int where = 0; where <= 2; ++where) b->Args({size, order, where});
}
BENCHMARK(BM_AssetBrowsePage)->Apply(demoArgs)->Unit(benchmark::kMicrosecond);

// Reads an asset under watch with its links saved, as the browse and form do.
void readForChange(const std::string& number)
{
    model::AssetMaster().CLEAR();
    model::ASS().ASSETNO() = number;
    model::AssetMaster().WATCH();
    model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
    data::RISaveLinksAssetMaster();
}

// Asset 1's code changed and changed back: each change renames the record
// and carries 50 sales and 50 transfers in one transaction.
void BM_AssetCodeChange(benchmark::State& state)
{
    openDemo().reset();
    Register::get();
    std::string from = assetNumber(1), to = "MOVED001";
    for (auto _ : state) {
        readForChange(from);
        model::ASS().ASSETNO() = to;
        if (reg::saveUnderNewCode(from) != 0) state.SkipWithError("the change failed");
        std::swap(from, to);
    }
}
BENCHMARK(BM_AssetCodeChange)->Unit(benchmark::kMillisecond);

// The same writes made directly: one transaction, the asset and its 100
// movements found by key and renamed.
void BM_AssetCodeChangeDirect(benchmark::State& state)
{
    openDemo().reset();
    Register::get();
    std::string from = assetNumber(1), to = "MOVED001";
    struct Child {
        KeyedFile* file;
        const char* key;
    };
    const Child children[] = {{&model::AssetMaster(), "ASS:ASS_NO"},
                              {&model::Sales(), "SAL:KEYASSETNUMBER"},
                              {&model::Transfer(), "TRN:ASSET_KEY"}};
    for (auto _ : state) {
        LOGOUT(2, {&model::AssetMaster(), &model::Sales(), &model::Transfer()});
        for (const Child& c : children) {
            std::vector<std::string> positions;
            c.file->CLEAR();
            c.file->record().replace(0, from.size(), from);
            c.file->SET(c.file->KEY(c.key), c.file->KEY(c.key));
            for (c.file->NEXT(); ERRORCODE() == 0 && c.file->record().compare(0, from.size(), from) == 0;
                 c.file->NEXT())
                positions.push_back(c.file->POSITION());
            for (const std::string& p : positions) {
                c.file->GET(p);
                c.file->record().replace(0, to.size(), to);
                c.file->PUT();
            }
        }
        COMMIT();
        std::swap(from, to);
    }
}
BENCHMARK(BM_AssetCodeChangeDirect)->Unit(benchmark::kMillisecond);

}  // namespace
