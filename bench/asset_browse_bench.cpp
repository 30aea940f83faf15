// The asset browse on a large register: a page of its rows (the filter,
// the group, cost-centre and department names and the note icon) in each
// of its five orders, at the start, mid-file and at a typed locator value,
// beside the same number of rows read straight from the file; and an
// asset's code change carrying 100 movements, beside the same writes made
// directly in one transaction. 1,000,000 assets (20,000 with
// TARVEL_BENCH_QUICK).
#include "asset_browse_page.h"
#include "data/file_use.h"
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

#include <cstdlib>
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

// The key value of an order for a position in the file (0 to 1).
void putKey(int order, double where)
{
    const long k = long(where * double(Register::get().count - 1));
    model::AssetMaster().CLEAR();
    auto a = model::ASS();
    switch (order) {
    case 1: a.ASSETNO() = assetNumber(k); break;
    case 2: a.DESC() = std::string(Words[k % 8]); break;
    case 3: a.COSTCNTRNO() = int(1 + k % 20); break;
    case 4: a.GROUP() = int(1 + k % 20); break;
    default: a.DEPTNO() = int(1 + k % 20); break;
    }
}

// Args: the order (1 to 5) and where: 0 the start, 1 mid-file, 2 a
// random locator value.
void BM_AssetBrowsePage(benchmark::State& state)
{
    Register::get();
    Page page;
    const int order = int(state.range(0)), where = int(state.range(1));
    page.order(order);
    std::mt19937 random(5);
    for (auto _ : state) {
        if (where == 0) {
            page.loader.reset();
            page.loader.refresh(ui::PageLoader::OnTop);
        } else {
            putKey(order, where == 1 ? 0.5 : double(random() % 1000) / 1000.0);
            page.loader.locate(ui::PageLoader::OnValue);
        }
        benchmark::DoNotOptimize(page.loader.count());
    }
    if (page.loader.count() != reg::assetBrowse().rows) state.SkipWithError("the page is not full");
    state.counters["assets"] = double(Register::get().count);
}
BENCHMARK(BM_AssetBrowsePage)->ArgsProduct({{1, 2, 3, 4, 5}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

// The same number of rows read straight from the file in the order's key,
// without filter, names or icons.
void BM_RawAssetRows(benchmark::State& state)
{
    Register::get();
    const int order = int(state.range(0));
    KeyedFile& file = model::AssetMaster();
    const KeyId key = file.KEY(reg::assetBrowse().orders[std::size_t(order - 1)].key);
    std::mt19937 random(5);
    for (auto _ : state) {
        putKey(order, double(random() % 1000) / 1000.0);
        file.SET(key, key);
        for (int i = 0; i < reg::assetBrowse().rows; ++i) file.NEXT();
        benchmark::DoNotOptimize(file.record().data());
    }
}
BENCHMARK(BM_RawAssetRows)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond);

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
