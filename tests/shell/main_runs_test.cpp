// Main's menu while a run holds the register, headless, as a user takes it:
// the year end holds it from its checks to its end (its recalculation, its
// roll-over, the pack and the new year's recalculation). Whatever would
// change the register meanwhile is refused at once naming the year end,
// and nothing starts; what only reads it opens. The pack runs in its own
// progress window while Main takes its menu. The session manager asking
// during Tools > Recalculate Depreciation, which runs on Main's own thread,
// hears the refusal and the user is told at once what is held.
#include "tests/support/classification_rows.h"
#include "tests/support/held_pack.h"
#include "tests/support/main_program.h"
#include "tests/support/year_asset.h"

#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/values/dates.h"
#include "platform/values/picture.h"
#include "platform/values/time_slice.h"
#include "platform/windows/session_end.h"
#include "ui/unsaved_changes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct MainRuns : testsupport::MainProgram {
    MainRuns() : MainProgram("tarvel-main-runs") {}

    static constexpr int Assets = 12;
    const DayNumber today = DATE(7, 2, 2024);   // the year to 30 June 2024 has ended
    // One step a tick: the runs last while the test acts.
    const FixedSliceSteps oneStep{1};

    void SetUp() override
    {
        MainProgram::SetUp();
        setTestClock(today, 0);
        startWithScratchRegister("DEMO");
        onThread([] {
            data::FileUse control(model::Control()), groups(model::Group()), centres(model::CostCentre()),
                departments(model::Department()), assets(model::AssetMaster());
            model::Control().CLEAR();
            model::CNT().COY_NAME() = "Runs Ltd";
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::CNT().DEPR_IND() = "N";
            model::CNT().TAX_IND() = "N";
            model::Control().ADD();
            engine::LoadFinancialYear();
            testsupport::addClassificationRows(1);
            for (int i = 0; i < Assets; ++i) testsupport::addYearAsset("R" + std::to_string(100 + i));
        });
        model::Cur_Date = today;
        model::GLO_LastBackupDate = today;
    }
    void TearDown() override
    {
        heldPack.reset();
        MainProgram::TearDown();
        setTestClock(0, 0);
    }

    std::string progressText()
    {
        return user.hasWindow("Processing Records") ? user.window("Processing Records").read("?ProgressUserString")
                                                    : std::string();
    }
    // Setup > Year End from Main's menu to Finish (the year has ended:
    // straight to the last page), then ticks until the run shows `text`.
    void yearEndUntil(const std::string& text)
    {
        frame().menu("?YearEnd");
        ASSERT_TRUE(user.hasWindow("Year end process ...")) << ::testing::PrintToString(user.titles());
        auto wizard = user.window("Year end process ...");
        wizard.press("?NextButton");
        wizard.press("?Ok");
        for (int i = 0; i < 1000 && progressText() != text && !user.messageWaiting(); ++i) user.fireTimers();
        ASSERT_EQ(progressText(), text);
    }
    // Ticks the progress windows to the box the run ends with; its text, answered.
    std::string endsWith()
    {
        for (int i = 0; i < 1000 && !user.messageWaiting() && user.hasWindow("Processing Records"); ++i)
            user.fireTimers();
        if (!user.messageWaiting()) return "<no box>";
        const std::string said = user.message().text;
        user.answer(Button::OK);
        user.run();
        return said;
    }
    std::string storedYearEnd()
    {
        std::string text;
        onThread([&] {
            data::FileUse control(model::Control());
            model::Control().SET();
            model::Control().NEXT();
            text = FORMAT(static_cast<long long>(model::CNT().YEAR_END()), "@D6");
        });
        return text;
    }
    std::optional<testsupport::HeldPack> heldPack;
    // The year end into its pack, held there.
    void yearEndIntoItsHeldPack()
    {
        heldPack.emplace();
        ASSERT_NO_FATAL_FAILURE(yearEndUntil("Packing the asset file"));
        for (int i = 0; i < 1000 && !heldPack->reached(); ++i) user.fireTimers();
        ASSERT_TRUE(heldPack->reached());
    }

    // Each of Main's items that would change the register, taken while the
    // year end runs: refused at once naming it, nothing opened or closed.
    void everyChangeIsRefusedNamingTheYearEnd()
    {
        const struct {
            const char* item;
            const char* text;
        } changes[] = {
            {"?RecalculateDepreciation", "Recalculate Depreciation"},
            {"?YearEnd", "Year End"},
            {"?ShortYearEnd", "Short Year End"},
            {"?GroupDefaults", "Re-apply Group Defaults"},
            {"?SortCostCentres", "Sort Cost Centres"},
            {"?SortDepartments", "Sort Departments"},
            {"?SortGroups", "Sort Groups"},
            {"?CompanySettings", "Company Information"},
        };
        for (const auto& c : changes) {
            SCOPED_TRACE(c.item);
            const std::vector<std::string> before = user.titles();
            frame().menu(c.item);
            ASSERT_TRUE(user.messageWaiting()) << "refused at once";
            EXPECT_EQ(user.message().caption, c.text);
            EXPECT_EQ(user.message().text, std::string("Work that has not ended is under way:|Processing Year End|"
                                                       "Let it end or cancel it there first: ") +
                                               c.text + " changes the register, which that work holds until it ends.");
            user.answer(Button::OK);
            user.run();
            EXPECT_FALSE(user.messageWaiting()) << user.message().text;
            EXPECT_EQ(user.titles(), before) << "nothing opened, nothing closed";
        }
    }
};

TEST_F(MainRuns, WhatWouldChangeTheRegisterIsRefusedNamingTheYearEndWhichEndsWhole)
{
    ASSERT_NO_FATAL_FAILURE(yearEndUntil("Recalculating Depreciation Values"));
    everyChangeIsRefusedNamingTheYearEnd();
    // Into the roll-over, a few assets rolled: still refused.
    for (int i = 0; i < 100 && progressText() != "Processing Year End"; ++i) user.fireTimers();
    ASSERT_EQ(progressText(), "Processing Year End");
    user.fireTimers();
    everyChangeIsRefusedNamingTheYearEnd();

    // What does not change the register as it runs opens meanwhile.
    frame().menu("?BrowseCostCentres");
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    ASSERT_TRUE(user.hasWindow("Browse Cost Centres"));
    user.window("Browse Cost Centres").press("?Close");
    EXPECT_FALSE(user.hasWindow("Browse Cost Centres"));
    EXPECT_EQ(progressText(), "Processing Year End");

    EXPECT_EQ(endsWith(), "Year End Processing Complete !");
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
    EXPECT_TRUE(ui::runsHoldingTheRegister().empty());

    // With the year end over, the recalculation runs again.
    frame().menu("?RecalculateDepreciation");
    EXPECT_EQ(progressText(), "Recalculating Depreciation Values");
    EXPECT_EQ(endsWith(), "The depreciation of every asset is recalculated.");
}

TEST_F(MainRuns, ThePackRunsInItsProgressWindowWhileMainTakesItsMenu)
{
    ASSERT_NO_FATAL_FAILURE(yearEndIntoItsHeldPack());
    EXPECT_EQ(user.window("Processing Records").read("?ProgressPctText"), "") << "a pack has no measure";

    // Main takes its menu during the pack: the year end holds the register.
    everyChangeIsRefusedNamingTheYearEnd();
    EXPECT_EQ(ui::workHeld(), (std::vector<ui::WorkHeld>{{ui::HeldWork::UnderWay, "Processing Year End"}}))
        << "the pack's window is the year end's, named once";
    user.fireTimers();
    EXPECT_EQ(progressText(), "Packing the asset file") << "the pack waits for its work";

    heldPack->letGo();
    EXPECT_EQ(endsWith(), "Year End Processing Complete !");
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
    EXPECT_TRUE(ui::workHeld().empty());
}

TEST_F(MainRuns, ThePackGivenUpIsToldAndTheYearEndGoesOnToItsEnd)
{
    ASSERT_NO_FATAL_FAILURE(yearEndIntoItsHeldPack());
    user.window("Processing Records").press("?ProgressCancel");
    heldPack->letGo();
    EXPECT_EQ(endsWith(),
              "Packing the asset file was cancelled.|The year end is complete; the asset file was not packed.");
    EXPECT_EQ(endsWith(), "Year End Processing Complete !") << "the new year recalculated all the same";
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
}

TEST_F(MainRuns, APackCancelledOnceItHasEndedIsToldAsPacked)
{
    ASSERT_NO_FATAL_FAILURE(yearEndIntoItsHeldPack());
    heldPack->letGo();
    user.run();   // the pack goes on to its end; its window sees it at its next tick
    user.window("Processing Records").press("?ProgressCancel");
    EXPECT_EQ(endsWith(), "Packing the asset file had come to its end when it was cancelled.|The year end is "
                          "complete; the asset file is packed.");
    EXPECT_EQ(endsWith(), "Year End Processing Complete !");
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
}

// Tools > Recalculate Depreciation runs on Main's own thread, so Main hears
// nothing until it has ended: the session manager's question is answered
// with the box on a thread of its own, at once, naming the recalculation.
TEST_F(MainRuns, ASessionEndDuringToolsRecalculateDepreciationNamesIt)
{
    frame().menu("?RecalculateDepreciation");
    ASSERT_EQ(progressText(), "Recalculating Depreciation Values") << "running, its first batch to come";

    EXPECT_FALSE(sessionMayEnd([] { return true; })) << "the shutdown is refused";
    user.run();
    ASSERT_TRUE(user.messageWaiting()) << "told at once, while the recalculation runs";
    EXPECT_EQ(user.message().caption, "TARVEL");
    EXPECT_EQ(user.message().text, "Work that has not ended is under way:|Recalculating Depreciation Values|Let it "
                                   "end or cancel it there first: TARVEL closes every window as it ends.");
    EXPECT_TRUE(user.hasWindow("Processing Records"));
    user.answer(Button::OK);
    user.run();

    // Without leave to tell the user, the manager hears the refusal alone.
    EXPECT_FALSE(sessionMayEnd([] { return false; }));
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;

    EXPECT_EQ(endsWith(), "The depreciation of every asset is recalculated.") << "the run ended whole";
    bool leaveAsked = false;
    EXPECT_TRUE(sessionMayEnd([&leaveAsked] { return leaveAsked = true; }));
    EXPECT_FALSE(leaveAsked);
}

}  // namespace
