// The backup holds one moment of the data files while another process
// writes them through the storage layer (another station):
//   - postings that change two encrypted register files in one transaction,
//     and writes to a store in another directory (as a login's), in a loop
//     during backups: every archive, extracted by GNU tar, opens, passes
//     SQLite's integrity check, and holds each posting wholly or not at
//     all; the writer never fails, it waits;
//   - a write that meets a backup's hold for longer than its own wait goes
//     on once the hold ends.
#include "data/backup_archive.h"

#include "platform/files/sqlite_db.h"
#include "platform/files/transaction.h"
#include "tests/data/backup_archive_support.h"
#include "tests/platform/files/counted_postings.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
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

// Whether process `pid` holds SQLite's PENDING lock on the database `path`
// (a write lock on the byte at 1 GiB), as /proc/locks lists it:
//   "1: POSIX  ADVISORY  WRITE <pid> <major>:<minor>:<inode> <start> <end>"
bool holdsPending(pid_t pid, const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, kind, advisory, type, id, start;
        long owner = 0;
        if (!(words >> number >> kind >> advisory >> type >> owner >> id >> start)) continue;
        if (kind == "POSIX" && type == "WRITE" && owner == pid && start == "1073741824" &&
            id.ends_with(":" + std::to_string(st.st_ino)))
            return true;
    }
    return false;
}

TEST(BackupHold, PostingsDuringBackupsAreWhollyInOrOutOfEveryArchive)
{
    // A writer that failed is told by its status, not by a signal here.
    std::signal(SIGPIPE, SIG_IGN);
    testsupport::ScratchDir dir("tarvel-backup-hold");
    const std::string data = dir.file("data"), target = dir.file("backups");
    fs::create_directories(target);
    makeSite(data);

    // Another station: postings over the two register files, each followed
    // by a write to the store, until told to stop. Short waits, so that
    // the backups' holds last longer than they do.
    Child writer([&](Child& parent) {
        setKeyedWriteWait(20);
        Site site(data);
        if (!site.open()) return 1;
        for (long n = 0;; ++n) {
            if (!countUp(1, {&site.a, &site.b})) return 2;
            if (!countUp(1, {&site.store})) return 3;
            if (n == 0) parent.send('p');
            char stop = 0;
            if (parent.receive(stop, std::chrono::milliseconds(0))) return 0;
        }
    });
    ASSERT_TRUE(writer.started());
    char c = 0;
    ASSERT_TRUE(writer.receive(c, std::chrono::minutes(2)));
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

        const std::string back = dir.file("back" + std::to_string(round));
        fs::create_directories(back);
        ASSERT_EQ(std::system(("tar -C '" + back + "' -xf '" + backup.archivePath() + "'").c_str()), 0);
        Site restored(back);
        ASSERT_TRUE(restored.open()) << ERRORCODE() << " " << ERROR();
        for (KeyedFile* f : restored.all()) EXPECT_EQ(integrity(*f), "ok") << f->NAME();
        const long postings = counter(restored.a);
        EXPECT_EQ(counter(restored.b), postings) << "a posting is in both register files or in neither";
        EXPECT_EQ(restored.a.RECORDS(), postings + 1);
        EXPECT_EQ(restored.b.RECORDS(), postings + 1);
        const long stored = counter(restored.store);
        EXPECT_TRUE(stored == postings || stored == postings - 1) << stored << " store writes, " << postings;
        EXPECT_EQ(restored.store.RECORDS(), stored + 1);
        EXPECT_GE(postings, lastPostings);
        lastPostings = postings;
        for (KeyedFile* f : restored.all()) f->CLOSE();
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
TEST(BackupHold, AWriteThatMeetsTheHoldLongerThanItsWaitGoesOnAfterIt)
{
    // A writer that failed is told by its status, not by a signal here.
    std::signal(SIGPIPE, SIG_IGN);
    testsupport::ScratchDir dir("tarvel-backup-hold");
    const std::string data = dir.file("data"), target = dir.file("backups");
    fs::create_directories(target);
    makeSite(data);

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
    const std::string back = dir.file("back");
    fs::create_directories(back);
    ASSERT_EQ(std::system(("tar -C '" + back + "' -xf '" + backup.archivePath() + "'").c_str()), 0);
    Site restored(back);
    ASSERT_TRUE(restored.open());
    EXPECT_EQ(counter(restored.a), 0);
    EXPECT_EQ(counter(restored.b), 0);
}

}  // namespace
