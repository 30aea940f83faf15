// Postings, removals and group resets killed at random moments in another
// process: every file is left all or nothing.
#include "engine/calc_dep.h"
#include "engine/group_defaults.h"
#include "engine/sale.h"
#include "engine/transfer.h"

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/dates.h"
#include "platform/files/transaction.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

using namespace platform;
using testsupport::Child;

namespace {

// Parses decimal text such as "7777.77" for the register's amounts.
Decimal D(const char* text) { return *Decimal::parse(text); }

// Items each asset starts with; expectWhole adds the asset's remaining quantity to its sales' and
// expects this back.
constexpr int Quantity = 50;

struct Register {
    // Points the eight files at the scratch directory and keeps them open while the object lives;
    // the parent's set-up, each worker process and each check build their own. The empty upgrade
    // function lets missing files be created as they are.
    explicit Register(const std::filesystem::path& dir)
    {
        data::setUpgradeFileFunction([](KeyedFile&) {});
        const std::pair<KeyedFile*, const char*> files[] = {
            {&model::AssetMaster(), "ASS_MAST.DAT"}, {&model::Control(), "CNTRL.DAT"},
            {&model::Variation(), "VAR_WRIT.DAT"},   {&model::TaxVariation(), "TXVAR_WR.DAT"},
            {&model::TaxOverides(), "TXOVR_WR.DAT"}, {&model::Sales(), "SALES.DAT"},
            {&model::Group(), "GROUPS.DAT"},        {&model::Transfer(), "TRANSFER.DAT"}};
        for (const auto& [file, name] : files) {
            if (file->isOpen()) file->CLOSE();
            data::FileOpenCount(*file) = 0;
            file->setName((dir / name).string());
        }
        // Files are opened only after all eight names are set.
        for (const auto& [file, name] : files) uses.emplace_back(*file);
    }
    std::vector<data::FileUse> uses;
};

void readAsset()
{
    // K1 is the asset every movement works on; the blank indicator selects its active record.
    model::AssetMaster().CLEAR();
    model::ASS().ASSETNO() = "K1";
    model::ASS().INDICATOR() = " ";
    model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
}

void makeRegister()
{
    // Group 4 gets rate 10, the same DEP_RATE every asset gets below, so expectOneRate holds
    // before any reset has run.
    model::Control().CLEAR();
    model::CNT().YEAR_END() = DATE(6, 30, 2024);
    model::CNT().SAL_IND() = "E";
    model::Control().ADD();
    engine::LoadFinancialYear();
    model::Group().CLEAR();
    model::GRP().GRP_CODE() = 4;
    model::GRP().D_RATE() = 10;
    model::Group().ADD();
    for (int i = 0; i < 30; ++i) {
        model::AssetMaster().CLEAR();
        auto ass = model::ASS();
        // Thirty assets, K1 and G1 to G29, all in group 4 with 50 items, their depreciation
        // computed before each ADD.
        ass.ASSETNO() = i == 0 ? std::string("K1") : "G" + std::to_string(i);
        ass.GROUP() = 4;
        ass.DEP_TYPE() = 1;
        ass.DEP_RATE() = 10;
        ass.TAX_TYPE() = 1;
        ass.TAX_RATE() = 20;
        ass.QTY() = Quantity;
        ass.COST_PRICE() = D("7777.77");
        ass.TAX_COST() = D("9000.01");
        ass.DEPBEGDT() = DATE(9, 20, 2022);
        ass.TAXBEGDT() = DATE(9, 20, 2022);
        (void)engine::CalcBookDep();
        (void)engine::CalcTaxDep();
        model::AssetMaster().ADD();
    }
}

// One movement: a sale of one item, or the removal of the first sale.
bool move(std::mt19937& random)
{
    // If K1 cannot be read the movement fails and the worker stops.
    readAsset();
    if (ERRORCODE() != 0) return false;
    // A sale is forced when there are no sales; otherwise it sells when more than one item remains
    // and the draw is even, and removes the first sale in every other case, so the quantity never
    // reaches zero.
    const bool sell = model::Sales().RECORDS() == 0 ||
                      (Decimal(model::ASS().QTY()) > 1 && random() % 2 == 0);
    if (sell) {
        // The record as read, before splitAssetForSale changes the buffer; postSale gets it along
        // with the quantity kept.
        const std::string asRead = model::AssetMaster().record();
        const Decimal remaining = Decimal(model::ASS().QTY()) - 1;
        const engine::SaleSplit split = engine::splitAssetForSale(remaining);
        model::Sales().CLEAR();
        model::SAL().ASSET_NUM() = "K1";
        model::SAL().QTY() = 1;
        model::SAL().PERIOD() = 1 + int(random() % 12);
        model::SAL().INDICATOR() = "S";
        // The sale's period, 1 to 12, is passed straight as the number of disposal periods.
        engine::fillSoldPart(split, int(static_cast<long long>(model::SAL().PERIOD())));
        // A result other than Done ends the worker with exit code 2, which the parent reports as a
        // worker that stopped by itself.
        return engine::postSale(asRead, remaining).outcome == engine::MovementResult::Outcome::Done;
    }
    model::Sales().SET();
    model::Sales().NEXT();
    if (ERRORCODE() != 0) return false;
    return engine::removeSale().outcome == engine::MovementResult::Outcome::Done;
}

// Quantity and values of the asset and its sales add up to what it had.
void expectWhole(int run)
{
    // Runs in the parent after the kill, on whatever the files hold.
    readAsset();
    ASSERT_EQ(ERRORCODE(), 0) << "run " << run;
    Decimal quantity = model::ASS().QTY(), cost = model::ASS().COST_PRICE(), taxCost = model::ASS().TAX_COST();
    const std::string indicator = model::ASS().SAL_IND().str();
    long sales = 0;
    model::Sales().SET();
    for (model::Sales().NEXT(); ERRORCODE() == 0; model::Sales().NEXT()) {
        ++sales;
        quantity += model::SAL().QTY();
        cost += model::SAL().COST_PRICE();
        taxCost += model::SAL().TAX_COST();
    }
    EXPECT_EQ(quantity, Decimal(Quantity)) << "run " << run;
    EXPECT_EQ(cost, D("7777.77")) << "run " << run;
    EXPECT_EQ(taxCost, D("9000.01")) << "run " << run;
    // The asset carries "S" exactly when at least one sale exists, so a killed posting or removal
    // cannot leave the mark out of step with the Sales file.
    EXPECT_EQ(indicator, sales > 0 ? "S" : " ") << "run " << run;
}

// The group's rate and every one of its assets' rates are the same.
void expectOneRate(int run)
{
    // The group's rate is read first; every asset record must match it, so a half-written reset
    // shows as mixed rates.
    model::Group().CLEAR();
    model::GRP().GRP_CODE() = 4;
    model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
    ASSERT_EQ(ERRORCODE(), 0);
    const Decimal rate = model::GRP().D_RATE();
    model::AssetMaster().SET();
    for (model::AssetMaster().NEXT(); ERRORCODE() == 0; model::AssetMaster().NEXT())
        EXPECT_EQ(Decimal(model::ASS().DEP_RATE()), rate) << "run " << run << " " << model::ASS().ASSET_NUM().str();
}

bool reset(std::mt19937& random)
{
    engine::GroupDefaults values;
    values.bookType = 1;
    // A fresh rate from 1 to 99 so a reset usually changes every record; 7 records per step
    // spreads the 30 assets over several steps, giving the kill many moments inside the open
    // transaction.
    values.bookRate = 1 + int(random() % 99);
    values.taxType = 1;
    values.taxRate = 20;
    engine::GroupResetRun run(4, values);
    run.start();
    while (run.step(7) == engine::GroupResetRun::State::Writing) {}
    return run.state() == engine::GroupResetRun::State::Committed;
}

// Range transfers of the assets between departments 1 and 2, each followed
// by the ticks for the next one, set in a transaction of their own.
constexpr int Ranged = 30;

int departmentOfActives()
{
    // Returns the department of the last active record seen, 0 if none; since expectWholeMoves
    // requires all actives on one department, any of them gives the same answer.
    model::AssetMaster().SET();
    int department = 0;
    for (model::AssetMaster().NEXT(); ERRORCODE() == 0; model::AssetMaster().NEXT())
        if (model::ASS().INDICATOR().str() == " ") department = static_cast<long long>(model::ASS().DEPTNO());
    return department;
}

bool markAll()
{
    // Opens a transaction over AssetMaster; positions are gathered in a full scan before any
    // record is rewritten, then each is fetched by position and given the mark bit 128 over tax
    // type 1.
    platform::LOGOUT(5, {&model::AssetMaster()});
    if (ERRORCODE() != 0) return false;
    std::vector<std::string> positions;
    model::AssetMaster().SET();
    for (model::AssetMaster().NEXT(); ERRORCODE() == 0; model::AssetMaster().NEXT())
        if (model::ASS().INDICATOR().str() == " ") positions.push_back(model::AssetMaster().POSITION());
    for (const std::string& at : positions) {
        model::AssetMaster().GET(at);
        model::ASS().TAX_TYPE() = 1 + 128;
        model::AssetMaster().PUT();
        // A failed write rolls back every mark already written, so the file is left all marked or
        // none.
        if (ERRORCODE() != 0) {
            platform::ROLLBACK();
            return false;
        }
    }
    platform::COMMIT();
    return ERRORCODE() == 0;
}

bool transferRange(std::mt19937&)
{
    // Moves every active to the other department: 1 goes to 2 and 2 back to 1.
    const int from = departmentOfActives();
    engine::TransferOrder order;
    order.fromDepartment = from;
    order.toDepartment = from == 1 ? 2 : 1;
    order.range = true;
    order.today = DATE(1, 1, 2024);
    order.clock = 1;
    order.period = 12;   // never below an asset's last transfer
    const engine::TransferResult r = engine::postTransfer(order);
    // Anything short of all 30 moved counts as a failure and stops the worker.
    if (r.outcome != engine::MovementResult::Outcome::Done || r.moved != Ranged) return false;
    return markAll();
}

void makeRangeRegister()
{
    // Every asset starts in department 1 and marked, the state the first range transfer works
    // from.
    makeRegister();
    model::AssetMaster().SET();
    std::vector<std::string> positions;
    for (model::AssetMaster().NEXT(); ERRORCODE() == 0; model::AssetMaster().NEXT())
        positions.push_back(model::AssetMaster().POSITION());
    for (const std::string& at : positions) {
        model::AssetMaster().GET(at);
        model::ASS().DEPTNO() = 1;
        model::ASS().TAX_TYPE() = 1 + 128;
        model::AssetMaster().PUT();
    }
}

// All actives on one department, all marked or none; one history copy and
// one Transfer record per move made.
void expectWholeMoves(int run)
{
    // Records with indicator "T" are history copies; each full transfer adds one per asset, so
    // after three transfers there are 90 copies and the Transfer file must hold 90 records too.
    int actives = 0, copies = 0, marked = 0;
    std::set<int> departments;
    model::AssetMaster().SET();
    for (model::AssetMaster().NEXT(); ERRORCODE() == 0; model::AssetMaster().NEXT()) {
        auto ass = model::ASS();
        if (ass.INDICATOR().str() == "T") {
            ++copies;
            continue;
        }
        ++actives;
        departments.insert(int(static_cast<long long>(ass.DEPTNO())));
        if (engine::isTransferMarked(ass.TAX_TYPE())) ++marked;
    }
    EXPECT_EQ(actives, Ranged) << "run " << run;
    EXPECT_EQ(departments.size(), 1u) << "run " << run;
    EXPECT_TRUE(marked == 0 || marked == Ranged) << "run " << run << ": " << marked << " marked";
    EXPECT_EQ(copies % Ranged, 0) << "run " << run;
    EXPECT_EQ(model::Transfer().RECORDS(), copies) << "run " << run;
    if (marked == 0) {
        // Marking here also leaves the register as the next run's transfer needs it.
        EXPECT_TRUE(markAll()) << "run " << run;   // a stop between the transfer and the ticks
    }
}

template <typename Work, typename Check> void killAtRandom(Work work, Check check, void (*make)() = makeRegister)
{
    // The register is built once and its files closed at the end of the block, before any worker
    // opens them.
    testsupport::ScratchDir dir("tarvel-movement-kill");
    {
        Register files(dir.path());
        make();
    }
    // The parent's delays come from a fixed seed; each worker seeds its own generator with the run
    // number, so runs differ yet repeat.
    std::mt19937 random(20231215);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    for (int run = 0; run < 25; ++run) {
        Child worker([&](Child& self) {
            Register files(dir.path());
            std::mt19937 own{unsigned(run)};
            // 'r' says the files are open; 'c' follows each completed unit of work. The parent
            // waits for the first 'c', so at least one unit has finished, then kills after 0 to 30
            // ms, often in the middle of a later one.
            self.send('r');
            for (;;) {
                if (!work(own)) return 2;
                self.send('c');
            }
        });
        ASSERT_EQ(worker.receive(), 'r') << "run " << run;
        ASSERT_EQ(worker.receive(), 'c') << "run " << run;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        worker.kill();
        // A worker that returned 2 exits normally instead, which fails here.
        ASSERT_EQ(worker.wait(), -SIGKILL) << "the worker stopped by itself in run " << run;
        // The parent opens the files again before checking, as another station would after the
        // crash.
        Register files(dir.path());
        check(run);
    }
    // Puts the default upgrade behaviour back for later tests.
    data::setUpgradeFileFunction(nullptr);
}

TEST(MovementKill, PostingsAndRemovalsKilledAtRandomLeaveAssetAndSalesWhole)
{
    killAtRandom(move, expectWhole);
}

TEST(MovementKill, RangeTransfersKilledAtRandomMoveEveryMarkedAssetOrNone)
{
    killAtRandom(transferRange, expectWholeMoves, makeRangeRegister);
}

TEST(MovementKill, GroupResetsKilledAtRandomLeaveOneRateForTheGroup)
{
    killAtRandom(reset, expectOneRate);
}

}  // namespace
