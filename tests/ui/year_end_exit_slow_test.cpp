// The program ended in the middle of a year end, whatever ends it: exit()
// called from outside the logical threads (as the display's library calls
// it when the X server goes away), SIGTERM or SIGHUP. The year end runs as
// from Main's menu, in a child process, and ends there while its logical
// thread is suspended in the first recalculation or in the roll-over, with
// its transaction open. The process ends with the status of that end, and
// the register is the whole old year, rolled back before the process ended
// (no journal is left behind for the next station to recover). Ended in
// the asset file's pack, after the roll-over's commit, the register is the
// whole new year, the pack given up with the process.
#include "tests/engine/year_end_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/held_pack.h"

#include "model/globals.h"
#include "platform/files/store_exit.h"
#include "platform/system/end_signals.h"
#include "platform/values/time_slice.h"
#include "ui/year_end_wizard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <optional>
#include <poll.h>

using namespace platform;
using namespace engine_test;
using testsupport::Child;

namespace {

constexpr int Assets = 40;
// The status the child's exit() gives: neither a sanitizer's report (1) nor
// its leak report (23).
constexpr int ExitStatus = 7;

std::vector<KeyedFile*> registerFiles()
{
    return {&model::AssetMaster(), &model::Control(), &model::Variation(), &model::TaxVariation(),
            &model::TaxOverides()};
}

// As in the program, the register's files exist before its first
// transaction: static objects made before the transactions' own, so
// destroyed after them.
const bool filesFirst = [] {
    registerFiles();
    model::Sales();
    model::Transfer();
    return true;
}();

struct YearEndExit : YearEndFixture {
    // One step per timer event: the run is seen between its steps.
    FixedSliceSteps oneStepPerEvent{1};
    const DayNumber today = DATE(7, 2, 2024);

    void SetUp() override
    {
        YearEndFixture::SetUp();
        setTestClock(today, 0);
        model::GLO_LastBackupDate = today;
        model::Cur_Date = today;
    }
    void TearDown() override
    {
        setTestClock(0, 0);
        YearEndFixture::TearDown();
    }

    static std::string code(int i)
    {
        char number[9];
        std::snprintf(number, sizeof number, "E%03d", i);
        return number;
    }

    // The year ending 30 June 2024: a removed asset, a marked one, the
    // active ones with a year of amounts, a sale and a transfer.
    void seed()
    {
        onThread([this] {
            seedOldYear(
                [this] {
                    addRolled("GONE", "D");
                    addRolled("MARKED");
                    model::ASS().TAX_TYPE() = 1 + 128;
                    model::AssetMaster().PUT();
                    for (int i = 0; i < Assets; ++i) addRolled(code(i));
                },
                code(1));
        });
    }

    void closeAll() { onThread([this] { uses.clear(); }); }
    void openAll()
    {
        onThread([this] {
            for (KeyedFile* f : registerFiles()) uses.emplace_back(*f);
        });
    }

    std::string progressText()
    {
        return user.hasWindow("Processing Records") ? user.window("Processing Records").read("?ProgressUserString")
                                                    : std::string("(no progress window)");
    }

    static constexpr const char* Pack = "Packing the asset file";

    // In the child: the year end from its wizard, held a timer event into
    // the stage whose progress text is `stage`; then the end. Returns
    // only when the stage was never reached.
    int endMidway(Child& self, const std::string& stage, int signal)
    {
        // Freed memory filled: what the end would use after it was freed
        // does not go unseen without a sanitizer either.
        ::mallopt(M_PERTURB, 0xA5);
        // The pack is held inside its statement, on its thread, once it
        // has begun: the end finds it there.
        std::optional<testsupport::HeldPack> heldPack;
        if (stage == Pack) heldPack.emplace();
        openAll();
        const int signals = signal ? catchEndSignals() : -1;
        runtime.START(ui::YearEWizard);
        user.run();
        if (!user.hasWindow("Year end process ...")) return 2;
        user.window("Year end process ...").press("?NextButton");
        user.window("Year end process ...").press("?Ok");
        for (int i = 0; i < 200 && progressText() != stage; ++i) user.fireTimers();
        if (progressText() != stage) return 3;
        user.fireTimers();
        if (progressText() != stage || user.messageWaiting()) return 4;
        if (heldPack && !heldPack->reached()) return 5;
        std::fflush(nullptr);
        self.send('m');
        if (!signal) std::exit(ExitStatus);
        // The program's event loop: the signal arrives on its pipe.
        pollfd wait{signals, POLLIN, 0};
        while (::poll(&wait, 1, -1) != 1) {
        }
        const int caught = takeEndSignal(signals);
        endStoresNow();
        endBySignal(caught);
    }

    // The files a transaction leaves in the register's directory until it
    // has ended: a journal, a super-journal.
    std::string leftBehind() const
    {
        std::string names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) {
            const std::string name = e.path().filename().string();
            if (name.find("-journal") != std::string::npos || name.find("-mj") != std::string::npos)
                names += name + " ";
        }
        return names;
    }

    // The year end committed, the pack given up: the new year, its first
    // recalculation still due.
    void expectNewYearWhole()
    {
        onThread([this] {
            EXPECT_EQ(storedYearEnd(), DATE(6, 30, 2025));
            EXPECT_EQ(recordsOf(model::Sales()), 0);
            EXPECT_EQ(recordsOf(model::Transfer()), 0);
            EXPECT_EQ(model::AssetMaster().RECORDS(), Assets + 1);
            EXPECT_FALSE(assetStored("GONE", "D"));
            for (int i = 0; i < Assets; ++i) {
                ASSERT_TRUE(assetStored(code(i))) << code(i);
                EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("0")) << code(i) << ": rolled over";
            }
        });
        EXPECT_TRUE(std::filesystem::exists(dir / ".tarvel.newyear")) << "its recalculation is due";
    }

    void expectOldYearWhole()
    {
        onThread([this] {
            EXPECT_EQ(storedYearEnd(), DATE(6, 30, 2024));
            EXPECT_EQ(recordsOf(model::Sales()), 1);
            EXPECT_EQ(recordsOf(model::Transfer()), 1);
            EXPECT_EQ(model::AssetMaster().RECORDS(), Assets + 2);
            EXPECT_TRUE(assetStored("GONE", "D"));
            ASSERT_TRUE(assetStored("MARKED"));
            EXPECT_EQ(static_cast<long long>(model::ASS().TAX_TYPE()), 1 + 128) << "the mark is kept";
            for (int i = 0; i < Assets; ++i) {
                ASSERT_TRUE(assetStored(code(i))) << code(i);
                EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), D("100")) << code(i);
                EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("10")) << code(i) << ": recalculated, and rolled back";
            }
        });
    }
};

TEST_F(YearEndExit, EndedMidRunByExitOrASignalEndsWithItsStatusAndLeavesTheWholeOldYear)
{
    const std::string recalculation = "Recalculating Depreciation Values", rollOver = "Processing Year End",
                      pack = Pack;
    struct Case {
        const char* name;
        const std::string& stage;
        int signal;   // 0: exit(ExitStatus)
    } cases[] = {
        {"exit() in the roll-over", rollOver, 0},
        {"exit() in the first recalculation", recalculation, 0},
        {"SIGTERM in the roll-over", rollOver, SIGTERM},
        {"SIGHUP in the first recalculation", recalculation, SIGHUP},
        {"exit() in the pack", pack, 0},
        {"SIGTERM in the pack", pack, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seed();
        closeAll();
        std::fflush(nullptr);
        {
            Child child([&](Child& self) { return endMidway(self, c.stage, c.signal); });
            ASSERT_TRUE(child.started());
            char midway = 0;
            ASSERT_TRUE(child.receive(midway)) << "the child ended before the stage, status " << child.wait();
            ASSERT_EQ(midway, 'm');
            if (c.signal) ::kill(child.pid(), c.signal);
            EXPECT_EQ(child.wait(), c.signal ? -c.signal : ExitStatus);
        }
        EXPECT_EQ(leftBehind(), "") << "the transaction was left to the next open";
        openAll();
        if (&c.stage == &pack) expectNewYearWhole();
        else expectOldYearWhole();
        if (HasFailure()) break;
    }
}

}  // namespace
