// Transactions in one process: all-or-nothing over several files, reads
// inside and outside, errors of LOGOUT, and a second holder that waits and
// fails (the cross-process and crash cases are in the slow tests).
#include "keyed_test_support.h"

#include "platform/values/logical_thread.h"
#include "platform/files/transaction.h"
#include "platform/values/text.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace platform;
using namespace keyedtest;

namespace {

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (KeyedFile* f : {&assets, &groups}) {
            f->CREATE();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
            f->OPEN(AccessMode::Shared);
            ASSERT_EQ(ERRORCODE(), 0);
        }
        fill(assets, "A1", "", "asset", 1);
        assets.ADD();
        fill(groups, "G1", "", "group", 1);
        groups.ADD();
    }
    void TearDown() override
    {
        ROLLBACK();
        setCurrentLogicalThread(2);
        ROLLBACK();
        setCurrentLogicalThread(1);
        setKeyedWriteWait(10000);
    }
    // Changes both files: the asset's description and a new group.
    void changeBoth()
    {
        assets.SET();
        assets.NEXT();
        putText(assets.record(), 13, 20, "changed");
        assets.PUT();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        fill(groups, "G2", "", "group", 2);
        groups.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    std::string state(KeyedFile& a, KeyedFile& g)
    {
        a.SET();
        a.NEXT();
        return getText(a.record(), 13, 20) + " " + readAll(g, KeyId{-1});
    }

    TempDir dir;
    KeyedFile assets{testDeclaration().owner("QUILMA").encrypt(), dir.file("ASS_MAST.DAT")};
    KeyedFile groups{testDeclaration(), dir.file("GROUP.DAT")};
};

TEST_F(TransactionTest, RollbackUndoesEveryFileAndCommitKeepsEveryFile)
{
    LOGOUT(2, {&assets, &groups});
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    changeBoth();
    EXPECT_EQ(state(assets, groups), "changed G1/ G2/");  // the transaction sees its own writes
    ROLLBACK();
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(state(assets, groups), "asset G1/");

    LOGOUT(2, {&assets, &groups});
    ASSERT_EQ(ERRORCODE(), 0);
    changeBoth();
    COMMIT();
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(state(assets, groups), "changed G1/ G2/");
}

// A record read watched, changed in a transaction that then rolls back (a
// commit that failed, a wait given up), and saved again as the buffer still
// holds it: saved, not taken for another station's change (89). Another
// station's change meanwhile is still found.
TEST_F(TransactionTest, ARecordChangedInARolledBackTransactionIsSavedAgainAsItStands)
{
    for (const bool changedElsewhere : {false, true}) {
        SCOPED_TRACE(changedElsewhere ? "changed elsewhere meanwhile" : "nobody else changed it");
        assets.WATCH();
        fill(assets, "A1", "", "", 1);
        assets.GET(assets.KEY("TST:BY_CODE"));
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        putText(assets.record(), 13, 20, "typed");
        LOGOUT(2, {&assets});
        assets.PUT();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        ROLLBACK();
        if (changedElsewhere) {
            KeyedFile other(testDeclaration().owner("QUILMA").encrypt(), dir.file("ASS_MAST.DAT"));
            other.OPEN(AccessMode::Shared);
            fill(other, "A1", "", "", 1);
            other.GET(other.KEY("TST:BY_CODE"));
            putText(other.record(), 13, 20, "elsewhere");
            other.PUT();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        LOGOUT(2, {&assets});
        assets.PUT();
        EXPECT_EQ(ERRORCODE(), changedElsewhere ? err::RecordChanged : err::NoError);
        COMMIT();
        assets.SET();
        assets.NEXT();
        EXPECT_EQ(CLIP(getText(assets.record(), 13, 20)), changedElsewhere ? "elsewhere" : "typed");
    }
}

TEST_F(TransactionTest, OtherStationsReadTheCommittedStateAndTheirTransactionsWait)
{
    KeyedFile otherAssets(testDeclaration().owner("QUILMA").encrypt(), dir.file("ASS_MAST.DAT"));
    KeyedFile otherGroups(testDeclaration(), dir.file("GROUP.DAT"));
    otherAssets.OPEN(AccessMode::Shared);
    otherGroups.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0);

    LOGOUT(2, {&assets, &groups});
    ASSERT_EQ(ERRORCODE(), 0);
    changeBoth();

    setCurrentLogicalThread(2);  // another thread stands for another station
    EXPECT_EQ(state(otherAssets, otherGroups), "asset G1/");
    LOGOUT(1, {&otherGroups});
    EXPECT_EQ(ERRORCODE(), err::FileLocked);
    EXPECT_FALSE(inTransaction());
    setKeyedWriteWait(200);
    fill(otherGroups, "G9", "", "direct", 9);
    otherGroups.ADD();  // a write outside a transaction waits, then fails
    EXPECT_EQ(ERRORCODE(), err::FileLocked);
    setCurrentLogicalThread(1);

    COMMIT();
    ASSERT_EQ(ERRORCODE(), 0);
    setCurrentLogicalThread(2);
    LOGOUT(1, {&otherGroups});
    EXPECT_EQ(ERRORCODE(), 0);
    otherGroups.ADD();
    EXPECT_EQ(ERRORCODE(), 0);
    COMMIT();
    EXPECT_EQ(state(otherAssets, otherGroups), "changed G1/ G2/ G9/");
    setCurrentLogicalThread(1);
}

TEST_F(TransactionTest, LogoutErrorsAndSilentRollback)
{
    ROLLBACK();
    EXPECT_EQ(ERRORCODE(), 0);
    KeyedFile closed(testDeclaration(), dir.file("CLOSED.DAT"));
    LOGOUT(1, {&assets, &closed});
    EXPECT_EQ(ERRORCODE(), 37);
    EXPECT_FALSE(inTransaction());
    LOGOUT(1, {&assets});
    ASSERT_EQ(ERRORCODE(), 0);
    LOGOUT(1, {&groups});
    EXPECT_EQ(ERRORCODE(), LogoutAlreadyActive);
    EXPECT_TRUE(inTransaction());
    ROLLBACK();
    EXPECT_FALSE(inTransaction());
}

TEST_F(TransactionTest, GuardRollsBackUnlessCommitted)
{
    {
        TransactionGuard tx(2, {&assets, &groups});
        ASSERT_TRUE(tx.ok());
        changeBoth();
    }
    EXPECT_EQ(state(assets, groups), "asset G1/");
    {
        TransactionGuard tx(2, {&assets, &groups});
        changeBoth();
        tx.commit();
    }
    EXPECT_EQ(state(assets, groups), "changed G1/ G2/");
}

TEST_F(TransactionTest, ClosingAFileRollsItsTransactionBack)
{
    LOGOUT(2, {&assets, &groups});
    changeBoth();
    groups.CLOSE();
    EXPECT_FALSE(inTransaction());
    groups.OPEN(AccessMode::Shared);
    EXPECT_EQ(state(assets, groups), "asset G1/");
}

}  // namespace

namespace {

TEST(TransactionSuperfile, TablesOfOneDatabaseJoinOneTransaction)
{
    TempDir dir;
    KeyedFile users(testDeclaration(), dir.path() + "\\Sec.Tps\\!ope");
    KeyedFile log(testDeclaration(), dir.path() + "\\Sec.Tps\\!log");
    for (KeyedFile* f : {&users, &log}) {
        f->CREATE();
        f->OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    LOGOUT(2, {&users, &log});
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    fill(users, "U1", "", "", 1);
    users.ADD();
    fill(log, "L1", "", "", 1);
    log.ADD();
    ROLLBACK();
    EXPECT_EQ(users.RECORDS() + log.RECORDS(), 0);
    LOGOUT(2, {&users, &log});
    users.ADD();
    log.ADD();
    COMMIT();
    EXPECT_EQ(readAll(users, KeyId{-1}) + " " + readAll(log, KeyId{-1}), "U1/ L1/");
}

}  // namespace

namespace {

// A scan that runs across several transactions keeps its read-ahead only
// while nobody else changes the file: a record changed through another
// connection between two transactions is read as it is now.
TEST(TransactionReadAhead, RowsReadInOneTransactionAreReadAfreshWhenTheFileChangedElsewhere)
{
    TempDir dir;
    KeyedFile f(testDeclaration(), dir.file("SCAN.DAT"));
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    for (int i = 0; i < 50; ++i) {
        fill(f, "R" + std::to_string(100 + i), "", "original", i);
        f.ADD();
    }
    KeyedFile other(testDeclaration(), dir.file("SCAN.DAT"));  // another connection
    other.OPEN(AccessMode::Shared);
    const KeyId byCode = f.KEY("TST:BY_CODE");
    f.SET(byCode);
    std::string seen;
    for (int step = 0; step < 5; ++step) {
        LOGOUT(1, {&f});
        ASSERT_EQ(ERRORCODE(), 0);
        for (int i = 0; i < 10; ++i) {
            f.NEXT();
            ASSERT_EQ(ERRORCODE(), 0);
            seen += getText(f.record(), 13, 20).substr(0, 1);
            putText(f.record(), 13, 20, "mine");
            f.PUT();
        }
        COMMIT();
        ASSERT_EQ(ERRORCODE(), 0);
        // Between transactions another connection changes the record that
        // the next step reads first.
        if (step == 2) {
            fill(other, "R" + std::to_string(100 + 10 * (step + 1)), "", "", 0);
            other.GET(other.KEY("TST:BY_CODE"));
            ASSERT_EQ(ERRORCODE(), 0);
            putText(other.record(), 13, 20, "elsewhere");
            other.PUT();
            ASSERT_EQ(ERRORCODE(), 0);
        }
    }
    EXPECT_EQ(seen, std::string(30, 'o') + "e" + std::string(19, 'o'));
}

}  // namespace

namespace {

// The thread's connection keeps files attached between transactions: more
// files over time than one connection can attach at once, files closed and
// opened again under another name, all still commit.
TEST(TransactionConnection, ManyFilesInTurnAndReopenedFilesStillCommit)
{
    TempDir dir;
    std::vector<std::unique_ptr<KeyedFile>> files;
    for (int i = 0; i < 14; ++i) {
        files.push_back(std::make_unique<KeyedFile>(testDeclaration(), dir.file("F" + std::to_string(i) + ".DAT")));
        files.back()->CREATE();
        files.back()->OPEN(AccessMode::Shared);
    }
    for (int round = 0; round < 2; ++round)
        for (auto& f : files) {
            LOGOUT(1, {f.get(), files.front().get()});
            ASSERT_EQ(ERRORCODE(), 0) << f->NAME() << " " << ERROR() << " " << FILEERROR();
            fill(*f, "R" + std::to_string(round), "", "", round);
            f->ADD();
            COMMIT();
            ASSERT_EQ(ERRORCODE(), 0);
        }
    KeyedFile& first = *files.front();
    first.CLOSE();
    first.setName(dir.file("F1.DAT"));  // another file behind the same object
    first.OPEN(AccessMode::Shared);
    LOGOUT(1, {&first});
    ASSERT_EQ(ERRORCODE(), 0);
    fill(first, "AGAIN", "", "", 9);
    first.ADD();
    COMMIT();
    EXPECT_EQ(files[1]->RECORDS(), 3);
    EXPECT_EQ(files[2]->RECORDS(), 2);
}

}  // namespace
