// A range transfer of the marked assets of one department in a large
// register, beside the same reads and writes made directly in one
// transaction (each record read, written back as its history copy, added
// as the new active record, and one Transfer record added).
#include "engine/transfer.h"
#include "model/asset_master.h"
#include "model/movements.h"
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

// Only the presence of TARVEL_BENCH_QUICK is checked, so any value, even an empty one, selects the
// small register.
bool quick() { return std::getenv("TARVEL_BENCH_QUICK") != nullptr; }
long assetCount() { return quick() ? 2000 : 100000; }
// Marking goes by index (i < markedCount()), so the first 200 of 2000 assets (quick) or the first
// 10000 of 100000 are marked.
long markedCount() { return quick() ? 200 : 10000; }
constexpr int Departments = 10;

// Keeps the scratch files in use for the benchmark's lifetime; the destructor releases them before
// deleting the directory.
struct Register {
    fs::path dir;
    std::vector<data::FileUse> uses;

    Register()
    {
        dir = fs::temp_directory_path() / ("tarvel-transfer-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        data::setUpgradeFileFunction([](KeyedFile&) {});
        model::AssetMaster().setName((dir / "ASS_MAST.DAT").string());
        model::Sales().setName((dir / "SALES.DAT").string());
        model::Transfer().setName((dir / "TRANSFER.DAT").string());
        // One FileUse per file, held in `uses` until the destructor clears it.
        for (KeyedFile* f : {&model::AssetMaster(), &model::Sales(), &model::Transfer()}) uses.emplace_back(*f);
        // Department 1 holds the marked assets; the rest spread over the others.
        LOGOUT(30, {&model::AssetMaster()});
        for (long i = 0; i < assetCount(); ++i) {
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            const bool marked = i < markedCount();
            ass.ASSETNO() = std::to_string(100000 + i);
            // Unmarked assets go to departments 2 to 10: asset 205 gives 205 % 9 = 7, so
            // department 9.
            ass.DEPTNO() = marked ? 1 : 2 + int(i % (Departments - 1));
            ass.COSTCNTRNO() = 1;
            // Marked assets have TransferMarkValue added to their TAX_TYPE; the rest keep 1.
            ass.TAX_TYPE() = marked ? 1 + engine::TransferMarkValue : 1;
            ass.COST_PRICE() = Decimal(1000 + i % 5000);
            ass.QTY() = 1;
            model::AssetMaster().ADD();
        }
        // Every added record is committed together after the one LOGOUT.
        COMMIT();
    }
    ~Register()
    {
        // Released before remove_all so that no file in the directory is still held.
        uses.clear();
        data::setUpgradeFileFunction(nullptr);
        fs::remove_all(dir);
    }
};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The same reads and writes as the posting, made directly in one
// transaction: every active record of department `from` moved to `to`.
long directMoves(int from, int to)
{
    KeyedFile& assets = model::AssetMaster();
    LOGOUT(30, {&assets, &model::Transfer(), &model::Sales()});
    assets.CLEAR();
    model::ASS().DEPTNO() = from;
    const KeyId byDepartment = assets.KEY("ASS:DEP_NO");
    // Positions the key at the first record of department `from`; the scan stops at the first
    // record of any other department or at an error.
    assets.SET(byDepartment, byDepartment);
    // Positions are gathered in full before the second pass writes anything.
    std::vector<std::string> positions;
    for (assets.NEXT(); ERRORCODE() == 0 && static_cast<long long>(model::ASS().DEPTNO()) == from; assets.NEXT())
        if (model::ASS().INDICATOR().str() == " ") positions.push_back(assets.POSITION());
    for (const std::string& at : positions) {
        assets.GET(at);
        auto ass = model::ASS();
        ass.INDICATOR() = "T";
        // The old record is written back marked "T" as its history copy; the same buffer, with the
        // indicator cleared and the new department, is then added as a new record.
        assets.PUT();
        ass.INDICATOR() = " ";
        ass.DEPTNO() = to;
        assets.ADD();
        model::Transfer().CLEAR();
        model::TRN().ASSET_NUM() = ass.ASSET_NUM().str();
        model::TRN().TO_DEP() = to;
        model::Transfer().ADD();
    }
    COMMIT();
    // The number of records moved, one Transfer record each.
    return static_cast<long>(positions.size());
}

void BM_RangeTransfer(benchmark::State& state)
{
    Register reg;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        engine::TransferOrder order;
        order.period = 6;
        order.fromDepartment = 1;
        order.fromCostCentre = 1;
        order.toDepartment = 30;
        order.toCostCentre = 1;
        order.range = true;
        order.today = 80000;
        order.clock = 1;
        // Marked assets of department 1 move to department 30.
        const engine::TransferResult posted = engine::postTransfer(order);
        const double posting = seconds(t0);
        // The posting must be Done and must move exactly markedCount() assets.
        if (posted.outcome != engine::MovementResult::Outcome::Done || posted.moved != markedCount())
            state.SkipWithError("the transfer did not move every marked asset");

        // Department 30 now holds the moved assets unmarked: moved on directly.
        t0 = std::chrono::steady_clock::now();
        // Moves the records the posting just added, so both measurements handle the same number of
        // assets.
        const long direct = directMoves(30, 40);
        const double plain = seconds(t0);

        state.counters["assets"] = static_cast<double>(posted.moved);
        state.counters["transfer_assets_per_s"] = static_cast<double>(posted.moved) / posting;
        // A value above 1 means the posting was slower: 2.0 s against 0.5 s gives 4.
        state.counters["transfer_ratio_to_direct"] = posting / plain;
        state.counters["direct_moved"] = static_cast<double>(direct);
    }
}
// A single iteration, since each run changes the register.
BENCHMARK(BM_RangeTransfer)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
