// Waits for a backup's hold in the storage layer, on logical threads with
// the headless display: a write, a transaction's commit, a turn behind a
// writer that waits for the backup, and a record's hold behind such a
// writer each put up the backup's notice (over the waiting thread's window,
// which takes no input meanwhile) from the first second on, go on by
// themselves once the hold is let go, and fail as a wait that ran out (32)
// at the notice's Cancel, having written nothing. A wait for a lock that is
// no backup's is never told.
#include "held_by_backup.h"
#include "keyed_test_support.h"

#include "platform/files/database_hold.h"
#include "platform/files/transaction.h"
#include "platform/system/os_lock.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace keyedtest;

namespace {

struct WaitsForBackup : ::testing::Test {
    TempDir dir;
    KeyedFile f{testDeclaration(), dir.file("W.DAT")};
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};

    void SetUp() override
    {
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        fill(f, "FIRST", "", "", 1);
        f.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    void TearDown() override { setKeyedWriteWait(10000); }

    // Runs `work` on a logical thread from a window of its own ("Poster"),
    // keeping the window open afterwards; `result` gets its error code.
    void post(std::function<void()> work, int& result)
    {
        runtime.START([work = std::move(work), &result] {
            Window w(WINDOW("Poster"));
            w.OPEN();
            work();
            result = ERRORCODE();
            while (w.ACCEPT()) {}
        });
        user.run();
    }
    // The notice is up over the poster's window, which takes no input.
    void expectTold()
    {
        ASSERT_TRUE(user.noticeWaiting()) << "no notice";
        EXPECT_EQ(user.notice().title, "Waiting for a Backup");
        EXPECT_EQ(user.notice().text.rfind("A backup on another station holds the site's files.|", 0), 0u)
            << user.notice().text;
        EXPECT_TRUE(display.isBlocked(user.window("Poster").window()));
        EXPECT_THROW(user.window("Poster").close(), DriverError);
    }
    void expectNoticeDown()
    {
        EXPECT_FALSE(user.noticeWaiting());
        EXPECT_FALSE(display.isBlocked(user.window("Poster").window()));
    }
};

// A write outside a transaction and a transaction's commit: each waits for
// the hold and goes on after it; each given up writes nothing.
TEST_F(WaitsForBackup, AWriteAndACommitGoOnAfterTheHoldAndWriteNothingWhenGivenUp)
{
    int next = 10;   // each record its own key
    const std::function<void()> writes[] = {
        [this, &next] {
            fill(f, "ADDED", "", "", ++next);
            f.ADD();
        },
        [this, &next] {
            LOGOUT(2, {&f});
            fill(f, "POSTED", "", "", ++next);
            f.ADD();
            COMMIT();
        },
    };
    for (const bool cancel : {false, true})
        for (std::size_t k = 0; k < std::size(writes); ++k) {
            SCOPED_TRACE(std::string(k == 0 ? "a write" : "a commit") + (cancel ? ", cancelled" : ""));
            const long before = f.RECORDS();
            HeldByBackup backup(f);
            ASSERT_TRUE(backup.ok());
            int result = -1;
            post(writes[k], result);
            expectTold();
            EXPECT_EQ(result, -1) << "still waiting";
            if (cancel) {
                user.cancelNotice();
                EXPECT_EQ(result, err::FileLocked);
                expectNoticeDown();
                backup.letGo();
                EXPECT_EQ(f.RECORDS(), before) << "nothing written";
            } else {
                backup.letGo();
                user.runPastNotices();
                EXPECT_EQ(result, 0) << ERROR();
                expectNoticeDown();
                EXPECT_EQ(f.RECORDS(), before + 1);
            }
            user.window("Poster").close();
        }
}

// Waits behind another station's writer during a backup: a transaction's
// turn in the file's line behind a writer whose commit waits for the
// backup, and a record's hold behind a transaction that wrote the table
// (the hold waits for its end, and its commit will wait for the backup).
// Each has its own notice; the Cancel of one gives up that wait alone (as
// a wait that ran out: 32, 43), and the writer goes on after the hold.
TEST_F(WaitsForBackup, WaitsBehindAWriterAreToldAndGivenUpEachOnItsOwn)
{
    struct Case {
        const char* name;
        bool writerCommitsAtOnce;
        std::function<void(KeyedFile&)> wait;
        int givenUp;
    } cases[] = {
        {"a transaction's turn in line", true, [](KeyedFile& other) { LOGOUT(2, {&other}); }, err::FileLocked},
        {"a record's hold", false,
         [](KeyedFile& other) {
             fill(other, "FIRST", "", "", 1);
             other.HOLD();
             other.GET(other.KEY("TST:BY_CODE"));
         },
         43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyedFile other(testDeclaration(), dir.file("W.DAT"));   // another station's open of the file
        other.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0);
        HeldByBackup backup(f);
        ASSERT_TRUE(backup.ok());
        int writer = -1;
        const bool atOnce = c.writerCommitsAtOnce;
        const int writing = runtime.START([this, &writer, atOnce] {
            Window w(WINDOW("Writer"));
            w.OPEN();
            LOGOUT(2, {&f});
            fill(f, "FIRST", "", "", 1);
            f.GET(f.KEY("TST:BY_CODE"));
            f.PUT();
            // Not at once: on the test's word.
            while (!atOnce && w.ACCEPT() && EVENT() != Event::User) {}
            COMMIT();
            writer = ERRORCODE();
            while (w.ACCEPT()) {}
        });
        user.run();
        ASSERT_EQ(user.notices().size(), atOnce ? 1u : 0u);
        int result = -1;
        post([&] { c.wait(other); }, result);
        ASSERT_EQ(user.notices().size(), atOnce ? 2u : 1u) << "each waiting thread has its own notice";
        user.notices().back()->cancel();
        user.run();
        EXPECT_EQ(result, c.givenUp);
        EXPECT_EQ(user.notices().size(), atOnce ? 1u : 0u) << "only that wait was given up";
        EXPECT_EQ(writer, -1);
        user.window("Poster").close();
        if (!atOnce) {
            runtime.POST(Event::User, 0, writing);
            user.run();
            ASSERT_TRUE(user.noticeWaiting()) << "the commit waits for the backup";
        }
        backup.letGo();
        user.runPastNotices();
        EXPECT_EQ(writer, 0) << ERROR();
        user.window("Writer").close();
    }
}

TEST_F(WaitsForBackup, AWaitForALockThatIsNoBackupsIsNeverTold)
{
    setKeyedWriteWait(1500);   // past the first second, when a wait asks about a backup
    KeyedFile second(testDeclaration(), dir.file("W.DAT"));
    second.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0);
    int holder = -1, waiter = -1;
    // Another station's transaction holds the file's write lock until told.
    const int holding = runtime.START([&] {
        Window w(WINDOW("Holder"));
        w.OPEN();
        LOGOUT(5, {&second});
        fill(second, "HELD", "", "", 4);
        second.ADD();
        while (w.ACCEPT())
            if (EVENT() == Event::User) {
                COMMIT();
                holder = ERRORCODE();
            }
    });
    user.run();
    post([this] {
        fill(f, "WAITED", "", "", 5);
        f.ADD();
    }, waiter);
    EXPECT_EQ(waiter, err::FileLocked) << "the wait ran out";
    EXPECT_EQ(user.noticesShown(), 0);
    runtime.POST(Event::User, 0, holding);
    user.run();
    EXPECT_EQ(holder, 0);
}

// What changes a file beside its writes (a CREATE over it, its REMOVE, its
// RENAME, and an exclusive OPEN) waits for the hold as a write does, told
// the same way; given up at the notice's Cancel, it fails with 32 naming
// the backup, and the file is as it was.
TEST_F(WaitsForBackup, ChangesBesideTheWritesWaitForTheHoldAndChangeNothingWhenGivenUp)
{
    KeyedFile g(testDeclaration(), dir.file("V.DAT"));
    g.CREATE();
    g.OPEN(AccessMode::Shared);
    fill(g, "KEPT", "", "", 1);
    g.ADD();
    g.CLOSE();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    std::string text;
    const std::pair<const char*, std::function<void()>> verbs[] = {
        {"CREATE", [&] { g.CREATE(); }},
        {"REMOVE", [&] { g.REMOVE(); }},
        {"RENAME", [&] { g.RENAME(dir.file("MOVED.DAT")); }},
        {"exclusive OPEN", [&] { g.OPEN(AccessMode::Exclusive); }},
    };
    for (const auto& [name, verb] : verbs) {
        SCOPED_TRACE(name);
        HeldByBackup backup(g);
        ASSERT_TRUE(backup.ok());
        int result = -1;
        post([&, verb = verb] {
            verb();
            text = ERROR();
        }, result);
        expectTold();
        user.cancelNotice();
        EXPECT_EQ(result, err::FileLocked);
        EXPECT_NE(text.find("A backup holds " + g.databasePath()), std::string::npos) << text;
        backup.letGo();
        user.window("Poster").close();
        EXPECT_FALSE(g.isOpen());
        g.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        EXPECT_EQ(g.RECORDS(), 1);
        g.CLOSE();
    }
}

}  // namespace
