// The backup holds one moment of the data files while another process
// writes them through the storage layer (another station):
//   - postings that change two encrypted register files in one transaction,
//     and writes to a store in another directory (as a login's), in a loop
//     during backups: every archive, extracted by GNU tar, opens, passes
//     SQLite's integrity check, and holds each posting wholly or not at
//     all; the writer never fails, it waits;
//   - a write that meets a backup's hold for longer than its own wait goes
//     on once the hold ends;
//   - the postings wait for the hold only, never for the backup directory:
//     with every write to it slowed, no posting waits longer than the hold
//     (told apart from the backup's whole time); with its first write
//     hanging, postings go through meanwhile.
#include "data/backup_archive.h"

#include "platform/files/sqlite_db.h"
#include "platform/files/transaction.h"
#include "platform/system/os_lock.h"
#include "tests/data/backup_archive_support.h"
#include "tests/platform/files/counted_postings.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hang_limit.h"
#include "tests/support/system_locks.h"

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace platform;
using namespace keyedtest;
using testsupport::Child;

namespace {

namespace fs = std::filesystem;

// The files of the site: two register files written together (a posting),
// and a store in a directory of its own (its own anchor), as the security
// store's logins write it. All encrypted, as the real ones are.
struct Site {
    explicit Site(const std::string& data)
        : a(testDeclaration().owner("QUILMA").encrypt(), data + "/REG1/ASS_MAST.DAT"),
          b(testDeclaration().owner("QUILMA").encrypt(), data + "/REG1/SALES.DAT"),
          store(testDeclaration().owner("GUARDA").encrypt(), data + "/SEC/OPERATORS.DAT")
    {
    }
    std::vector<KeyedFile*> all() { return {&a, &b, &store}; }
    bool open()
    {
        for (KeyedFile* f : all()) {
            f->OPEN(AccessMode::Shared);
            if (ERRORCODE()) return false;
        }
        return true;
    }
    KeyedFile a, b, store;
};

void makeSite(const std::string& data)
{
    fs::create_directories(data + "/REG1");
    fs::create_directories(data + "/SEC");
    Site site(data);
    for (KeyedFile* f : site.all()) {
        f->CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        f->OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        fill(*f, "CNT", "", "0", 0);
        f->ADD();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
}

// SQLite's own check of a restored file, with its key.
std::string integrity(const KeyedFile& f)
{
    SqliteDb db;
    if (db.open(f.databasePath(), false, true, f.fileKey()) != SQLITE_OK) return "cannot be opened: " + db.lastMessage();
    Stmt s = db.prepare("PRAGMA integrity_check");
    if (!s || s.step() != SQLITE_ROW) return "cannot be checked: " + db.lastMessage();
    const std::string first = s.colBlob(0);
    return first;
}

using testsupport::inodeOf;
using testsupport::SystemLock;
using testsupport::systemLocks;

// Whether process `pid` holds SQLite's PENDING lock on the database `path`
// (a write lock on the byte at 1 GiB).
bool holdsPending(pid_t pid, const std::string& path)
{
    const ino_t inode = inodeOf(path);
    for (const SystemLock& l : systemLocks())
        if (l.kind == "POSIX" && l.type == "WRITE" && l.owner == pid && l.start == "1073741824" && l.inode == inode)
            return true;
    return false;
}

// Whether this process holds anything of the files `inodes` for a backup:
// a record lock on a database (its hold), or the backup's mark on a lock
// file (an open file description lock on BackupByte, os_lock.h).
bool holdsAnyOf(const std::set<ino_t>& inodes)
{
    for (const SystemLock& l : systemLocks()) {
        if (!inodes.count(l.inode)) continue;
        if (l.kind == "POSIX" && l.owner == ::getpid()) return true;
        if (l.kind == "OFDLCK" && l.start == std::to_string(BackupByte)) return true;
    }
    return false;
}


// The site in a data directory of its own, and a backup directory; a
// writer that fails is told by its status, not by a signal here.
struct BackupHold : ::testing::Test, testsupport::BackupDirectories {
    BackupHold() : BackupDirectories("tarvel-backup-hold") {}
    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        makeSite(data);
    }

    // Another station: postings over the two register files, each followed
    // by a write to the store, in a loop. It tells 'p' after its first; on
    // 'n' it tells 'n' after three more; on 's' it stops and tells the
    // longest any posting waited for a lock, in microseconds (its own
    // writes to the disk left out: they take what the machine's load makes
    // them). Short waits, so that the backups' holds last longer than they
    // do.
    std::function<int(Child&)> poster() const
    {
        return [data = data](Child& parent) {
            setKeyedWriteWait(20);
            testsupport::timeLockWaits();
            Site site(data);
            if (!site.open()) return 1;
            double longest = 0;
            int owed = 0;
            for (long n = 0;; ++n) {
                const auto waited = testsupport::lockWaited();
                if (!countUp(1, {&site.a, &site.b})) return 2;
                longest = std::max(longest, (testsupport::lockWaited() - waited).count());
                if (!countUp(1, {&site.store})) return 3;
                if (n == 0) parent.send('p');
                if (owed > 0 && --owed == 0) parent.send('n');
                char c = 0;
                if (!parent.receive(c, std::chrono::milliseconds(0))) continue;
                if (c == 'n') owed = 3;
                if (c == 's') {
                    parent.sendLine(std::to_string(long(longest * 1e6)));
                    return 0;
                }
            }
        };
    }

    // The archive extracted by GNU tar as `name` is one moment of the site:
    // every file opens and passes SQLite's check, each posting is in both
    // register files or in neither, and the store's write follows its
    // posting. The postings in it; -1 when it cannot be read.
    long postingsIn(const std::string& archive, const std::string& name)
    {
        const std::string back = extracted(archive, name);
        EXPECT_FALSE(back.empty());
        Site restored(back);
        if (back.empty() || !restored.open()) {
            ADD_FAILURE() << "the archive's files cannot be opened: " << ERRORCODE() << " " << ERROR();
            return -1;
        }
        for (KeyedFile* f : restored.all()) EXPECT_EQ(integrity(*f), "ok") << f->NAME();
        const long postings = counter(restored.a);
        EXPECT_EQ(counter(restored.b), postings) << "a posting is in both register files or in neither";
        EXPECT_EQ(restored.a.RECORDS(), postings + 1);
        EXPECT_EQ(restored.b.RECORDS(), postings + 1);
        const long stored = counter(restored.store);
        EXPECT_TRUE(stored == postings || stored == postings - 1) << stored << " store writes, " << postings;
        EXPECT_EQ(restored.store.RECORDS(), stored + 1);
        for (KeyedFile* f : restored.all()) f->CLOSE();
        return postings;
    }
};

TEST_F(BackupHold, PostingsDuringBackupsAreWhollyInOrOutOfEveryArchive)
{
    Child writer(poster());
    ASSERT_TRUE(writer.started());
    char c = 0;
    ASSERT_TRUE(writer.receive(c, testsupport::hangLimit()));
    ASSERT_EQ(c, 'p') << "the writer posts";

    long lastPostings = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Small steps, each with a pause: the holds outlast the writer's waits.
        data::BackupArchive backup;
        ASSERT_TRUE(backup.start(data, target)) << backup.problem();
        bool ok = true;
        while (ok && !backup.written()) {
            ok = backup.step(4096);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ok && backup.finish()) << backup.problem();
        const long postings = postingsIn(backup.archivePath(), "back" + std::to_string(round));
        EXPECT_GE(postings, lastPostings);
        lastPostings = postings;
        fs::remove(backup.archivePath());
    }
    writer.send('s');
    EXPECT_EQ(writer.wait(), 0) << "the writer never failed: it waited for each backup";
    Site site(data);
    ASSERT_TRUE(site.open());
    EXPECT_GT(counter(site.a), lastPostings) << "and went on after it";
}

// The backup holds the file (its start), a writer's commit meets the hold
// and waits past its own wait, the backup ends: the commit goes through.
TEST_F(BackupHold, AWriteThatMeetsTheHoldLongerThanItsWaitGoesOnAfterIt)
{
    // The writer is started before the backup holds anything: what SQLite
    // knows of this process's locks must not cross the fork.
    constexpr int waitMs = 50;
    Child writer([&](Child& parent) {
        setKeyedWriteWait(waitMs);
        Site site(data);
        if (!site.open()) return 1;
        parent.send('o');
        if (parent.receive() != 'g') return 3;
        const bool posted = countUp(1, {&site.a, &site.b});
        parent.send(posted ? 'd' : 'f');
        return posted ? 0 : 2;
    });
    ASSERT_TRUE(writer.started());
    ASSERT_EQ(writer.receive(), 'o');
    data::BackupArchive backup;
    ASSERT_TRUE(backup.start(data, target)) << backup.problem();
    ASSERT_TRUE(backup.held());
    writer.send('g');
    // The writer's commit waits for the hold: it holds SQLite's PENDING lock
    // (a write lock on the byte at 1 GiB) on one of the files, as the
    // system's lock table shows (the files are not opened here: a close
    // would drop this process's holds). Then its own wait, and more, passes.
    auto pending = [&] {
        for (const char* name : {"/REG1/ASS_MAST.DAT", "/REG1/SALES.DAT"})
            if (holdsPending(writer.pid(), data + name)) return true;
        return false;
    };
    for (char ended = 0; !pending();)
        ASSERT_FALSE(writer.receive(ended, std::chrono::milliseconds(1))) << "the writer ended while held: " << ended;
    char ended = 0;
    ASSERT_FALSE(writer.receive(ended, std::chrono::milliseconds(6 * waitMs)))
        << "the writer ended while held (" << (ended == 'f' ? "failed" : "posted") << ")";
    bool ok = true;
    while (ok && !backup.written()) ok = backup.step(1 << 20);
    ASSERT_TRUE(ok && backup.finish()) << backup.problem();
    EXPECT_EQ(writer.receive(), 'd');
    EXPECT_EQ(writer.wait(), 0) << "the write went on after the backup";
    Site site(data);
    ASSERT_TRUE(site.open());
    EXPECT_EQ(counter(site.a), 1);
    EXPECT_EQ(counter(site.b), 1);
    // The archive holds the moment before it.
    EXPECT_EQ(postingsIn(backup.archivePath(), "back"), 0);
}

// Every write to the backup directory takes 40 ms (a network share, a slow
// stick), and a plain file of 4 MiB makes the archive's writing long. At
// every write the backup holds nothing of the site (the system's lock
// table shows no hold and no mark of this process); the longest any
// posting waits for a lock, over several backups, is within the longest
// hold (from start() until held() turns false), well short of the backup's
// whole time (half-way from the hold to it); every archive is one moment.
TEST_F(BackupHold, NoPostingWaitsLongerThanTheHoldWhileEveryWriteIsSlow)
{
    std::string pictures(4 << 20, '\0');
    for (std::size_t i = 0; i < pictures.size(); ++i) pictures[i] = char(i * 7919 % 251 + 1);
    testsupport::writeBytes(data + "/REG1/PICTURES.BIN", pictures);
    std::set<ino_t> site;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(data)) site.insert(inodeOf(e.path()));
    const auto writes = std::make_shared<std::atomic<int>>(0), heldWhileWriting = std::make_shared<std::atomic<int>>(0);
    const testsupport::WriteHook slow([site, writes, heldWhileWriting](std::size_t) {
        ++*writes;
        if (holdsAnyOf(site)) ++*heldWhileWriting;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    });
    Child writer(poster());
    ASSERT_TRUE(writer.started());
    ASSERT_EQ(writer.receive(), 'p') << "the writer posts";

    using Clock = std::chrono::steady_clock;
    double longestHold = 0, shortestBackup = 1e9;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        data::BackupArchive backup;
        const auto t0 = Clock::now();
        ASSERT_TRUE(backup.start(data, target)) << backup.problem();
        bool ok = true;
        while (ok && backup.held()) ok = backup.step(1 << 20);
        longestHold = std::max(longestHold, std::chrono::duration<double>(Clock::now() - t0).count());
        while (ok && !backup.written()) ok = backup.step(1 << 20);
        ASSERT_TRUE(ok && backup.finish()) << backup.problem();
        shortestBackup = std::min(shortestBackup, std::chrono::duration<double>(Clock::now() - t0).count());
        EXPECT_GE(postingsIn(backup.archivePath(), "back" + std::to_string(round)), 0);
        fs::remove(backup.archivePath());
    }
    writer.send('s');
    const std::string said = writer.receiveLine(testsupport::hangLimit());
    ASSERT_EQ(writer.wait(), 0) << said;
    EXPECT_GT(*writes, 3 * 16) << "every piece of every archive was written slowly";
    EXPECT_EQ(*heldWhileWriting, 0) << "of " << *writes << " writes to the archive";
    const double longestWait = std::stod(said) / 1e6;
    EXPECT_LT(longestWait, longestHold + (shortestBackup - longestHold) / 2)
        << "a posting waited " << longestWait << " s; the longest hold was " << longestHold
        << " s, the shortest backup " << shortestBackup << " s";
}

// The backup directory stops answering in the archive's first write: the
// other station's postings go through meanwhile; once it answers again the
// backup is made, one moment of the site.
TEST_F(BackupHold, NoPostingWaitsForAFirstWriteThatHangs)
{
    Child writer(poster());
    ASSERT_TRUE(writer.started());
    ASSERT_EQ(writer.receive(), 'p') << "the writer posts";
    testsupport::WriteGate gate;
    data::BackupArchive backup;
    ASSERT_TRUE(backup.start(data, target)) << backup.problem();
    while (!gate.waiting(std::chrono::milliseconds(0))) ASSERT_TRUE(backup.step(1 << 20)) << backup.problem();

    writer.send('n');
    char c = 0;
    ASSERT_TRUE(writer.receive(c, testsupport::hangLimit()) && c == 'n')
        << "three postings go through while the write hangs";
    EXPECT_FALSE(gate.passed());
    gate.open();
    bool ok = true;
    while (ok && !backup.written()) ok = backup.step(1 << 20);
    ASSERT_TRUE(ok && backup.finish()) << backup.problem();
    EXPECT_GE(postingsIn(backup.archivePath(), "back"), 0);
    writer.send('s');
    EXPECT_NE(writer.receiveLine(testsupport::hangLimit()), "<no answer>");
    EXPECT_EQ(writer.wait(), 0);
}

}  // namespace
