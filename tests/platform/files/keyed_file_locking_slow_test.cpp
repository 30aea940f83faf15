// Record holds and transaction locks between stations: a held record cannot
// change under its holder, and transactions over the same files never wait
// for each other in a circle.
#include "keyed_test_support.h"
#include "tests/support/child_process.h"

#include "platform/files/sqlite_db.h"
#include "platform/files/transaction.h"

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
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    SqliteDb holdB;
    ASSERT_EQ(holdB.open(b, false, false, {}, 0), SQLITE_OK);
    EXPECT_EQ(holdB.exec("BEGIN IMMEDIATE"), SQLITE_OK);
    holdB.exec("ROLLBACK");
    holdA.exec("ROLLBACK");
    EXPECT_EQ(station.wait(), 0);
}

}  // namespace
