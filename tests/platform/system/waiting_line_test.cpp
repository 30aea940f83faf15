// A turn in the waiting line while a backup holds the file (its mark on the
// lock file, os_lock.h: BackupByte): a waiter that came with no time left
// waits for the backup, looking at its turn every few tens of milliseconds
// rather than spinning for the whole backup; the backup's notice comes up
// from the first second; its Cancel gives up the turn while the backup
// still holds the file; without a backup the same waiter gives up at once.
#include "platform/system/waiting_line.h"

#include "platform/system/backup_wait.h"
#include "platform/system/os_lock.h"
#include "platform/values/logical_thread.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

BackupWait::Clock::time_point testNow;

// The logical threads' wait hook of the test: it records each pause and
// then lets the test act, as another thread would meanwhile.
std::vector<int> pauses;
std::function<void()> meanwhile;
bool recordPause(int milliseconds)
{
    pauses.push_back(milliseconds);
    if (meanwhile) meanwhile();
    return true;
}

int noticesUp = 0;
bool cancel = false;
struct CountedNotice final : WaitNotice {
    CountedNotice() { ++noticesUp; }
    ~CountedNotice() override { --noticesUp; }
    void change(const std::string&) override {}
    bool cancelled() const override { return cancel; }
};

struct LineDuringBackup : ::testing::Test {
    testsupport::ScratchDir dir{"tarvel-line"};
    std::string lockPath = dir.path() + "/L.DAT.lck";
    WaitingLine ahead, waiter;
    OsLockFile backup;

    void SetUp() override
    {
        pauses.clear();
        meanwhile = nullptr;
        noticesUp = 0;
        cancel = false;
        testNow = BackupWait::Clock::time_point{} + 1000h;
        BackupWait::setClock([] { return testNow; });
        setWaitHook(recordPause);
        ahead.join(lockPath);
        waiter.join(lockPath);
        ASSERT_TRUE(ahead.inLine() && waiter.inLine());
        ASSERT_EQ(backup.open(lockPath), 0);
    }
    void TearDown() override
    {
        setWaitHook(nullptr);
        setWaitNoticeHook(nullptr);
        BackupWait::setClock(nullptr);
        meanwhile = nullptr;
    }
};

TEST_F(LineDuringBackup, AWaiterWithNoTimeLeftWaitsForTheBackupLookingEveryFewTensOfMilliseconds)
{
    ASSERT_TRUE(backup.lockRead(BackupByte));
    meanwhile = [this] {
        if (pauses.size() == 20) ahead.leave();   // the one before goes once the backup let it commit
    };
    EXPECT_TRUE(waiter.waitForTurn(std::chrono::steady_clock::now()));
    ASSERT_EQ(pauses.size(), 20u);
    for (int ms : pauses) EXPECT_EQ(ms, 25) << "every look waits HeldPause";
}

TEST_F(LineDuringBackup, WithoutABackupAWaiterWithNoTimeLeftGivesUpAtOnce)
{
    EXPECT_FALSE(waiter.waitForTurn(std::chrono::steady_clock::now()));
    EXPECT_TRUE(pauses.empty());
}

TEST_F(LineDuringBackup, TheNoticeComesUpFromTheFirstSecondAndItsCancelGivesTheTurnUp)
{
    setWaitNoticeHook([](const std::string&, const std::string&) -> std::unique_ptr<WaitNotice> {
        return std::make_unique<CountedNotice>();
    });
    ASSERT_TRUE(backup.lockRead(BackupByte));
    int upAt = 0;
    meanwhile = [&] {
        testNow += 100ms;
        if (noticesUp == 1 && upAt == 0) upAt = int(pauses.size());
        if (pauses.size() == 40) cancel = true;
    };
    EXPECT_FALSE(waiter.waitForTurn(std::chrono::steady_clock::now() + 1h)) << "given up";
    EXPECT_EQ(upAt, 11) << "told at the first look once the wait had lasted a second";
    EXPECT_EQ(pauses.size(), 40u) << "given up at the first look after the Cancel";
    EXPECT_EQ(noticesUp, 0) << "the notice came down";
    EXPECT_TRUE(waiter.inLine()) << "the place is kept until left";
}

}  // namespace
