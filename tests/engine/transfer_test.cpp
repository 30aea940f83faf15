// Transfers: which records a posting moves, what each move writes, the
// split of a part under a new code, and all or nothing when a write fails.
#include "engine/transfer.h"

#include "model/movements.h"
#include "platform/files/transaction.h"
#include "tests/engine/register_fixture.h"
#include "tests/support/asset_records.h"

#include <sqlcipher/sqlite3.h>

#include <functional>

namespace engine_test {
namespace {

using Outcome = engine::MovementResult::Outcome;

// Sets up a register with the sales and transfer files pointed at their own data files. Each
// fixture test here runs its body inside onThread, which is also where SetUp and TearDown do their
// own work.
struct TransferFixture : RegisterFixture {
    // The uses of the sales and transfer files taken in SetUp, held for the whole test until
    // TearDown clears them.
    std::vector<data::FileUse> moveUses;

    void SetUp() override
    {
        RegisterFixture::SetUp();
        onThread([this] {
            point(model::Sales(), "SALES.DAT");
            point(model::Transfer(), "TRANSFER.DAT");
            moveUses.emplace_back(model::Sales());
            moveUses.emplace_back(model::Transfer());
        });
    }
    void TearDown() override
    {
        // The two uses are released on the fixture's thread, and before the base fixture tears
        // down the files they refer to.
        onThread([this] { moveUses.clear(); });
        RegisterFixture::TearDown();
    }

    // An asset of `qty` items on department `dep` and cost centre `cc`.
    void place(const std::string& code, int dep, int cc, int qty = 3, long long taxType = 1)
    {
        // The asset starts unmarked and untransferred; later cases and tests read its records as "
        // 1/10 q3 t0", that is department 1, cost centre 10, quantity 3 and transfer period 0.
        addAsset(code, " ", DATE(9, 20, 2022), DATE(9, 1, 2022));
        auto ass = model::ASS();
        ass.DEPTNO() = dep;
        ass.COSTCNTRNO() = cc;
        ass.QTY() = qty;
        ass.LOCATION() = "Store room";
        // A cost of 100.00 over three items is what makes the split test's exact halves: one item
        // takes 33.33 and the two left keep 66.67.
        ass.COST_PRICE() = D("100.00");
        ass.PR_YR_DEPR() = D("10.01");
        ass.INS_VAL() = D("0.01");
        (void)engine::CalcBookDep();
        (void)engine::CalcTaxDep();
        // The tax type is written only after both calculations have run, so they never see a mark
        // bit in values such as 1 + 128.
        ass.TAX_TYPE() = taxType;
        model::AssetMaster().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    }

    void change(const std::string& code, const std::function<void()>& edit)
    {
        // The edit works on the record buffer that readAsset filled, and PUT then writes that
        // buffer back under the same key.
        readAsset(code);
        edit();
        model::AssetMaster().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    }

    void addSale(const std::string& code, int period)
    {
        // Clears the buffer first so no field from an earlier sale is carried into the new one;
        // each sale records one item.
        model::Sales().CLEAR();
        model::SAL().ASSET_NUM() = code;
        model::SAL().PERIOD() = period;
        model::SAL().QTY() = 1;
        model::SAL().DATE() = DATE(1, 1, 2024);
        model::Sales().ADD();
        ASSERT_EQ(ERRORCODE(), 0);
    }

    // Every order moves from department 1 and cost centre 10. Today and the clock are fixed, so
    // the stamp is always today plus 360 (see the check of TIME further down).
    static engine::TransferOrder order(const std::string& code, int period, int toDep = 2, int toCc = 20)
    {
        engine::TransferOrder o;
        o.period = period;
        o.fromDepartment = 1;
        o.fromCostCentre = 10;
        o.toDepartment = toDep;
        o.toCostCentre = toCc;
        o.fromCode = code;
        o.today = DATE(1, 10, 2024);
        o.clock = 360001;
        return o;
    }

    // The asset's records in key order: the active one first, then its history copies marked "T".
    std::vector<std::string> recordsOf(const std::string& code) { return testsupport::assetRecords(code); }

    long long taxTypeOf(const std::string& code)
    {
        // Reads the active record, so the value still holds any mark bit of 128 that a range run
        // did not clear.
        readAsset(code);
        return model::ASS().TAX_TYPE();
    }

    // The whole register, record by record in file order.
    std::string everything()
    {
        // Each record is followed by "|" and each file by "#", so an empty file still shows up.
        // Comparing two of these strings catches any write to any of the three files.
        std::string all;
        for (KeyedFile* f : {&model::AssetMaster(), &model::Transfer(), &model::Sales()}) {
            f->SET();
            // Reads forward until ERRORCODE turns non-zero at the end of the file.
            for (f->NEXT(); ERRORCODE() == 0; f->NEXT()) all += f->record() + "|";
            all += "#";
        }
        return all;
    }
};

// One row of the table below: the setup, the change to the default order, and what the posting
// must report and leave behind for asset A.
struct PostingCase {
    const char* what;
    std::function<void(TransferFixture&)> arrange;
    std::function<void(engine::TransferOrder&)> shape;
    // The number of records moved; each move also adds one record to the transfer file.
    int moved;
    // Messages for records that are refused; "|" separates the lines of one message.
    std::vector<std::string> conflicts;
    std::vector<std::string> recordsOfA;   // afterwards, in key order
};

TEST_F(TransferFixture, WhichRecordsAPostingMoves)
{
    // The code as it appears in the messages, padded to 13 characters, which is the stored width
    // of a code.
    const std::string a13 = "A            ";
    const PostingCase cases[] = {
        {"from equal to to: nothing moves", nullptr,
         [](engine::TransferOrder& o) { o.toDepartment = 1, o.toCostCentre = 10; }, 0, {}, {" 1/10 q3 t0"}},
        {"plain move", nullptr, nullptr, 1, {}, {" 2/20 q3 t5", "T1/10 q3 t5"}},
        {"moved in period 7, offered 5: skipped",
         [](TransferFixture& f) { f.change("A", [] { model::ASS().TRANSFER() = 7; }); }, nullptr, 0, {},
         {" 1/10 q3 t7"}},
        {"moved in period 7, offered 7: moved again",
         [](TransferFixture& f) { f.change("A", [] { model::ASS().TRANSFER() = 7; }); },
         [](engine::TransferOrder& o) { o.period = 7; }, 1, {}, {" 2/20 q3 t7", "T1/10 q3 t7"}},
        {"disposal in period 4, transfer in 4",
         [](TransferFixture& f) {
             // The sale's period, set against the order's period, decides the outcome. A period
             // equal to it or earlier than it gives the first or the second message, and a later
             // order period moves the asset.
             f.change("A", [] { model::ASS().SAL_IND() = "S"; });
             f.addSale("A", 4);
         },
         [](engine::TransferOrder& o) { o.period = 4; }, 0,
         {"  Asset " + a13 + " has one or more|disposals in period 4 in the current|department / cost centre. As a "
          "result|it cannot be transferred during this|period.| |Either redo the transfer for this |asset and "
          "increase the transfer period |by 1, or delete the disposal(s), |transfer the asset and then re-enter "
          "|the disposal."},
         {" 1/10 q3 t0"}},
        {"disposal in period 4, transfer in 3",
         [](TransferFixture& f) {
             f.change("A", [] { model::ASS().SAL_IND() = "S"; });
             f.addSale("A", 4);
         },
         [](engine::TransferOrder& o) { o.period = 3; }, 0,
         {"  Asset " + a13 + " has one or more|disposals after period 3 and cannot,|therefore, be transferred.| |To "
          "transfer the asset successfully you |will need to delete the disposal(s), |transfer the asset and then "
          "re-enter |the disposal(s)."},
         {" 1/10 q3 t0"}},
        {"disposal in period 4, transfer in 5",
         [](TransferFixture& f) {
             f.change("A", [] { model::ASS().SAL_IND() = "S"; });
             f.addSale("A", 4);
         },
         nullptr, 1, {}, {" 2/20 q3 t5", "T1/10 q3 t5"}},
        {"wholly disposed: skipped without a message",
         [](TransferFixture& f) {
             f.change("A", [] {
                 model::ASS().SAL_IND() = "S";
                 // A quantity of zero means nothing is left to move, and this skip produces no
                 // conflict message.
                 model::ASS().QTY() = 0;
             });
             f.addSale("A", 2);
         },
         nullptr, 0, {}, {" 1/10 q0 t0"}},
        {"another cost centre: not moved",
         [](TransferFixture& f) { f.change("A", [] { model::ASS().COSTCNTRNO() = 11; }); }, nullptr, 0, {},
         {" 1/11 q3 t0"}},
        {"part under a new code outside the from cost centre: the split is not kept",
         [](TransferFixture& f) { f.change("A", [] { model::ASS().COSTCNTRNO() = 11; }); },
         [](engine::TransferOrder& o) {
             // A split is only asked for here; because the record is outside the from cost centre,
             // no N1 record may appear.
             o.newCode = "N1";
             o.quantity = 1;
         },
         0, {}, {" 1/11 q3 t0"}},
    };
    for (const PostingCase& c : cases) {
        onThread([&] {
            // Each case starts from a freshly placed A, and the loop at the end deletes every
            // record of all three files so the next case starts empty.
            place("A", 1, 10);
            if (c.arrange) c.arrange(*this);
            engine::TransferOrder o = order("A", 5);
            if (c.shape) c.shape(o);
            const engine::TransferResult r = engine::postTransfer(o);
            // Refusals still count as Done; what was refused shows only in moved and conflicts.
            EXPECT_EQ(r.outcome, Outcome::Done) << c.what << ": " << r.errorText;
            EXPECT_EQ(r.moved, c.moved) << c.what;
            EXPECT_EQ(r.conflicts, c.conflicts) << c.what;
            EXPECT_EQ(recordsOf("A"), c.recordsOfA) << c.what;
            // One transfer record per moved asset, so the file count must equal moved.
            EXPECT_EQ(model::Transfer().RECORDS(), c.moved) << c.what;
            EXPECT_EQ(recordsOf("N1").size(), 0u) << c.what;
            // Whatever the outcome, the posting must not leave a transaction open.
            EXPECT_FALSE(platform::inTransaction());
            for (KeyedFile* f : {&model::AssetMaster(), &model::Transfer(), &model::Sales()}) {
                f->SET();
                for (f->NEXT(); ERRORCODE() == 0; f->NEXT()) f->DELETE();
            }
        });
    }
}

TEST_F(TransferFixture, ARangeMovesTheMarkedRecordsOfTheCostCentreAndUnmarksEveryOne)
{
    onThread([this] {
        // Tax type plus 128 is the range mark (isTransferMarked(128) holds and
        // isTransferMarked(127) does not); the low part is the method kept after the mark is
        // removed.
        place("R1", 1, 10, 1, 1 + 128);
        place("R2", 1, 11, 1, 2 + 128);   // marked, another cost centre
        place("R3", 1, 10, 1, 0 + 128);   // marked with method 0
        place("R4", 1, 10, 1, 3);         // not marked
        place("R5", 2, 10, 1, 1 + 128);   // marked, another department
        engine::TransferOrder o = order("", 5);
        o.range = true;
        const engine::TransferResult r = engine::postTransfer(o);
        EXPECT_EQ(r.outcome, Outcome::Done);
        // Only R1 and R3 are both marked and in department 1, cost centre 10. A mark with method 0
        // still counts.
        EXPECT_EQ(r.moved, 2);
        EXPECT_EQ(recordsOf("R1"), (std::vector<std::string>{" 2/20 q1 t5", "T1/10 q1 t5"}));
        EXPECT_EQ(recordsOf("R2"), (std::vector<std::string>{" 1/11 q1 t0"}));
        EXPECT_EQ(recordsOf("R3"), (std::vector<std::string>{" 2/20 q1 t5", "T1/10 q1 t5"}));
        EXPECT_EQ(recordsOf("R4"), (std::vector<std::string>{" 1/10 q1 t0"}));
        EXPECT_EQ(taxTypeOf("R1"), 1);
        // R2 was not moved, yet its mark was cleared: the range unmarks every record of the from
        // department, whichever cost centre it sits in.
        EXPECT_EQ(taxTypeOf("R2"), 2);
        EXPECT_EQ(taxTypeOf("R3"), 0);
        EXPECT_EQ(taxTypeOf("R4"), 3);
        EXPECT_EQ(taxTypeOf("R5"), 129);   // the run reads the from department only
        // The history copy is written without the mark too.
        readAsset("R1", "T");
        EXPECT_EQ(static_cast<long long>(model::ASS().TAX_TYPE()), 1);
    });
}

TEST_F(TransferFixture, MixedCaseCodesAreTwoAssets)
{
    onThread([this] {
        place("ab1", 1, 10);
        place("AB1", 1, 10);
        place("Ab1", 1, 10, 3, 1 + 128);
        // The codes differ only in case, and only the exact code ab1 moves.
        EXPECT_EQ(engine::postTransfer(order("ab1", 5)).moved, 1);
        EXPECT_EQ(recordsOf("ab1"), (std::vector<std::string>{" 2/20 q3 t5", "T1/10 q3 t5"}));
        EXPECT_EQ(recordsOf("AB1"), (std::vector<std::string>{" 1/10 q3 t0"}));
        // Marking AB1 makes two marked records, AB1 and Ab1. ab1 is now in department 2, so the
        // range from department 1 leaves it alone.
        change("AB1", [] { model::ASS().TAX_TYPE() = 1 + 128; });
        engine::TransferOrder o = order("", 6);
        o.range = true;
        EXPECT_EQ(engine::postTransfer(o).moved, 2);
        EXPECT_EQ(recordsOf("AB1"), (std::vector<std::string>{" 2/20 q3 t6", "T1/10 q3 t6"}));
        EXPECT_EQ(recordsOf("Ab1"), (std::vector<std::string>{" 2/20 q3 t6", "T1/10 q3 t6"}));
        // One transfer record from the single move and two from the range.
        EXPECT_EQ(model::Transfer().RECORDS(), 3);
    });
}

TEST_F(TransferFixture, ThePartUnderANewCodeIsSplitExactlyAndMoved)
{
    onThread([this] {
        place("S1", 1, 10, 3);
        // The mark must be gone from both parts afterwards, as it is on the part kept under S1.
        change("S1", [] { model::ASS().TAX_TYPE() = 1 + 128; });   // a mark the single run removes
        readAsset("S1");
        const engine::SplitValues before = engine::assetValues();
        engine::TransferOrder o = order("S1", 5);
        // The new code keeps its inner spaces; stored, it reads "S1   NEW     ", padded to 13
        // characters.
        o.newCode = "S1   NEW";
        o.quantity = 1;
        o.newLocation = "Annex";
        const engine::TransferResult r = engine::postTransfer(o);
        ASSERT_EQ(r.outcome, Outcome::Done) << r.errorText;
        EXPECT_EQ(r.moved, 1);
        // The part kept under the old code stays put with quantity 2 and has no history copy. Only
        // the new code gets moved and copied.
        EXPECT_EQ(recordsOf("S1"), (std::vector<std::string>{" 1/10 q2 t0"}));
        EXPECT_EQ(recordsOf("S1   NEW"), (std::vector<std::string>{" 2/20 q1 t5", "T1/10 q1 t5"}));

        readAsset("S1");
        const engine::SplitValues rest = engine::assetValues();
        EXPECT_EQ(static_cast<long long>(model::ASS().TAX_TYPE()), 1);
        EXPECT_EQ(Decimal(model::ASS().COST_PRICE()), D("66.67"));
        readAsset("S1   NEW");
        const engine::SplitValues moved = engine::assetValues();
        EXPECT_EQ(Decimal(model::ASS().COST_PRICE()), D("33.33"));
        EXPECT_EQ(model::ASS().LOCATION().str().substr(0, 5), "Annex");
        // Every split value is divided exactly: the two parts add back to the whole, with no cent
        // lost to rounding.
        for (int i = 0; i < engine::SplitFieldCount; ++i)
            EXPECT_EQ(rest[std::size_t(i)] + moved[std::size_t(i)], before[std::size_t(i)]) << i;
        // Both parts carry the engine's amounts for their own values.
        const std::string stored = model::AssetMaster().record();
        (void)engine::CalcBookDep();
        (void)engine::CalcTaxDep();
        // Recalculating the moved part changes nothing in its record, so the posting stored
        // depreciation that was already up to date.
        EXPECT_EQ(model::AssetMaster().record(), stored);

        model::Transfer().SET();
        model::Transfer().NEXT();
        ASSERT_EQ(ERRORCODE(), 0);
        // The transfer record names the new code and, in FRM_ASSET, the code the part was split
        // from.
        EXPECT_EQ(model::TRN().ASSET_NUM().str(), "S1   NEW     ");
        EXPECT_EQ(model::TRN().FRM_ASSET().str(), "S1           ");
        EXPECT_EQ(static_cast<long long>(model::TRN().FROM_DEP()), 1);
        EXPECT_EQ(static_cast<long long>(model::TRN().TO_CC()), 20);
        // Clock 360001 adds 360 to the day, as transferStamp gives.
        EXPECT_EQ(static_cast<long long>(model::TRN().TIME()), DATE(1, 10, 2024) + 360);
    });
}

TEST_F(TransferFixture, ASplitThatNoLongerFitsTheStoredAssetIsRefused)
{
    onThread([this] {
        place("Q1", 1, 10, 3);
        place("USED", 1, 10, 1);
        const std::string before = everything();
        struct Refusal {
            const char* newCode;
            int quantity;
        };
        // In turn: more items than the asset has, all of it, none, and a code that is already in
        // use. Each must be refused with nothing written.
        for (const Refusal& c : {Refusal{"Q2", 4}, Refusal{"Q2", 3}, Refusal{"Q2", 0}, Refusal{"USED", 1}}) {
            engine::TransferOrder o = order("Q1", 5);
            o.newCode = c.newCode;
            o.quantity = c.quantity;
            const engine::TransferResult r = engine::postTransfer(o);
            EXPECT_EQ(r.outcome, Outcome::Changed) << c.newCode << " " << c.quantity;
            // Each refusal is checked against the same snapshot, so none of them may leave even a
            // partial write behind.
            EXPECT_EQ(everything(), before);
        }
    });
}

TEST_F(TransferFixture, AHistoryCopyKeepsTheRecordAsItStood)
{
    onThread([this] {
        place("H1", 1, 10, 3);
        readAsset("H1");
        // The record before the move, kept so both the history copy and the twelve amounts can be
        // checked against it.
        const std::string asItStood = model::AssetMaster().record();
        engine::TransferOrder o = order("H1", 5);
        o.newLocation = "Head office";
        ASSERT_EQ(engine::postTransfer(o).moved, 1);

        readAsset("H1", "T");
        std::string expected = asItStood;
        // Builds the expected copy by loading the old record into the buffer and setting only the
        // indicator and transfer period. The copy must equal that byte for byte.
        model::AssetMaster().record() = expected;
        model::ASS().INDICATOR() = "T";
        model::ASS().TRANSFER() = 5;
        expected = model::AssetMaster().record();
        readAsset("H1", "T");
        EXPECT_EQ(model::AssetMaster().record(), expected);

        readAsset("H1");
        auto ass = model::ASS();
        EXPECT_EQ(static_cast<long long>(ass.DEPTNO()), 2);
        EXPECT_EQ(static_cast<long long>(ass.COSTCNTRNO()), 20);
        EXPECT_EQ(CLIP(ass.LOCATION().str()), "Head office");
        // readAsset overwrites the buffer, so the old record is restored before each period's
        // amount is read from it.
        model::AssetMaster().record() = asItStood;
        for (int p = 1; p <= 12; ++p) {
            // Period by period, the twelve depreciation amounts must come through the move
            // unchanged.
            const Decimal was = model::ASS().DEPREC(p);
            readAsset("H1");
            EXPECT_EQ(Decimal(model::ASS().DEPREC(p)), was) << p;
            model::AssetMaster().record() = asItStood;
        }
    });
}

TEST_F(TransferFixture, TwoTransfersInOnePeriodKeepTheOrderTheyWereMade)
{
    onThread([this] {
        place("T1", 1, 10);
        engine::TransferOrder first = order("T1", 4);
        first.clock = 8280001;   // late in the day: stamp day + 8280
        ASSERT_EQ(engine::postTransfer(first).moved, 1);
        // The move back is in the same period 4, from 2/20 to 1/10.
        engine::TransferOrder back = order("T1", 4, 1, 10);
        back.fromDepartment = 2;
        back.fromCostCentre = 20;
        back.today = first.today + 1;
        back.clock = 360001;     // next morning: its own stamp would sort first
        ASSERT_EQ(engine::postTransfer(back).moved, 1);

        model::Transfer().CLEAR();
        // Reads the transfers of T1 along the asset key, so they come out in the order the key
        // keeps.
        const KeyId key = model::Transfer().KEY("TRN:ASSET_KEY");
        model::TRN().ASSET_NUM() = "T1";
        model::Transfer().SET(key, key);
        std::vector<long long> to;
        for (model::Transfer().NEXT(); ERRORCODE() == 0; model::Transfer().NEXT())
            to.push_back(model::TRN().TO_DEP());
        // The stamps would be day + 8280 for the first and day + 1 + 360 for the second; sorted by
        // stamp, the move back would come first. The expected order 2 then 1 is the order the
        // moves were posted.
        EXPECT_EQ(to, (std::vector<long long>{2, 1}));
        // The active record is back at 1/10, and there is one history copy for each move.
        EXPECT_EQ(recordsOf("T1"), (std::vector<std::string>{" 1/10 q3 t4", "T1/10 q3 t4", "T2/20 q3 t4"}));
    });
}

TEST_F(TransferFixture, RemovingADisposalMadeBeforeOrAfterATransfer)
{
    onThread([this] {
        // Sold in period 2, then moved in period 5: the copy holds the reduced
        // asset, so both records get the part back.
        place("B1", 1, 10, 3);
        change("B1", [] {
            model::ASS().SAL_IND() = "S";
            model::ASS().QTY() = 2;
        });
        addSale("B1", 2);
        ASSERT_EQ(engine::postTransfer(order("B1", 5)).moved, 1);
        // removeSale acts on the sale record the file is positioned on, here the only one.
        model::Sales().SET();
        model::Sales().NEXT();
        ASSERT_EQ(engine::removeSale().outcome, Outcome::Done);
        EXPECT_EQ(recordsOf("B1"), (std::vector<std::string>{" 2/20 q3 t5", "T1/10 q3 t5"}));

        // Moved in period 3, then sold in period 6: the copy never held the
        // sale and stays as it is.
        place("F1", 1, 10, 3);
        ASSERT_EQ(engine::postTransfer(order("F1", 3)).moved, 1);
        change("F1", [] {
            model::ASS().SAL_IND() = "S";
            model::ASS().QTY() = 2;
        });
        addSale("F1", 6);
        // B1's sale was removed above, so the first sale now is F1's.
        model::Sales().SET();
        model::Sales().NEXT();
        ASSERT_EQ(engine::removeSale().outcome, Outcome::Done);
        EXPECT_EQ(recordsOf("F1"), (std::vector<std::string>{" 2/20 q3 t3", "T1/10 q3 t3"}));
        readAsset("F1");
        // Removing the last disposal also clears the sale indicator.
        EXPECT_EQ(model::ASS().SAL_IND().str(), " ");
    });
}

TEST_F(TransferFixture, ARangeWhoseWriteFailsHalfWayLeavesEverythingAsItWas)
{
    onThread([this] {
        // All thousand records are added inside one transaction and committed together at COMMIT.
        platform::LOGOUT(5, {&model::AssetMaster()});
        for (int i = 0; i < 1000; ++i) {
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = "M" + std::to_string(i);
            ass.DEPTNO() = 1;
            ass.COSTCNTRNO() = 10;
            ass.QTY() = 1;
            // Every record is marked and in 1/10, so a range order will try to move all thousand.
            ass.TAX_TYPE() = 1 + 128;
            ass.COST_PRICE() = 500;
            model::AssetMaster().ADD();
            ASSERT_EQ(ERRORCODE(), 0);
        }
        platform::COMMIT();
        const std::string before = everything();
        // The Transfer file refuses its 500th record.
        {
            sqlite3* db = nullptr;
            // A separate connection adds a trigger to the transfer file's rec table. Once that
            // table holds 499 rows, the next insert aborts, so the 500th move fails.
            ASSERT_EQ(sqlite3_open((dir / "TRANSFER.DAT").c_str(), &db), SQLITE_OK);
            const char* sql = "CREATE TRIGGER full_up BEFORE INSERT ON rec WHEN (SELECT count(*) FROM rec) >= 499 "
                              "BEGIN SELECT RAISE(ABORT, 'no room'); END";
            char* message = nullptr;
            EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
            sqlite3_free(message);
            sqlite3_close(db);
        }
        engine::TransferOrder o = order("", 5);
        o.range = true;
        const engine::TransferResult r = engine::postTransfer(o);
        EXPECT_EQ(r.outcome, Outcome::Failed);
        EXPECT_EQ(r.file, "Transfer");
        // The result names the file and the asset whose write failed, with a non-zero error.
        EXPECT_FALSE(CLIP(r.asset).empty());
        EXPECT_NE(r.error, 0);
        // No moves are counted, because none were kept: everything rolled back.
        EXPECT_EQ(r.moved, 0);
        EXPECT_FALSE(platform::inTransaction());
        // The 499 transfer records written before the failure and every asset change are all gone.
        EXPECT_EQ(everything(), before);
    });
}

TEST(TransferStamp, DayPlusTheClockInTensOfSeconds)
{
    // A clock of 1 adds nothing to the day, and 8640000 adds 8640, so the clock is cut to whole
    // thousandths before it is added.
    EXPECT_EQ(engine::transferStamp(80000, 1), 80000);
    EXPECT_EQ(engine::transferStamp(80000, 8640000), 88640);
    EXPECT_TRUE(engine::isTransferMarked(128));
    EXPECT_FALSE(engine::isTransferMarked(127));
}

}  // namespace
}  // namespace engine_test
