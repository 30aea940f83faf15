// Record holds and transaction locks between stations: a held record cannot
// change under its holder, and transactions over the same files never wait
// for each other in a circle.
#include "keyed_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/hang_limit.h"
#include "tests/support/system_locks.h"

#include "platform/files/sqlite_db.h"
#include "platform/files/transaction.h"
#include "platform/system/os_lock.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <thread>

using namespace platform;
using namespace keyedtest;
using testsupport::Child;

namespace {

// One counter record, kept in the description.
long counterOf(KeyedFile& f)
{
    return std::stol(getText(f.record(), 13, 20));
}

// Whether a station holds a record of the file whose lock file is `path`:
// a holder's write lock on its record's byte (os_lock.h; an open file
// description lock, owned by no process the kernel names), taken before it
// looks for transactions to wait for.
bool aRecordIsHeld(const std::string& path)
{
    const ino_t inode = testsupport::inodeOf(path);
    for (const testsupport::SystemLock& l : testsupport::systemLocks())
        if (l.type == "WRITE" && l.inode == inode) {
            const std::uint64_t byte = std::stoull(l.start);
            if (byte >= HeldRecordBase && byte < WriterBase) return true;
        }
    return false;
}

// The child station whose lock waits are told to its parent ('w').
Child* waitingStation = nullptr;

void createWithOne(const std::string& name, std::string_view code, std::string_view desc)
{
    KeyedFile f(testDeclaration(), name);
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    fill(f, code, "", desc, 0);
    f.ADD();
}

TEST(KeyedFileHolds, HeldIncrementsFromTwoStationsLoseNothing)
{
    TempDir dir;
    const std::string name = dir.file("H.DAT");
    createWithOne(name, "CNT", "0");
    constexpr int Steps = 150;
    // Hold, read, add one, write, release; a record held elsewhere is tried again.
    auto increments = [&] {
        KeyedFile f(testDeclaration(), name);
        f.OPEN(AccessMode::Shared);
        for (int done = 0; done < Steps;) {
            f.SET();
            f.HOLD();
            f.NEXT();
            if (ERRORCODE() == 43) continue;
            if (ERRORCODE()) return 1;
            putText(f.record(), 13, 20, std::to_string(counterOf(f) + 1));
            f.PUT();
            f.RELEASE();
            if (ERRORCODE() == 0) ++done;
            else if (ERRORCODE() != 43) return 2;
        }
        return 0;
    };
    Child other([&](Child&) { return increments(); });
    EXPECT_EQ(increments(), 0);
    EXPECT_EQ(other.wait(), 0);
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::Shared);
    f.SET();
    f.NEXT();
    EXPECT_EQ(counterOf(f), 2 * Steps);
}

TEST(KeyedFileHolds, AnotherStationCannotWriteAHeldRecord)
{
    TempDir dir;
    const std::string name = dir.file("P.DAT");
    createWithOne(name, "P1", "original");
    Child holder([&](Child& self) {
        KeyedFile f(testDeclaration(), name);
        f.OPEN(AccessMode::Shared);
        f.SET();
        f.HOLD();
        f.NEXT();
        self.send(ERRORCODE() == 0 ? 'h' : 'n');
        self.receive();
        return 0;
    });
    ASSERT_EQ(holder.receive(), 'h');
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::Shared);
    f.SET();
    f.NEXT();
    putText(f.record(), 13, 20, "overwritten");
    f.PUT();
    EXPECT_EQ(ERRORCODE(), 43);
    f.DELETE();
    EXPECT_EQ(ERRORCODE(), 43);
    holder.send('g');
    EXPECT_EQ(holder.wait(), 0);
    f.PUT();  // released with its holder
    EXPECT_EQ(ERRORCODE(), 0);
}

// A transaction marks the file it writes instead of locking each record:
// it still cannot change a record that another station holds, and a station
// that holds a record while the transaction is open reads it only once the
// transaction is over, so the record never changes under its holder (and the
// transaction may write it meanwhile).
TEST(KeyedFileHolds, HoldersAndTransactionsNeverChangeARecordUnderEachOther)
{
    TempDir dir;
    const std::string name = dir.file("T.DAT");
    createWithOne(name, "P1", "original");
    {
        KeyedFile f(testDeclaration(), name);
        f.OPEN(AccessMode::Shared);
        fill(f, "P2", "", "second", 0);
        f.ADD();
    }
    // Holds the first record on '1' and '3' and answers with what it read;
    // lets it go on '2' and '4'.
    Child holder([&](Child& self) {
        KeyedFile f(testDeclaration(), name);
        f.OPEN(AccessMode::Shared);
        for (char c = self.receive(); c == '1' || c == '3'; c = self.receive()) {
            f.SET();
            f.HOLD();
            f.NEXT();
            self.sendLine(ERRORCODE() ? "error " + std::to_string(ERRORCODE()) : getText(f.record(), 13, 20));
            self.receive();
            f.RELEASE();
            self.send('r');
        }
        return 0;
    });
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::Shared);
    const auto answer = testsupport::hangLimit();

    holder.send('1');
    ASSERT_EQ(holder.receiveLine(answer), "original");
    LOGOUT(2, {&f});
    ASSERT_EQ(ERRORCODE(), 0);
    f.SET();
    f.NEXT();
    putText(f.record(), 13, 20, "overwritten");
    f.PUT();
    EXPECT_EQ(ERRORCODE(), 43);  // held elsewhere
    f.DELETE();
    EXPECT_EQ(ERRORCODE(), 43);
    f.NEXT();
    putText(f.record(), 13, 20, "second changed");
    f.PUT();
    EXPECT_EQ(ERRORCODE(), 0);  // not held: the transaction goes on
    COMMIT();
    EXPECT_EQ(ERRORCODE(), 0);
    holder.send('2');
    ASSERT_EQ(holder.receive(), 'r');

    LOGOUT(2, {&f});
    ASSERT_EQ(ERRORCODE(), 0);
    f.SET();
    f.NEXT();
    putText(f.record(), 13, 20, "in transaction");
    f.PUT();
    ASSERT_EQ(ERRORCODE(), 0);
    // The holder has its record's lock, and so is past where it would
    // read, before the transaction's end: it waits for that end.
    ASSERT_FALSE(aRecordIsHeld(f.lockPath()));
    holder.send('3');
    ASSERT_TRUE(testsupport::waitUntil([&] { return aRecordIsHeld(f.lockPath()); }));
    char early = 0;
    EXPECT_FALSE(holder.receive(early, std::chrono::milliseconds(100)));  // still waiting
    COMMIT();
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(holder.receiveLine(answer), "in transaction");
    holder.send('4');
    ASSERT_EQ(holder.receive(), 'r');

    // Marked while nobody held a record, the transaction may then write a
    // record that a station starts to hold: the holder reads it only after
    // COMMIT, so it reads what the transaction wrote.
    LOGOUT(2, {&f});
    ASSERT_EQ(ERRORCODE(), 0);
    f.SET();
    f.NEXT();
    f.NEXT();
    putText(f.record(), 13, 20, "second again");
    f.PUT();
    ASSERT_EQ(ERRORCODE(), 0);
    holder.send('3');
    f.SET();
    f.NEXT();
    putText(f.record(), 13, 20, "after the hold");
    f.PUT();
    EXPECT_EQ(ERRORCODE(), 0);
    COMMIT();
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(holder.receiveLine(answer), "after the hold");
    holder.send('4');
    ASSERT_EQ(holder.receive(), 'r');
    holder.send('q');
    EXPECT_EQ(holder.wait(), 0);
}

TEST(TransactionLocks, LogoutTakesTheFilesInOneOrderWhateverTheListSays)
{
    TempDir dir;
    const std::string a = dir.file("A.DAT"), b = dir.file("B.DAT");
    for (const auto& name : {a, b}) {
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
    }
    // The other station lists B first: waiting for A, it must hold nothing
    // after A in the order, so a station holding B and wanting A goes on.
    Child station([&](Child& self) {
        KeyedFile fa(testDeclaration(), a), fb(testDeclaration(), b);
        fa.OPEN(AccessMode::Shared);
        fb.OPEN(AccessMode::Shared);
        self.receive();
        self.send('s');
        waitingStation = &self;
        SqliteDb::setLockWaitHook([] { waitingStation->send('w'); });
        LOGOUT(5, {&fb, &fa});
        if (ERRORCODE()) return 1;
        ROLLBACK();
        return 0;
    });
    SqliteDb holdA;  // after the fork: SQLite's lock state does not cross it
    ASSERT_EQ(holdA.open(a, false, false, {}), SQLITE_OK);
    ASSERT_EQ(holdA.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    station.send('g');
    ASSERT_EQ(station.receive(), 's');
    char waiting = 0;   // in its wait for A
    ASSERT_TRUE(station.receive(waiting, testsupport::hangLimit()));
    ASSERT_EQ(waiting, 'w');
    SqliteDb holdB;
    ASSERT_EQ(holdB.open(b, false, false, {}, 0), SQLITE_OK);
    EXPECT_EQ(holdB.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    holdB.exec("ROLLBACK");
    holdA.exec("ROLLBACK");
    EXPECT_EQ(station.wait(), 0);
}

}  // namespace
