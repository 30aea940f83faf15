// The keyed file's pack as a run (FilePack): its compaction runs on a
// logical thread of its own, letting the others run, while every other use
// of the file waits for it; it shrinks the file and keeps every record;
// given up, it leaves the file as it was; a lock it meets is waited on its
// own thread without spinning, and fails the pack as busy (32) when the
// wait runs out, as PACK's does.
//
// A held pack (tests/support/held_pack.h) stops the compaction inside its
// statement, so that the test acts while the pack is known to be running.
// The test's body is outside the logical threads: it runs them with the
// driver, or a slice at a time (pump) while one of them keeps waiting.
#include "keyed_test_support.h"

#include "platform/windows/headless.h"
#include "platform/windows/headless_driver.h"
#include "platform/values/time_slice.h"
#include "platform/windows/threads.h"
#include "tests/support/hang_limit.h"
#include "tests/support/held_pack.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

using namespace platform;
using namespace keyedtest;

namespace {

class FilePackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file.CREATE();
        file.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        // Most records removed: the pack has pages to give back.
        file.STREAM();
        for (int i = 0; i < 600; ++i) {
            fill(file, "R" + std::to_string(1000 + i), "", "a record to keep or remove", i % 7, i);
            file.ADD();
        }
        file.FLUSH();
        file.SET(file.KEY("TST:BY_CODE"));
        file.STREAM();
        int n = 0;
        for (file.NEXT(); ERRORCODE() == 0; file.NEXT())
            if (n++ % 10 != 0) file.DELETE();
        file.FLUSH();
        ASSERT_EQ(file.RECORDS(), 60);
        kept = readAll(file, file.KEY("TST:BY_CODE"));
    }
    void TearDown() override { setKeyedWriteWait(10000); }
    std::uintmax_t size() const { return std::filesystem::file_size(dir.file("TESTS.DAT")); }
    // `count` more records in one stream, coded prefix + number: enough of
    // them make the compaction look at its slice many times, and its last
    // part write many pages.
    static void addRecords(KeyedFile& f, int count, const std::string& prefix, const std::string& description)
    {
        f.STREAM();
        for (int i = 0; i < count; ++i) {
            fill(f, prefix + std::to_string(10000 + i), "", description, i % 7, i);
            f.ADD();
        }
        f.FLUSH();
    }
    // A few time slices of the logical threads, for while one of them
    // waits for something the test has yet to do.
    void runSlices(int slices)
    {
        for (int i = 0; i < slices; ++i) runtime.pump();
    }

    TempDir dir;
    KeyedFile file{testDeclaration(), dir.file("TESTS.DAT")};
    std::string kept;
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
};

TEST_F(FilePackTest, RunsOnALogicalThreadOfItsOwnWhileTheFilesOtherUsesWaitForIt)
{
    const std::uintmax_t before = size();
    testsupport::HeldPack held;
    FilePack pack(file);
    user.run();
    ASSERT_TRUE(held.reached()) << "the compaction runs on a thread of its own";
    EXPECT_FALSE(pack.wait(std::chrono::milliseconds(1))) << "the caller is free while the pack runs";
    EXPECT_FALSE(pack.ended());

    // Another thread's reads of the file, its change stamp (a report's
    // pass) among them, wait for the pack.
    long records = -1;
    std::uint64_t stamp = 0;
    bool packedBeforeTheReads = false;
    runtime.START([&] {
        stamp = file.changeStamp();
        packedBeforeTheReads = pack.ended();
        records = file.RECORDS();
    });
    runSlices(3);
    EXPECT_EQ(stamp, 0u) << "the stamp waits for the pack";
    EXPECT_EQ(records, -1);

    held.letGo();
    user.run();
    ASSERT_TRUE(pack.ended());
    EXPECT_TRUE(pack.packed());
    EXPECT_EQ(pack.error(), 0) << pack.errorText();
    EXPECT_FALSE(pack.cancelled());
    EXPECT_TRUE(packedBeforeTheReads);
    EXPECT_EQ(records, 60);
    EXPECT_EQ(stamp, file.changeStamp()) << "the stamp is the packed file's";
    EXPECT_LT(size(), before) << "the removed records' pages were given back";
    EXPECT_EQ(readAll(file, file.KEY("TST:BY_CODE")), kept);

    // The verb runs the same compaction and leaves the file usable.
    file.PACK();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    fill(file, "AFTER", "", "added after the pack", 1);
    file.ADD();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(file.RECORDS(), 61);
}

TEST_F(FilePackTest, TheOtherThreadsRunBetweenItsSlices)
{
    // Enough records that the compaction looks at its slice many times.
    addRecords(file, 3000, "K", "a record to keep");
    const FixedSliceSteps oneLookASlice{1};
    FilePack pack(file);
    int turns = 0, turnsDuringThePack = 0;
    runtime.START([&] {
        while (!pack.ended()) {
            ++turns;
            YIELD();
        }
        turnsDuringThePack = turns;
    });
    user.run();
    ASSERT_TRUE(pack.packed()) << pack.errorText();
    EXPECT_GT(turnsDuringThePack, 2) << "another thread ran while the compaction went on";
}

// Its last part writes the compacted copy back over the file and commits
// it, in one call that nothing can stop: told from its start to the pack's
// end, and a cancel there changes nothing (packed). Until it is told the
// file is as it was, and a cancel at the last look before it still stops
// the pack.
TEST_F(FilePackTest, ItsLastPartIsToldAndACancelThereNoLongerStopsIt)
{
    // Enough records that the last part writes many pages; a look at every
    // slice, so that another thread runs during that part.
    addRecords(file, 3000, "K", "a record to keep");
    kept = readAll(file, file.KEY("TST:BY_CODE"));
    const auto stamp = [this] {
        const auto path = dir.file("TESTS.DAT");
        return std::pair(std::filesystem::file_size(path), std::filesystem::last_write_time(path));
    };
    const FixedSliceSteps oneLookASlice{1};
    // A pack watched by another thread, a turn at each of its looks; it is
    // cancelled at every turn told its last part has begun, or at the turn
    // `cancelAt`.
    struct Watched {
        std::vector<bool> told;   // what the turns were told, each change once
        int turnsBefore = 0, turnsPast = 0;
        bool writtenBeforeItWasTold = false, packed = false, cancelled = false;
    };
    const auto watchedPack = [&](int cancelAt) {
        Watched seen;
        const auto before = stamp();
        FilePack pack(file);
        runtime.START([&] {
            for (int turn = 0; !pack.ended(); ++turn) {
                const bool past = pack.pastCancel();
                if (seen.told.empty() || seen.told.back() != past) seen.told.push_back(past);
                ++(past ? seen.turnsPast : seen.turnsBefore);
                if (!past && stamp() != before) seen.writtenBeforeItWasTold = true;
                if (past ? cancelAt < 0 : turn == cancelAt) pack.cancel();
                YIELD();
            }
        });
        user.run();
        EXPECT_TRUE(pack.ended());
        EXPECT_FALSE(pack.pastCancel()) << "ended";
        seen.packed = pack.packed();
        seen.cancelled = pack.cancelled();
        return seen;
    };

    const Watched cancelledPast = watchedPack(-1);
    EXPECT_EQ(cancelledPast.told, (std::vector<bool>{false, true})) << "told once its last part began, to its end";
    EXPECT_GT(cancelledPast.turnsPast, 1);
    EXPECT_FALSE(cancelledPast.writtenBeforeItWasTold);
    EXPECT_TRUE(cancelledPast.packed);
    EXPECT_FALSE(cancelledPast.cancelled);
    EXPECT_EQ(readAll(file, file.KEY("TST:BY_CODE")), kept);

    // The packed file packed again, the same way each time: cancelled at
    // the last turn before its last part was told, it stops.
    const Watched whole = watchedPack(std::numeric_limits<int>::max());
    ASSERT_TRUE(whole.packed);
    ASSERT_GT(whole.turnsBefore, 0);
    const Watched cancelledJustBefore = watchedPack(whole.turnsBefore - 1);
    EXPECT_EQ(cancelledJustBefore.told, std::vector<bool>{false}) << "it stopped before its last part";
    EXPECT_TRUE(cancelledJustBefore.cancelled);
    EXPECT_FALSE(cancelledJustBefore.packed);
    EXPECT_EQ(readAll(file, file.KEY("TST:BY_CODE")), kept);
}

TEST_F(FilePackTest, GivenUpItLeavesTheFileAsItWas)
{
    const std::uintmax_t before = size();
    testsupport::HeldPack held;
    {
        FilePack pack(file);
        user.run();
        ASSERT_TRUE(held.reached());
        pack.cancel();
        user.run();
        ASSERT_TRUE(pack.ended());
        EXPECT_TRUE(pack.cancelled());
        EXPECT_FALSE(pack.packed());
    }
    EXPECT_EQ(size(), before) << "not packed";
    EXPECT_EQ(readAll(file, file.KEY("TST:BY_CODE")), kept);

    // A pack left unwaited is given up as it goes, and the next one runs.
    held.holdAgain();
    {
        FilePack pack(file);
        user.run();
        ASSERT_TRUE(held.reached());
    }
    user.run();
    EXPECT_EQ(size(), before) << "not packed";
    held.letGo();
    file.PACK();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_LT(size(), before);
    EXPECT_EQ(readAll(file, file.KEY("TST:BY_CODE")), kept);

    // A cancel that comes once the compaction has ended changes nothing of
    // what it did: packed, no failure.
    FilePack late(file);
    user.run();
    ASSERT_TRUE(late.ended());
    late.cancel();
    EXPECT_TRUE(late.packed());
    EXPECT_FALSE(late.cancelled());
}

TEST_F(FilePackTest, ALockItMeetsIsWaitedOnItsThreadOrFailsItAsBusy)
{
    KeyedFile other{testDeclaration(), dir.file("TESTS.DAT")};
    other.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    // Another connection writing: the pack cannot take the file.
    other.STREAM();
    fill(other, "OTHER", "", "written meanwhile", 2);
    other.ADD();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    {
        FilePack pack(file);
        runSlices(3);
        EXPECT_FALSE(pack.ended()) << "waits while the other holds the file";
        other.FLUSH();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        user.run();
        ASSERT_TRUE(pack.ended());
        EXPECT_EQ(pack.error(), 0) << pack.errorText();
    }
    EXPECT_EQ(file.RECORDS(), 61);

    // Held past the write wait: busy, the file as it was.
    setKeyedWriteWait(100);
    other.STREAM();
    fill(other, "LAST", "", "written meanwhile", 2);
    other.ADD();
    const std::uintmax_t before = size();
    {
        FilePack pack(file);
        user.run();
        ASSERT_TRUE(pack.ended());
        EXPECT_EQ(pack.error(), err::FileLocked) << pack.errorText();
        EXPECT_FALSE(pack.packed());
    }
    file.PACK();
    EXPECT_EQ(ERRORCODE(), err::FileLocked) << "the verb fails as the run does";
    other.FLUSH();
    EXPECT_EQ(size(), before);
    EXPECT_EQ(file.RECORDS(), 62);
}

double cpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Every thread waits at once (the pack for another connection's lock, a
// reader for the pack, the caller for its end): they sleep, and the
// caller's Cancel ends the pack at once, told as cancelled.
TEST_F(FilePackTest, CancelledInALockWaitThatAReaderWaitsBehindItEndsAtOnceAndNothingSpins)
{
    KeyedFile other{testDeclaration(), dir.file("TESTS.DAT")};
    other.OPEN(AccessMode::Shared);
    other.STREAM();
    fill(other, "OTHER", "", "held meanwhile", 2);
    other.ADD();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    setKeyedWriteWait(600000);   // no end of the wait but the Cancel
    const std::uintmax_t before = size();

    std::optional<FilePack> pack;
    long records = -1;
    bool cancelled = false, waitedBeforeTheCancel = false;
    runtime.START([&] {
        pack.emplace(file);
        START([&] { records = file.RECORDS(); });
        // The caller waits for the end a while, then gives it up and
        // waits for its end, as the year end's pack window does.
        waitedBeforeTheCancel = !pack->wait(std::chrono::milliseconds(600));
        pack->cancel();
        while (!pack->wait(std::chrono::milliseconds(100))) {
        }
        cancelled = pack->cancelled();
    });
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    user.run();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    const double cpu = cpuSeconds() - cpuBefore;

    EXPECT_TRUE(waitedBeforeTheCancel);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(records, 60) << "the reader went on after the pack";
    EXPECT_LT(cpu, wall / 2) << "three threads waiting at once sleep: " << cpu << " s of CPU in " << wall << " s";
    other.FLUSH();
    EXPECT_EQ(size(), before);
}

// Another connection's read lock that lasts until the test lets it go: the
// pack's commit waits for it.
class ReadLock {
public:
    explicit ReadLock(const std::string& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~ReadLock() { sqlite3_close(db_); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
    void letGo() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

bool lockWaitBegun = false;

// While the pack waits for a lock at its commit, another thread reads
// another file, every read a call into the files: the calls are that
// thread's own, never the pack's (they give no turn to the other threads,
// nor run anything of the pack's), and the pack ends on its own thread,
// packed, the reader going on after it.
TEST_F(FilePackTest, AnotherThreadReadingDuringItsLockWaitStaysItsOwn)
{
    KeyedFile second{testDeclaration(), dir.file("SECOND.DAT")};
    second.CREATE();
    second.OPEN(AccessMode::Shared);
    addRecords(second, 50, "S", "read while the pack waits");
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    addRecords(file, 3000, "K", "a record to keep");
    const long records = file.RECORDS();
    setKeyedWriteWait(600000);

    const FixedSliceSteps everyLookASlice{1};
    lockWaitBegun = false;
    SqliteDb::setLockWaitHook([] { lockWaitBegun = true; });
    ReadLock reader(dir.file("TESTS.DAT"));
    std::optional<FilePack> pack;
    int reads = 0, readError = 0, holderTurns = 0, turnsDuringReads = 0;
    long readAfterThePack = -1;
    runtime.START([&] {
        pack.emplace(file);
        START([&] {
            // Each read opens the file afresh: its pages come from the disk.
            const auto readSecond = [&dir = dir] {
                KeyedFile fresh{testDeclaration(), dir.file("SECOND.DAT")};
                fresh.OPEN(AccessMode::Shared);
                if (ERRORCODE() != 0) return -1L;
                const long n = fresh.RECORDS();
                fresh.CLOSE();
                return n;
            };
            while (!lockWaitBegun) YIELD();
            while (!pack->ended()) {
                const int turnsBefore = holderTurns;
                for (int i = 0; i < 10 && readError == 0; ++i, ++reads)
                    if (readSecond() != 50) readError = ERRORCODE() ? ERRORCODE() : -1;
                turnsDuringReads += holderTurns - turnsBefore;
                YIELD();
            }
            readAfterThePack = readSecond();
        });
        // The lock's holder lets it go once the reader has read a while.
        START([&] {
            for (; reads < 40 && readError == 0; YIELD()) ++holderTurns;
            reader.letGo();
        });
    });
    user.run();
    SqliteDb::setLockWaitHook(nullptr);
    ASSERT_TRUE(lockWaitBegun) << "the pack met the other connection's lock";
    ASSERT_TRUE(pack && pack->ended());
    EXPECT_TRUE(pack->packed()) << pack->errorText();
    EXPECT_EQ(readError, 0);
    EXPECT_GE(reads, 40);
    EXPECT_EQ(turnsDuringReads, 0) << "the reader's file calls let the other threads run, as the pack's do";
    EXPECT_EQ(readAfterThePack, 50);
    EXPECT_EQ(file.RECORDS(), records);
    EXPECT_EQ(second.RECORDS(), 50);
}

// The first time a process writes, SQLite seeds its randomness (a journal's
// header asks for it) from the system while holding a lock of its own; a
// pack that seeds it while another thread writes ends, and so do the
// writes. The writer makes SQLite seed again at the next journal after each
// of its writes (sqlite3_randomness(0, nullptr), as in a new process), so
// the pack's journal seeds it; a hang stops the test at the hang limit.
TEST_F(FilePackTest, APackThatSeedsTheRandomnessWhileAnotherThreadWritesEnds)
{
    KeyedFile second{testDeclaration(), dir.file("SECOND.DAT")};
    second.CREATE();
    second.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    const FixedSliceSteps everyLookASlice{1};
    ::alarm(unsigned(testsupport::hangLimit().count()));
    int written = 0, failed = 0;
    std::optional<FilePack> pack;
    runtime.START([&] {
        pack.emplace(file);
        START([&] {
            for (; !pack->ended(); YIELD()) {
                fill(second, "W" + std::to_string(1000 + written), "", "written beside the pack", 1, written);
                second.ADD();
                (ERRORCODE() == 0 ? written : failed)++;
                sqlite3_randomness(0, nullptr);
            }
        });
    });
    user.run();
    ::alarm(0);
    ASSERT_TRUE(pack && pack->ended());
    EXPECT_TRUE(pack->packed()) << pack->errorText();
    EXPECT_GT(written, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(second.RECORDS(), written);
    EXPECT_EQ(readAll(file, file.KEY("TST:BY_CODE")), kept);
}

}  // namespace
