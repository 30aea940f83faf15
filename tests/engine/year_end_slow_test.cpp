// The roll-over in another process: killed at random moments it leaves the
// whole old year or the whole new one (the new one always marked as due for
// its recalculation), and of two stations starting the same year end one
// rolls it.
#include "tests/engine/year_end_fixture.h"
#include "tests/support/child_process.h"

#include "data/new_year_mark.h"
#include "engine/year_end.h"
#include "platform/files/transaction.h"
#include "platform/values/logical_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <thread>

using namespace platform;
using namespace engine_test;
using engine::YearEndRun;
using testsupport::Child;

namespace {

constexpr int Assets = 60;

std::vector<KeyedFile*> registerFiles()
{
    return {&model::AssetMaster(), &model::Control(), &model::Variation(), &model::TaxVariation(),
            &model::TaxOverides()};
}

struct YearEndStations : YearEndFixture {
    // The register of the year ending 30 June 2024: one removed asset, the
    // active ones with a year of amounts, one sale and one transfer.
    void seed()
    {
        onThread([this] {
            seedOldYear(
                [this] {
                    addRolled("GONE", "D");
                    for (int i = 0; i < Assets; ++i) addRolled(code(i));
                },
                code(1));
        });
    }

    static std::string code(int i)
    {
        char number[9];
        std::snprintf(number, sizeof number, "N%03d", i);
        return number;
    }

    // The files are closed in this process while children use them.
    void closeAll() { onThread([this] { uses.clear(); }); }
    void openAll()
    {
        onThread([this] {
            for (KeyedFile* f : registerFiles()) uses.emplace_back(*f);
        });
    }

    // A station: opens the register and runs the year end confirmed for 30
    // June 2024, one step per `pace` as timer events would; tells 's' once
    // started and its final state.
    static int stationAt(Child& self, std::chrono::milliseconds pace)
    {
        setCurrentLogicalThread(1);
        for (KeyedFile* f : registerFiles()) {
            f->OPEN(AccessMode::Shared);
            if (ERRORCODE() != 0) return 1;
        }
        YearEndRun run(DATE(6, 30, 2024));
        run.start();
        self.send('s');
        while (run.state() == YearEndRun::State::Reading) {
            run.step();
            if (pace.count() > 0) std::this_thread::sleep_for(pace);
        }
        self.send(run.state() == YearEndRun::State::Committed ? 'c' : 'r');
        self.receive();
        return 0;
    }
    static int station(Child& self) { return stationAt(self, std::chrono::milliseconds(1)); }
    static int fastStation(Child& self) { return stationAt(self, std::chrono::milliseconds(0)); }

    // `runs` runs of `body`, each killed `delay()` after it said it started.
    // Each leaves the whole old year or the whole new one, and a new one
    // always marked as due for its recalculation (which the killed station
    // never ran); an old one has no mark that counts.
    void killAtRandomMoments(int (*body)(Child&), int runs, const std::function<std::chrono::microseconds()>& delay)
    {
        int rolled = 0, old = 0;
        for (int run = 0; run < runs; ++run) {
            seed();
            closeAll();
            {
                Child child(body);
                ASSERT_TRUE(child.started());
                ASSERT_EQ(child.receive(), 's') << "run " << run;
                std::this_thread::sleep_for(delay());
                child.kill();
                child.wait();
            }
            openAll();
            const std::string when = "run " + std::to_string(run) + ": ";
            const bool rolledNow = wholeYear(when);
            (rolledNow ? rolled : old) += 1;
            onThread([&] {
                EXPECT_EQ(data::newYearRecalculation(data::openRegisterDirectory(), storedYearEnd()),
                          rolledNow ? data::NewYearRecalculation::Due : data::NewYearRecalculation::Done)
                    << when;
            });
            if (HasFailure()) break;
        }
        std::printf("killed runs: %d left the old year, %d the new one\n", old, rolled);
    }

    // Old year (false) or new year (true), checking that every file agrees.
    bool wholeYear(const std::string& when)
    {
        bool rolled = false;
        onThread([&] {
            rolled = storedYearEnd() == DATE(6, 30, 2025);
            if (!rolled) {
                EXPECT_EQ(storedYearEnd(), DATE(6, 30, 2024)) << when;
            }
            EXPECT_EQ(recordsOf(model::Sales()), rolled ? 0 : 1) << when;
            EXPECT_EQ(recordsOf(model::Transfer()), rolled ? 0 : 1) << when;
            EXPECT_EQ(model::AssetMaster().RECORDS(), rolled ? Assets : Assets + 1) << when;
            EXPECT_EQ(assetStored("GONE", "D"), !rolled) << when;
            for (int i = 0; i < Assets; ++i) {
                ASSERT_TRUE(assetStored(code(i))) << when << code(i);
                EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), D(rolled ? "220" : "100")) << when << code(i);
                EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D(rolled ? "0" : "10")) << when << code(i);
            }
        });
        return rolled;
    }
};

TEST_F(YearEndStations, KilledAtRandomMomentsLeavesTheWholeOldYearOrTheWholeNewOne)
{
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> delayUs(0, 40000);
    killAtRandomMoments(station, 25, [&] { return std::chrono::microseconds(delayUs(random)); });
}

// The same at full speed, killed around the commit too: how long a whole
// run takes here is measured first.
TEST_F(YearEndStations, KilledAroundItsCommitLeavesTheOldYearOrTheNewOneMarkedDue)
{
    seed();
    closeAll();
    std::chrono::microseconds whole{};
    {
        Child child(fastStation);
        ASSERT_EQ(child.receive(), 's');
        const auto started = std::chrono::steady_clock::now();
        ASSERT_EQ(child.receive(), 'c');
        whole = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
        child.send('x');
        child.wait();
    }
    openAll();
    std::mt19937 random(20261215);
    std::uniform_int_distribution<long long> delayUs(0, whole.count() * 3 / 2);
    killAtRandomMoments(fastStation, 20, [&] { return std::chrono::microseconds(delayUs(random)); });
}

TEST_F(YearEndStations, OfTwoStationsStartingTheSameYearEndOneRollsIt)
{
    seed();
    closeAll();
    Child first(station);
    Child second(station);
    ASSERT_TRUE(first.started() && second.started());
    ASSERT_EQ(first.receive(), 's');
    ASSERT_EQ(second.receive(), 's');
    const char a = first.receive();
    const char b = second.receive();
    first.send('x');
    second.send('x');
    EXPECT_EQ(first.wait(), 0);
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ((a == 'c') + (b == 'c'), 1) << a << b;
    openAll();
    EXPECT_TRUE(wholeYear("two stations: "));
}

TEST_F(YearEndStations, AMovementFileOpenOnAnotherStationRefusesTheRunNamingIt)
{
    seed();
    closeAll();
    Child browser([](Child& self) {
        setCurrentLogicalThread(1);
        model::Sales().OPEN(AccessMode::Shared);
        self.send(ERRORCODE() == 0 ? 'o' : 'n');
        self.receive();
        return 0;
    });
    ASSERT_EQ(browser.receive(), 'o');
    openAll();
    onThread([this] {
        YearEndRun run(DATE(6, 30, 2024));
        EXPECT_EQ(runToEnd(run), YearEndRun::State::Refused);
        EXPECT_EQ(run.failure().reason, engine::YearEndFailure::Reason::FileInUse);
        EXPECT_EQ(run.failure().file, "Sales");
    });
    browser.send('x');
    EXPECT_EQ(browser.wait(), 0);
    EXPECT_FALSE(wholeYear("sales held: "));
}

}  // namespace
