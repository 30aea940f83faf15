// Stations that wait for one file each get their turn: eight processes add
// to four counters in transactions, and none gives up after its full wait
// while the others go on committing; nothing is lost.
#include "counter_stations.h"
#include "tests/support/child_process.h"
#include "tests/support/hang_limit.h"

#include "platform/system/waiting_line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace platform;
using namespace keyedtest;
using testsupport::Child;

namespace {

constexpr int Counters = 4;

TEST(TransactionFairness, EightStationsOnFourCountersLoseNothingAndNoneGivesUp)
{
    TempDir dir;
    const std::string name = dir.file("COUNT.DAT");
    createCounters(name, Counters);
    constexpr int Stations = 8, Steps = 150;
    std::vector<std::unique_ptr<Child>> stations;
    for (int s = 0; s < Stations; ++s)
        stations.push_back(std::make_unique<Child>([&, s](Child& self) {
            self.receive();  // all start together
            const StationRun run = incrementCounters(name, s, Steps, Counters);
            self.sendLine(std::to_string(run.gaveUp) + " " + std::to_string(run.failed));
            return 0;
        }));
    for (auto& s : stations) s->send('g');
    // Every wait is bounded (2 s a transaction), so a run that takes far
    // longer than its work is a hang, not a slow machine. "given up, failed":
    for (auto& s : stations) {
        EXPECT_EQ(s->receiveLine(testsupport::hangLimit()), "0 0");
        EXPECT_EQ(s->wait(), 0);
    }
    EXPECT_EQ(counterTotal(name, Counters), long(Stations) * Steps);
}

// Writes outside transactions wait in the same line: a station that writes
// its own record directly, among stations whose transactions keep the file
// busy, gets its turn within its wait (2 s here) too.
TEST(TransactionFairness, DirectWritesTakeTheirTurnsAmongTransactions)
{
    TempDir dir;
    const std::string name = dir.file("MIXED.DAT");
    createCounters(name, Counters);
    constexpr int Pairs = 4, Steps = 100;
    {
        KeyedFile f(testDeclaration(), name);
        f.OPEN(AccessMode::Shared);
        for (int s = 0; s < Pairs; ++s) {
            fill(f, "D" + std::to_string(s), "", "0", 100 + s);
            f.ADD();
        }
    }
    std::vector<std::unique_ptr<Child>> stations;
    for (int s = 0; s < Pairs; ++s) {
        stations.push_back(std::make_unique<Child>([&, s](Child& self) {
            self.receive();
            const StationRun run = incrementCounters(name, s, Steps, Counters);
            self.sendLine(std::to_string(run.gaveUp) + " " + std::to_string(run.failed));
            return 0;
        }));
        stations.push_back(std::make_unique<Child>([&, s](Child& self) {
            self.receive();
            setKeyedWriteWait(2000);
            KeyedFile f(testDeclaration(), name);
            f.OPEN(AccessMode::Shared);
            int gaveUp = 0, failed = 0;
            for (int done = 0; done < Steps && failed < 10;) {
                fill(f, "D" + std::to_string(s), "", "", 0);
                f.GET(f.KEY("TST:BY_CODE"));
                if (ERRORCODE() == 0) {
                    putText(f.record(), 13, 20, std::to_string(std::stol(getText(f.record(), 13, 20)) + 1));
                    f.PUT();
                }
                if (ERRORCODE() == err::FileLocked) ++gaveUp;
                else if (ERRORCODE()) ++failed;
                else ++done;
            }
            self.sendLine(std::to_string(gaveUp) + " " + std::to_string(failed));
            return 0;
        }));
    }
    for (auto& s : stations) s->send('g');
    for (auto& s : stations) {
        EXPECT_EQ(s->receiveLine(testsupport::hangLimit()), "0 0");
        EXPECT_EQ(s->wait(), 0);
    }
    EXPECT_EQ(counterTotal(name, Counters), long(Pairs) * Steps);
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::Shared);
    for (int s = 0; s < Pairs; ++s) {
        fill(f, "D" + std::to_string(s), "", "", 0);
        f.GET(f.KEY("TST:BY_CODE"));
        EXPECT_EQ(getText(f.record(), 13, 20), std::to_string(Steps));
    }
}

// The line itself: places are taken in the order of coming, a turn comes
// when every place before it is gone (also a place whose waiter gave up or
// died), and the line starts again from the bottom once empty.
TEST(WaitingLines, TurnsComeInTheOrderOfComing)
{
    TempDir dir;
    const std::string lockPath = dir.file("L.DAT.lck");
    const auto now = [] { return std::chrono::steady_clock::now(); };
    WaitingLine first, second, third;
    first.join(lockPath);
    second.join(lockPath);
    third.join(lockPath);
    ASSERT_TRUE(first.inLine() && second.inLine() && third.inLine());
    EXPECT_LT(first.place(), second.place());
    EXPECT_LT(second.place(), third.place());
    EXPECT_TRUE(first.waitForTurn(now()));
    EXPECT_FALSE(second.waitForTurn(now() + std::chrono::milliseconds(20)));
    EXPECT_FALSE(third.waitForTurn(now()));
    first.leave();
    EXPECT_TRUE(second.waitForTurn(now()));
    EXPECT_FALSE(third.waitForTurn(now()));
    second.leave();
    EXPECT_TRUE(third.waitForTurn(now()));
    // Another process's place vanishes with it.
    {
        Child other([&](Child& self) {
            WaitingLine mine;
            mine.join(lockPath);
            self.send(mine.inLine() ? 'j' : 'n');
            self.receive();
            return 0;
        });
        ASSERT_EQ(other.receive(), 'j');
        third.leave();
        WaitingLine after;
        after.join(lockPath);
        EXPECT_FALSE(after.waitForTurn(now()));
        other.send('x');  // not a clean leave: the process ends
        EXPECT_EQ(other.wait(), 0);
        EXPECT_TRUE(after.waitForTurn(now() + testsupport::hangLimit()));
    }
    WaitingLine again;
    again.join(lockPath);
    EXPECT_EQ(again.place(), 0u);
}

}  // namespace
