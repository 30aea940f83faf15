// The year-end wizards driven as a user would, from the welcome page to
// Finish, and the roll-over's progress window and messages.
#include "tests/engine/year_end_fixture.h"
#include "platform/values/time_slice.h"

#include "data/file_use.h"
#include "data/new_year_mark.h"
#include "platform/files/file_users.h"
#include "model/globals.h"
#include "ui/access.h"
#include "ui/recalculation_progress.h"
#include "ui/year_end_wizard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>

using namespace platform;
using namespace engine_test;

namespace {

struct Wizard : YearEndFixture {
    // One step per timer event, as on the slowest machine: the test sees
    // the run between its steps.
    platform::FixedSliceSteps oneStepPerEvent{1};

    const DayNumber today = DATE(7, 2, 2024);

    void SetUp() override
    {
        YearEndFixture::SetUp();
        setTestClock(today, 0);
        model::GLO_LastBackupDate = today;
        model::Cur_Date = today;
        ui::YE_DATE = 0;
    }
    void TearDown() override
    {
        ui::setAccessCheck(nullptr);
        setTestClock(0, 0);
        YearEndFixture::TearDown();
    }

    DriverWindow wizard(bool isShort = false)
    {
        return user.window(isShort ? "Short Year end process ..." : "Year end process ...");
    }
    void open(bool isShort = false)
    {
        runtime.START(isShort ? ui::ShortYearEWizard : ui::YearEWizard);
        user.run();
    }
    // Ticks the recalculation before the roll-over to its end.
    void runRecalculation()
    {
        while (user.hasWindow("Processing Records") && !user.messageWaiting() &&
               user.window("Processing Records").read("?ProgressUserString") == "Recalculating Depreciation Values")
            user.fireTimers();
    }
    // Ticks the progress windows until none is left or a message waits.
    void runProgress()
    {
        for (int i = 0; i < 1000 && user.hasWindow("Processing Records") && !user.messageWaiting(); ++i)
            user.fireTimers();
    }
    void expectButtons(DriverWindow w, bool previous, bool next, bool finish)
    {
        EXPECT_EQ(w.enabled("?PreviousButton"), previous);
        EXPECT_EQ(w.enabled("?NextButton"), next);
        EXPECT_EQ(w.enabled("?Ok"), finish);
        EXPECT_TRUE(w.enabled("?Cancel"));
    }
    void expectMessage(const std::string& text, const std::string& caption = "ADMINISTRATOR")
    {
        ASSERT_TRUE(user.messageWaiting()) << text;
        EXPECT_EQ(user.message().caption, caption);
        EXPECT_EQ(user.message().text, text);
        user.answer(Button::OK);
    }
    DayNumber yearEndNow()
    {
        DayNumber ye = 0;
        onThread([&] { ye = storedYearEnd(); });
        return ye;
    }
    void addAssets(int count)
    {
        onThread([&] {
            for (int i = 0; i < count; ++i) {
                char number[16];
                std::snprintf(number, sizeof number, "W%03d", i);
                addRolled(number);
            }
        });
    }
};

TEST_F(Wizard, WithoutAssetsOrWithoutTodaysBackupOnlyCancelLeadsOn)
{
    open();
    EXPECT_TRUE(wizard().visible("?Image1"));
    expectButtons(wizard(), false, true, false);
    wizard().press("?NextButton");
    EXPECT_TRUE(wizard().visible("?Tab2"));
    expectButtons(wizard(), false, false, false);
    wizard().press("?Cancel");
    EXPECT_FALSE(user.hasWindow("Year end process ..."));

    addAssets(1);
    model::GLO_LastBackupDate = today - 1;
    open();
    wizard().press("?NextButton");
    EXPECT_TRUE(wizard().visible("?BackupText"));
    EXPECT_EQ(wizard().read("?BackupText"), " 1/07/2024");
    expectButtons(wizard(), false, false, false);
    wizard().activate();
    expectButtons(wizard(), false, false, false);
    wizard().press("?Cancel");
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2024));
    onThread([] { EXPECT_EQ(data::FileOpenCount(model::AssetMaster()), 1) << "only the fixture's use is left"; });
}

TEST_F(Wizard, YearEndFromWelcomeToFinishRollsPacksAndRecalculates)
{
    addAssets(7);
    onThread([this] {
        addRolled("MARKED");
        model::ASS().TAX_TYPE() = 1 + 128;
        model::AssetMaster().PUT();
        addRolled("GONE", "D");
    });
    model::Cur_Date = DATE(6, 1, 2024);   // before the year end: the dates page asks first
    open();
    wizard().press("?NextButton");
    EXPECT_TRUE(wizard().visible("?YearEndText"));
    EXPECT_EQ(wizard().read("?YearEndText"), "30/06/2024");
    EXPECT_EQ(wizard().read("?TodayText"), " 1/06/2024");
    expectButtons(wizard(), true, true, false);
    wizard().press("?PreviousButton");
    expectButtons(wizard(), false, true, false);
    wizard().press("?NextButton");
    wizard().press("?NextButton");
    EXPECT_TRUE(wizard().visible("?Image3"));
    expectButtons(wizard(), true, false, true);
    wizard().press("?PreviousButton");
    expectButtons(wizard(), true, true, false);
    wizard().press("?NextButton");

    int response = 0;
    wizard().press("?Ok");
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    EXPECT_EQ(user.window("Processing Records").read("?ProgressUserString"), "Recalculating Depreciation Values");
    runProgress();   // the recalculation, then the roll-over, then the new year's recalculation
    EXPECT_FALSE(user.hasWindow("Year end process ..."));
    expectMessage("Year End Processing Complete !");
    user.run();
    response = model::GLO_Response;
    EXPECT_EQ(response, 1);
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2025));
    std::string directory;
    onThread([&] { directory = data::openRegisterDirectory(); });
    EXPECT_FALSE(std::filesystem::exists(directory + "/.tarvel.newyear")) << "the new year is recalculated";
    onThread([this] {
        EXPECT_EQ(model::AssetMaster().RECORDS(), 8);
        ASSERT_TRUE(assetStored("MARKED"));
        EXPECT_EQ(static_cast<long long>(model::ASS().TAX_TYPE()), 1) << "the mark went before the recalculation";
        EXPECT_GT(Decimal(model::ASS().PR_YR_TAX()), D("200")) << "its tax was folded";
        EXPECT_GT(Decimal(model::ASS().DEPREC(12)), Decimal{}) << "the new year is calculated";
    });
}

// As from Main's menu: no other window holds the asset file, so Finish,
// which lets the wizard's own use go, leaves the file to the steps after it.
TEST_F(Wizard, FinishRollsWhenTheWizardIsTheOnlyUserOfTheAssetFile)
{
    addAssets(3);
    onThread([this] {
        addRolled("MARKED");
        model::ASS().TAX_TYPE() = 1 + 128;
        model::AssetMaster().PUT();
        uses.clear();
    });
    open();
    wizard().press("?NextButton");
    wizard().press("?Ok");
    runProgress();
    expectMessage("Year End Processing Complete !");
    user.run();
    EXPECT_EQ(model::GLO_Response, 1);
    onThread([this] {
        for (KeyedFile* f : {&model::AssetMaster(), &model::Control(), &model::Variation(),
                             &model::TaxVariation(), &model::TaxOverides()})
            uses.emplace_back(*f);
        ASSERT_TRUE(assetStored("MARKED"));
        EXPECT_EQ(static_cast<long long>(model::ASS().TAX_TYPE()), 1);
    });
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2025));
}

TEST_F(Wizard, CancelOrAHeldFileLeavesTheOldYearAndSaysSo)
{
    addAssets(30);
    open();
    wizard().press("?NextButton");
    expectButtons(wizard(), false, false, true);   // the year end has passed: straight to the last page
    wizard().press("?Ok");
    runRecalculation();
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    EXPECT_EQ(user.window("Processing Records").read("?ProgressUserString"), "Processing Year End");
    user.fireTimers();
    EXPECT_EQ(user.window("Processing Records").read("?ProgressPctText"), " 10% Completed");
    EXPECT_FALSE(user.messageWaiting()) << "nothing is asked while the roll-over runs";
    user.window("Processing Records").press("?ProgressCancel");
    expectMessage("Year End Processing Cancelled|The year end was not run: the register is as it was.");
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2024));
    onThread([this] {
        ASSERT_TRUE(assetStored("W000"));
        EXPECT_EQ(Decimal(model::ASS().PR_YR_DEPR()), D("100")) << "rolled before the cancel, and rolled back";
    });

    // Another window of this program reads the transfers: named as such,
    // never as a station that may hold nothing.
    static bool openThere = true;
    platform::setRegisterUsersHook([](const std::string&) {
        return openThere ? std::vector<std::string>{"Ann Clerk at station FRONTDESK"} : std::vector<std::string>{};
    });
    openThere = false;
    runtime.START([] {
        data::FileUse browse(model::Transfer());
        ui::YearEndProcess(DATE(6, 30, 2024));
    });
    user.run();
    expectMessage("The year end was not run: Transfer is in use in another window of this station.|Nothing was "
                  "changed. Run it again when the file is free.");
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2024));

    // Where the site knows who else has the register open (the running
    // copies' entries, which the security layer reads), that refuses the
    // year end first, naming them.
    openThere = true;
    runtime.START([] {
        data::FileUse browse(model::Transfer());
        ui::YearEndProcess(DATE(6, 30, 2024));
    });
    user.run();
    platform::setRegisterUsersHook(nullptr);
    expectMessage("The year end was not run: the register is open at another station: Ann Clerk at station "
                  "FRONTDESK.|Nothing was changed. Run it again once the register is closed there.");
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2024));
}

// A station that has the register open, idle on its Main, holds none of
// its files; rolled under it, it would go on in the closed year. The roll-
// over is refused naming it, and runs once it has closed the register.
TEST_F(Wizard, AnotherStationWithTheRegisterOpenStopsTheRollOverUntilItClosesIt)
{
    addAssets(3);
    static bool openThere = true;
    platform::setRegisterUsersHook([](const std::string&) {
        return openThere ? std::vector<std::string>{"Ann Clerk at station FRONTDESK"} : std::vector<std::string>{};
    });
    runtime.START([] { ui::YearEndProcess(DATE(6, 30, 2024)); });
    user.run();
    expectMessage("The year end was not run: the register is open at another station: Ann Clerk at station "
                  "FRONTDESK.|Nothing was changed. Run it again once the register is closed there.");
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2024));

    openThere = false;
    runtime.START([] { ui::YearEndProcess(DATE(6, 30, 2024)); });
    user.run();
    platform::setRegisterUsersHook(nullptr);
    runProgress();
    expectMessage("Year End Processing Complete !");
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2025));
}

// The recalculation before the roll-over is the year end's own: given up
// there, nothing of the year end stays, not even the cleared marks or the
// assets already recalculated.
TEST_F(Wizard, ACancelledRecalculationStartsNoRollOverAndLeavesEveryRecordAsItWas)
{
    addAssets(60);
    onThread([this] {
        addRolled("MARKED");
        model::ASS().TAX_TYPE() = 1 + 128;
        model::AssetMaster().PUT();
    });
    open();
    wizard().press("?NextButton");
    wizard().press("?Ok");
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    user.fireTimers();   // a batch recalculated
    user.window("Processing Records").press("?ProgressCancel");
    expectMessage("Year End Processing Cancelled|The year end was not run: the register is as it was.");
    user.run();
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2024));
    onThread([this] {
        ASSERT_TRUE(assetStored("MARKED"));
        EXPECT_EQ(static_cast<long long>(model::ASS().TAX_TYPE()), 1 + 128) << "the mark is kept";
        ASSERT_TRUE(assetStored("W000"));
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("10")) << "recalculated, and rolled back";
    });
}

// "Complete" only when the new year is recalculated too: a recalculation
// given up after the commit leaves the register in its new year, said so,
// with what to run again.
TEST_F(Wizard, ANewYearsRecalculationGivenUpIsToldAndTheYearEndIsNotCalledComplete)
{
    addAssets(30);
    open();
    wizard().press("?NextButton");
    wizard().press("?Ok");
    const auto text = [this] { return user.window("Processing Records").read("?ProgressUserString"); };
    runRecalculation();
    // Through the roll-over and the pack to the new year's recalculation.
    for (int i = 0; i < 100 && user.hasWindow("Processing Records") &&
                    (text() == "Processing Year End" || text() == "Packing the asset file");
         ++i)
        user.fireTimers();
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    ASSERT_EQ(text(), "Recalculating Depreciation Values");
    user.window("Processing Records").press("?ProgressCancel");
    expectMessage("The year end is complete: the register is in its new year.|" + ui::recalculationCutShortText());
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << "no word of completion";
    EXPECT_EQ(model::GLO_Response, 2);
    EXPECT_EQ(yearEndNow(), DATE(6, 30, 2025));

    // The next open is told, as cancelled, until a whole recalculation has
    // been run; so is one of Tools > Recalculate Depreciation given up.
    std::string directory;
    onThread([&] { directory = data::openRegisterDirectory(); });
    const auto due = [&] {
        data::NewYearCutShort how = data::NewYearCutShort::Stopped;
        const data::NewYearRecalculation found =
            data::newYearRecalculation(directory, DATE(6, 30, 2025), nullptr, &how);
        return found == data::NewYearRecalculation::Due ? how == data::NewYearCutShort::Cancelled ? "due, cancelled"
                                                                                                   : "due, not cancelled"
               : found == data::NewYearRecalculation::Done ? "done"
                                                           : "under way";
    };
    EXPECT_STREQ(due(), "due, cancelled");
    runtime.START(ui::RecalculateDepreciation);
    user.run();
    user.window("Processing Records").press("?ProgressCancel");
    expectMessage(ui::recalculationCutShortText(), "Recalculate Depreciation");
    user.run();
    EXPECT_STREQ(due(), "due, cancelled");
    runtime.START(ui::RecalculateDepreciation);
    user.run();
    runProgress();
    expectMessage("The depreciation of every asset is recalculated.", "Recalculate Depreciation");
    EXPECT_STREQ(due(), "done");
}

// The recalculation before the roll-over runs inside the year end's
// transaction, which holds every file of the register: what it has to tell
// (an asset without its write-off schedule) waits until the transaction
// has ended, and is told then.
TEST_F(Wizard, TheClosingYearsNoticesAreToldOnceTheTransactionHasEnded)
{
    addAssets(30);
    onThread([this] {
        ASSERT_TRUE(assetStored("W003"));
        model::ASS().DEP_TYPE() = 6;   // variable write-off without its schedule
        model::AssetMaster().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    });
    const std::string notice = "No matching Variation Record for Asset (W003         )";
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled in the roll-over" : "committed");
        open();
        wizard().press("?NextButton");
        wizard().press("?Ok");
        runRecalculation();
        ASSERT_TRUE(user.hasWindow("Processing Records"));
        EXPECT_FALSE(user.messageWaiting()) << "nothing is told during the recalculation";
        if (cancel) {
            user.window("Processing Records").press("?ProgressCancel");
        } else {
            runProgress();
            EXPECT_FALSE(user.hasWindow("Processing Records"));
            EXPECT_EQ(model::GLO_YearStart, DATE(7, 1, 2024)) << "told after the commit, in the new year";
        }
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().text, notice);
        user.answer(Button::OK);
        user.run();
        if (cancel) {
            expectMessage("Year End Processing Cancelled|The year end was not run: the register is as it was.");
            EXPECT_EQ(yearEndNow(), DATE(6, 30, 2024));
            continue;
        }
        // The new year's recalculation tells it again as it goes.
        runProgress();
        for (; user.messageWaiting() && user.message().text == notice; runProgress()) user.answer(Button::OK);
        expectMessage("Year End Processing Complete !");
    }
}

TEST_F(Wizard, ShortYearEndAsksForADateInTheYearAndRollsToIt)
{
    addAssets(3);
    onThread([this] { addMovements("W001", 8, 2); });
    open(true);
    wizard(true).press("?NextButton");
    EXPECT_TRUE(wizard(true).visible("?YE_DATE"));
    expectButtons(wizard(true), true, true, false);
    wizard(true).press("?NextButton");   // no date yet: stays
    EXPECT_TRUE(wizard(true).visible("?YE_DATE"));
    EXPECT_FALSE(user.messageWaiting());
    wizard(true).activate();
    expectButtons(wizard(true), true, false, false);

    wizard(true).type("?YE_DATE", "31/07/2024");
    wizard(true).press("?NextButton");
    expectMessage("The short year end was not run: the new year end date must lie in the current financial year, "
                  "which ends on 30/06/2024.|Nothing was changed.");
    wizard(true).type("?YE_DATE", "31/12/2023");
    wizard(true).press("?NextButton");
    expectMessage("The short year end was not run: the sale of asset W001 is posted in period 8, after the new "
                  "year end date.|Nothing was changed.");
    onThread([] {
        for (KeyedFile* f : {&model::Sales(), &model::Transfer()}) {
            f->OPEN(AccessMode::Shared);
            f->EMPTY();
            f->CLOSE();
        }
    });
    wizard(true).press("?NextButton");
    expectButtons(wizard(true), true, false, true);
    wizard(true).press("?Ok");
    runProgress();
    expectMessage("Year End Processing Complete !");
    user.run();
    EXPECT_EQ(yearEndNow(), DATE(12, 31, 2024));
    EXPECT_EQ(ui::YE_DATE, DATE(12, 31, 2024));
    EXPECT_EQ(model::GLO_YearStart, DATE(1, 1, 2024));
}

// The short year end's date page is where its date is typed: the page
// opens with the keyboard in the date field (also when come back to from
// the last page), so the date typed at once and Return go on.
TEST_F(Wizard, TheShortYearEndsDatePageOpensWithTheKeyboardInItsDate)
{
    addAssets(1);
    open(true);
    DriverWindow w = wizard(true);
    w.key(Key::Enter);   // Next, the default button
    ASSERT_TRUE(w.visible("?YE_DATE"));
    ASSERT_EQ(w.window().FOCUS(), w.feq("?YE_DATE"));
    w.typeAndStay("?YE_DATE", "31/12/2023");   // where the keyboard is
    w.key(Key::Enter);
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_EQ(ui::YE_DATE, DATE(12, 31, 2023));
    expectButtons(w, true, false, true);   // the last page

    w.press("?PreviousButton");
    ASSERT_TRUE(w.visible("?YE_DATE"));
    EXPECT_EQ(w.window().FOCUS(), w.feq("?YE_DATE"));
    w.press("?Cancel");
}

TEST_F(Wizard, RightsGateTheWindowAndFinish)
{
    addAssets(1);
    // Refused, the user is told through the security message, as in every
    // secured window (the key's text itself is no message).
    std::vector<std::string> told;
    ui::setAccessMessage([&told](const std::string& key) { told.push_back(key); });
    ui::setAccessCheck([](const std::string& key, long) { return key == "YearEWizard" ? 0L : ui::AllRights; });
    open();
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_EQ(told, std::vector<std::string>{"AccessRestricted"});
    EXPECT_FALSE(user.hasWindow("Year end process ..."));
    ui::setAccessMessage(nullptr);

    ui::setAccessCheck([](const std::string&, long) { return 1L; });   // Access without Ok
    open();
    wizard().press("?NextButton");
    EXPECT_FALSE(wizard().enabled("?Ok"));
    ui::setAccessCheck(nullptr);
    wizard().activate();
    EXPECT_TRUE(wizard().enabled("?Ok"));
    wizard().press("?Cancel");
}

// Ctrl+F8 opens the access editor for the key both wizards share, from any
// page and any control; what the editor withdraws counts as soon as the
// wizard is back: without Ok, Finish is disabled and does nothing.
TEST_F(Wizard, CtrlF8EditsTheRightsAndAWithdrawnOkDisablesFinishOnceBack)
{
    addAssets(1);
    for (const bool isShort : {false, true}) {
        SCOPED_TRACE(isShort ? "short year end" : "year end");
        long rights = ui::AllRights;
        bool withdraw = false;
        std::vector<std::string> edited;
        ui::setAccessCheck([&rights](const std::string& key, long) { return key == "YearEWizard" ? rights : ui::AllRights; });
        ui::setAccessEditor([&](const std::string& names, const std::string& key) {
            edited.push_back(key + " " + names);
            if (withdraw) rights = 1;   // "Access" only
        });
        open(isShort);
        DriverWindow w = wizard(isShort);
        w.key(Key::CtrlF8);   // the welcome page, the keyboard on Next
        w.press("?NextButton");
        if (isShort) {
            w.type("?YE_DATE", "31/12/2023");
            w.focus("?YE_DATE");
            w.key(Key::CtrlF8);   // in the entry
            w.press("?NextButton");
        }
        expectButtons(w, isShort, false, true);
        withdraw = true;
        w.key(Key::CtrlF8);
        w.activate();
        EXPECT_FALSE(w.enabled("?Ok"));
        w.activate();
        EXPECT_FALSE(w.enabled("?Ok")) << "asked again, still withdrawn";
        const std::string key = "YearEWizard Access|Ok" + std::string(30, '|');
        EXPECT_EQ(edited, std::vector<std::string>(isShort ? 3 : 2, key));
        w.press("?Cancel");
        EXPECT_EQ(yearEndNow(), DATE(6, 30, 2024)) << "nothing ran";
        ui::setAccessEditor(nullptr);
        ui::setAccessCheck(nullptr);
    }
}

}  // namespace
