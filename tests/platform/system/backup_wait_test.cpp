// The shared mechanism of waits that a backup causes, on a clock of the
// test's own: asked about a backup only from the first second on (and once
// a second, or when the wait's time runs out), a notice while a backup
// holds the file that says who and how long and comes down when it lets
// go or the wait ends; a wait that never runs out while the backup holds
// it and that only its user's Cancel gives up; pauses that grow while a
// backup holds the file; nothing shown where nothing can show it.
#include "platform/system/backup_wait.h"

#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

using Round = BackupWait::Round;

BackupWait::Clock::time_point testNow;

// What the notice hook was asked to do, and the user's Cancel.
struct Screen {
    std::vector<std::string> shown;     // title, then text, of each notice put up
    std::vector<std::string> changes;   // each new text
    int up = 0, downs = 0;
    bool cancel = false;
};
Screen screen;

struct TestNotice final : WaitNotice {
    TestNotice() { ++screen.up; }
    ~TestNotice() override
    {
        --screen.up;
        ++screen.downs;
    }
    void change(const std::string& text) override { screen.changes.push_back(text); }
    bool cancelled() const override { return screen.cancel; }
};

std::unique_ptr<WaitNotice> showTestNotice(const std::string& title, const std::string& text)
{
    screen.shown.push_back(title);
    screen.shown.push_back(text);
    return std::make_unique<TestNotice>();
}

std::vector<BackupOwner> oneBackup() { return {{"Clara Clerk", "FRONTDESK"}}; }

// How long each pause between rounds let the others run.
std::vector<int> pauses;
bool recordPause(int milliseconds)
{
    pauses.push_back(milliseconds);
    return true;
}

struct BackupWaits : ::testing::Test {
    bool held = true;
    int asks = 0;
    std::function<bool()> holds = [this] {
        ++asks;
        return held;
    };

    void SetUp() override
    {
        screen = Screen{};
        pauses.clear();
        testNow = BackupWait::Clock::time_point{} + 1000h;
        BackupWait::setClock([] { return testNow; });
        setWaitNoticeHook(showTestNotice);
        setBackupOwnersHook(oneBackup);
    }
    void TearDown() override
    {
        BackupWait::setClock(nullptr);
        setWaitNoticeHook(nullptr);
        setBackupOwnersHook(nullptr);
        setWaitHook(nullptr);
    }
    static std::string text(const std::string& waited)
    {
        return "A backup by Clara Clerk on station FRONTDESK holds the site's files.|This station has waited " + waited +
               " for it.|The work goes on by itself when the backup ends.|Cancel gives up this wait.";
    }
};

TEST_F(BackupWaits, ToldFromTheFirstSecondWhileABackupHoldsTheFileUntilItLetsGo)
{
    {
        BackupWait wait;
        EXPECT_EQ(wait.round(false, holds), Round::Wait);
        testNow += 999ms;
        EXPECT_EQ(wait.round(false, holds), Round::Wait);
        EXPECT_EQ(asks, 0) << "a short wait asks nothing";
        EXPECT_EQ(screen.up, 0);

        testNow += 1ms;
        EXPECT_EQ(wait.round(false, holds), Round::Wait);
        EXPECT_EQ(asks, 1);
        ASSERT_EQ(screen.shown, (std::vector<std::string>{"Waiting for a Backup", text("1 second")}));
        EXPECT_TRUE(wait.told());

        testNow += 500ms;
        EXPECT_EQ(wait.round(false, holds), Round::Wait);
        EXPECT_EQ(asks, 1) << "asked once a second";
        EXPECT_TRUE(screen.changes.empty());
        testNow += 500ms;
        EXPECT_EQ(wait.round(false, holds), Round::Wait);
        EXPECT_EQ(asks, 2);
        EXPECT_EQ(screen.changes, std::vector<std::string>{text("2 seconds")});
        testNow += 73s;
        wait.round(false, holds);
        EXPECT_EQ(screen.changes.back(), text("1 minute 15 seconds"));

        // The backup lets go while the wait goes on (a writer still holds
        // the file): the notice comes down; a backup again puts it up.
        held = false;
        testNow += 1s;
        EXPECT_EQ(wait.round(false, holds), Round::Wait);
        EXPECT_EQ(screen.up, 0);
        EXPECT_FALSE(wait.told());
        held = true;
        testNow += 1s;
        wait.round(false, holds);
        EXPECT_EQ(screen.up, 1);
        EXPECT_EQ(screen.shown.back(), text("1 minute 17 seconds")) << "timed from the wait's start";
    }
    EXPECT_EQ(screen.up, 0) << "the wait ended: its notice came down";
    EXPECT_EQ(screen.downs, 2);
}

// When the wait's own time runs out it asks (before the first second too):
// a backup holds the file, its time starts again; none does, it runs out.
TEST_F(BackupWaits, ItsTimeStartsAgainWhileABackupHoldsTheFileAndRunsOutWhenNoneDoes)
{
    struct Case {
        bool held;
        bool timeUp;
        Round expected;
    } cases[] = {
        {true, true, Round::StartAgain},
        {false, true, Round::GiveUp},
        {true, false, Round::Wait},
        {false, false, Round::Wait},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.held ? "held" : "not held") + (c.timeUp ? ", time up" : ""));
        held = c.held;
        asks = 0;
        BackupWait wait;
        testNow += 10ms;
        EXPECT_EQ(wait.round(c.timeUp, holds), c.expected);
        EXPECT_EQ(asks, c.timeUp ? 1 : 0);
        EXPECT_EQ(screen.up, 0) << "nothing told before the first second";
    }
    // With no hook to show a notice nothing can give the wait up: it starts
    // again for as long as the backup holds the file.
    setWaitNoticeHook(nullptr);
    held = true;
    BackupWait wait;
    for (int i = 0; i < 100; ++i) {
        testNow += 1s;
        ASSERT_EQ(wait.round(true, holds), Round::StartAgain) << i;
    }
    EXPECT_FALSE(wait.told());
    EXPECT_TRUE(screen.shown.empty());
}

// The failure a given-up wait causes is marked as the user's choice; one
// that ran out is not.
TEST_F(BackupWaits, CancelGivesTheWaitUpAtOnceAndForGood)
{
    clearError();
    BackupWait wait;
    testNow += 1s;
    ASSERT_EQ(wait.round(false, holds), Round::Wait);
    ASSERT_EQ(screen.up, 1);
    screen.cancel = true;
    testNow += 10ms;
    EXPECT_EQ(wait.round(false, holds), Round::GiveUp);
    EXPECT_EQ(screen.up, 0) << "the notice came down with the Cancel";
    EXPECT_TRUE(wait.givenUp());
    setError(err::FileLocked);
    EXPECT_TRUE(waitGivenUp());
    clearError();
    screen.cancel = false;
    testNow += 5s;
    EXPECT_EQ(wait.round(true, holds), Round::GiveUp) << "given up, even though the backup still holds the file";
    EXPECT_EQ(screen.up, 0);
    setError(err::FileLocked);
    EXPECT_TRUE(waitGivenUp()) << "every failure of the given-up wait";

    held = false;
    BackupWait ranOut;
    testNow += 10ms;
    clearError();
    EXPECT_EQ(ranOut.round(true, holds), Round::GiveUp);
    setError(err::FileLocked);
    EXPECT_FALSE(waitGivenUp()) << "a wait that ran out";
    clearError();
}

TEST_F(BackupWaits, APlainLockWaitIsNeverToldAndAsksOnlyOnceASecond)
{
    held = false;
    BackupWait wait;
    for (int ms = 0; ms <= 10000; ms += 5) {
        testNow += 5ms;
        ASSERT_EQ(wait.round(false, holds), Round::Wait);
    }
    EXPECT_EQ(asks, 10);
    EXPECT_TRUE(screen.shown.empty());
}

// Between rounds the others run for the usual pause, and for HeldPause
// (tens of milliseconds) once a backup is known to hold the file.
TEST_F(BackupWaits, PausesGrowWhileABackupHoldsTheFile)
{
    setWaitHook(recordPause);
    BackupWait wait;
    wait.pause(200us);
    wait.pause(5ms);
    testNow += 1s;
    wait.round(false, holds);
    wait.pause(200us);
    wait.pause(40ms);
    EXPECT_EQ(pauses, (std::vector<int>{1, 5, 25, 40}));
}

TEST(BackupNoticeText, NamesWhoBacksUpAndHowLongTheWaitHasLasted)
{
    const std::string rest = "|The work goes on by itself when the backup ends.|Cancel gives up this wait.";
    struct Case {
        std::vector<BackupOwner> owners;
        long seconds;
        std::string expected;
    } cases[] = {
        {{}, 1, "A backup on another station holds the site's files.|This station has waited 1 second for it."},
        {{{"", "PC7"}}, 59, "A backup on station PC7 holds the site's files.|This station has waited 59 seconds for it."},
        {{{"Ann Smith", "PC7"}}, 60,
         "A backup by Ann Smith on station PC7 holds the site's files.|This station has waited 1 minute 0 seconds "
         "for it."},
        {{{"Ann Smith", "PC7"}, {"Bo Li", "PC9"}}, 121,
         "Backups by Ann Smith on station PC7 and by Bo Li on station PC9 hold the site's files.|This station has "
         "waited 2 minutes 1 second for it."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(backupNoticeText(c.owners, std::chrono::seconds(c.seconds)), c.expected + rest) << c.expected;
}

}  // namespace
