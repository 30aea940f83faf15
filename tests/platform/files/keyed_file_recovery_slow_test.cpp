// Keyed files after failures: a station that crashed inside a transaction,
// a commit in progress elsewhere, a create that failed half-way, damage met
// by BUILD. Each case leaves a file that opens as what it is.
#include "keyed_test_support.h"
#include "tests/support/child_process.h"

#include "platform/files/sqlite_db.h"
#include "platform/files/transaction.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <thread>

using namespace platform;
using namespace keyedtest;
using testsupport::Child;

namespace {

void createWith(const std::string& name, int records)
{
    KeyedFile f(testDeclaration(), name);
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    f.STREAM();
    for (int i = 0; i < records; ++i) {
        fill(f, "K" + std::to_string(i), "", "desc " + std::to_string(i), i);
        f.ADD();
    }
    f.FLUSH();
}

// A station killed inside a large write: the file holds half-written pages
// and its journal (a small cache makes the transaction spill to the file).
void crashInsideAWrite(const std::string& name)
{
    Child writer([&](Child& self) {
        SqliteDb db;
        if (db.open(name, false, false, {}) != SQLITE_OK) return 1;
        db.exec("PRAGMA cache_size=4");
        db.exec("BEGIN");
        db.exec("CREATE TABLE junk(x)");
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO junk SELECT randomblob(600) FROM n");
        db.exec("DELETE FROM rec");
        self.send('w');
        self.receive();
        return 0;
    });
    ASSERT_EQ(writer.receive(), 'w');
    writer.kill();
    writer.wait();
    ASSERT_TRUE(std::filesystem::exists(name + "-journal"));
}

// The file as a plain database: its tables other than the keyed file's own.
std::string strayTables(const std::string& name)
{
    SqliteDb db;
    db.open(name, false, true, {});
    Stmt s = db.prepare("SELECT group_concat(name) FROM sqlite_master WHERE name = 'junk'");
    if (!s || s.step() != SQLITE_ROW) return "unreadable";
    return s.colBlob(0);
}

TEST(KeyedFileRecovery, OpenWaitsForAnotherStationsCommit)
{
    TempDir dir;
    const std::string name = dir.file("C.DAT");
    createWith(name, 3);
    Child committer([&](Child& self) {
        SqliteDb db;
        if (db.open(name, false, false, {}) != SQLITE_OK || db.exec("BEGIN EXCLUSIVE") != SQLITE_OK) return 1;
        self.send('x');
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return db.exec("COMMIT") == SQLITE_OK ? 0 : 2;
    });
    ASSERT_EQ(committer.receive(), 'x');
    KeyedFile f(testDeclaration(), name);
    const auto started = std::chrono::steady_clock::now();
    f.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(200));
    EXPECT_EQ(f.RECORDS(), 3);
    EXPECT_EQ(committer.wait(), 0);
}

TEST(KeyedFileRecovery, ReadOnlyOpenAfterACrashRollsBackFirst)
{
    TempDir dir;
    const std::string name = dir.file("R.DAT");
    createWith(name, 40);
    crashInsideAWrite(name);
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(f.RECORDS(), 40);
    f.CLOSE();
    EXPECT_EQ(strayTables(name), "");
    EXPECT_FALSE(std::filesystem::exists(name + "-journal"));
}

TEST(KeyedFileRecovery, RenameAfterACrashMovesTheFileAsItWasCommitted)
{
    TempDir dir;
    const std::string name = dir.file("N.DAT"), renamed = dir.file("M.DAT");
    createWith(name, 40);
    crashInsideAWrite(name);
    KeyedFile f(testDeclaration(), name);
    f.RENAME(renamed);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_FALSE(std::filesystem::exists(name + "-journal"));
    KeyedFile moved(testDeclaration(), renamed);
    moved.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(moved.RECORDS(), 40);
    moved.CLOSE();
    EXPECT_EQ(strayTables(renamed), "");
}

TEST(KeyedFileRecovery, AFailedCreateLeavesNoFile)
{
    TempDir dir;
    const std::string name = dir.file("F.DAT");
    // The create runs where no file may grow past a few bytes.
    Child creator([&](Child&) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{512, 512};
        ::setrlimit(RLIMIT_FSIZE, &small);
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        return ERRORCODE();
    });
    EXPECT_NE(creator.wait(), 0);
    EXPECT_FALSE(std::filesystem::exists(name));
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::FileNotFound);
}

TEST(KeyedFileRecovery, BuildOnADamagedFileAnswers36)
{
    TempDir dir;
    const std::string name = dir.file("D.DAT");
    createWith(name, 300);
    // The header claims more pages than any file may have (past SQLite's
    // page limit, where it speaks of a full disk): BUILD calls it damage.
    {
        std::fstream io(name, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(28);
        io.write("\x5A\x5A\x5A\x5A", 4);
    }
    KeyedFile f(testDeclaration(), name);
    f.BUILD();
    EXPECT_EQ(ERRORCODE(), err::InvalidDataFile) << ERROR() << " " << FILEERROR();
}

}  // namespace
