// The batch recalculations driven through their progress window as a user
// would, and the engine's messages as the windows show them.
#include "tests/engine/register_fixture.h"
#include "platform/values/time_slice.h"
#include "tests/support/child_process.h"

#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "ui/engine_notices.h"
#include "ui/recalculation_progress.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace platform;
using namespace engine_test;

namespace {

using EngineMessages = RegisterFixture;

TEST_F(EngineMessages, MissingScheduleIsTold)
{
    // onThread runs its body on a runtime thread. The asset gets a blank indicator and a start
    // date, and no tax schedule.
    onThread([this] { addAsset("A2", " ", DATE(10, 20, 2023)); });
    start([this] {
        readAsset("A2");
        model::ASS().TAX_TYPE() = 3;
        ui::CalcTaxDep();
    });
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Warning");
    // The asset number in the message is padded to the width of its field.
    EXPECT_EQ(user.message().text, "No matching TaxVariation Record for Asset (A2           )");
    user.answer(Button::OK);
}

// start wraps each procedure and copies GLO_Response into response once the procedure returns.
// response stays -1 until then. In these tests, 1 follows a completed run and 2 a cancelled or
// empty one. The caller's source location is passed on so that failures point at the test.
struct Recalculation : RegisterFixture {
    // One step per timer event, as on the slowest machine: the test sees
    // the run between its steps.
    platform::FixedSliceSteps oneStepPerEvent{1};

    int response = -1;

    void start(void (*procedure)(), std::source_location where = std::source_location::current())
    {
        RegisterFixture::start(
            [this, procedure] {
                procedure();
                response = model::GLO_Response;
            },
            testsupport::BodyEnd::Finishes, where);
    }
};

TEST_F(Recalculation, RecalculatesActiveAssetsAndFillsEmptyStartDates)
{
    onThread([this] {
        addAsset("B1", " ", DATE(9, 20, 2023));
        // B2 has a zero first date and a date in the second place. The run fills both of its empty
        // start dates from that date.
        addAsset("B2", " ", 0, DATE(9, 20, 2023));
        addAsset("B3", "D", DATE(9, 20, 2023));
        addAsset("B4", "T", DATE(9, 20, 2023));
    });

    start(ui::RecalcAllDep);
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    EXPECT_EQ(user.window("Processing Records").read("?ProgressUserString"), "Recalculating Depreciation Values");
    // All four assets fit in one step, so a single round of timers ends the run and closes the
    // window.
    user.fireTimers();
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    EXPECT_EQ(response, 1);

    onThread([this] {
        readAsset("B1");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.48"));
        readAsset("B2");
        EXPECT_EQ(static_cast<long long>(model::ASS().DEPBEGDT()), DATE(9, 20, 2023));
        EXPECT_EQ(static_cast<long long>(model::ASS().TAXBEGDT()), DATE(9, 20, 2023));
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.48"));
        readAsset("B3", "D");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), Decimal{}) << "removed assets are left alone";
        readAsset("B4", "T");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), Decimal{}) << "history copies are left alone by the full run";
    });

    // The book-only run takes the history copies too.
    start(ui::RecalcBookDep);
    user.fireTimers();
    EXPECT_EQ(response, 1);
    onThread([this] {
        readAsset("B4", "T");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.48"));
        EXPECT_EQ(Decimal(model::ASS().TAX(12)), Decimal{}) << "the book run leaves tax alone";
    });
}

TEST_F(Recalculation, CancelStopsBetweenBatches)
{
    onThread([this] {
        for (int i = 0; i < 60; ++i) {
            char number[9];
            // Sixty assets, C000 to C059, need more than one batch.
            std::snprintf(number, sizeof number, "C%03d", i);
            addAsset(number, " ", DATE(9, 20, 2023));
        }
    });
    start(ui::RecalcAllDep);
    user.fireTimers();   // one batch of 25
    EXPECT_EQ(user.window("Processing Records").read("?ProgressPctText"), " 43% Completed");
    user.window("Processing Records").press("?ProgressCancel");
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    // Cut short, it says so and what to run again.
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, ui::recalculationCutShortText());
    user.answer(Button::OK);
    EXPECT_EQ(response, 2);

    onThread([this] {
        // The first batch of 25 covers C000 to C024, so C024 is written and C025 is not.
        readAsset("C024");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.48")) << "written before the cancel";
        readAsset("C025");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), Decimal{}) << "not reached";
    });
}

TEST_F(Recalculation, TheMenusRunSaysItIsDoneOnlyWhenItCompleted)
{
    onThread([this] { addAsset("D1", " ", DATE(9, 20, 2023)); });
    // The menu's procedure runs without the fixture's wrapper, so its messages are checked rather
    // than response.
    runtime.START(ui::RecalculateDepreciation);
    user.run();
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    user.fireTimers();
    ASSERT_TRUE(user.messageWaiting()) << "completed: said so";
    EXPECT_EQ(user.message().text, "The depreciation of every asset is recalculated.");
    user.answer(Button::OK);
    user.run();

    runtime.START(ui::RecalculateDepreciation);
    user.run();
    ASSERT_TRUE(user.hasWindow("Processing Records"));
    user.window("Processing Records").press("?ProgressCancel");
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, ui::recalculationCutShortText()) << "cancelled: no word of completion";
    user.answer(Button::OK);
    user.run();
    // Once cancelled, the cut-short notice is the only message, with no completion message after
    // it.
    EXPECT_FALSE(user.messageWaiting());
}

// The run holds no transaction while its message waits for the user, and a
// record is read again inside the step that writes it: another station
// saves the record the run has read next, during the message, and its save
// succeeds and is kept.
TEST_F(Recalculation, AnotherStationSavesWhileAMessageWaits)
{
    onThread([this] {
        for (int i = 0; i < 40; ++i) {
            char number[9];
            std::snprintf(number, sizeof number, "C%03d", i);
            addAsset(number, " ", DATE(9, 20, 2023));
        }
        readAsset("C003");
        // When the run reaches C003, it stops with a message and waits for the user.
        model::ASS().DEP_TYPE() = 6;   // variable write-off without its schedule
        model::AssetMaster().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    });
    start(ui::RecalcAllDep);
    user.fireTimers();   // the first step, then its message
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "No matching Variation Record for Asset (C003         )");

    // A separate process opens the asset file shared and saves C025 and C030 while the message
    // waits. It returns 2 if the open fails, 3 if a read fails and 1 if a save fails. It can only
    // succeed if the run holds no transaction or lock during the message.
    testsupport::Child station([](testsupport::Child&) {
        KeyedFile assets(model::assetMasterDeclaration(), model::AssetMaster().NAME());
        assets.OPEN(AccessMode::Shared);
        if (ERRORCODE() != 0) return 2;
        setKeyedWriteWait(500);
        auto ass = model::bufferView<model::AssetMasterRecord>(assets);
        // The record read next, and one further on.
        for (const char* number : {"C025", "C030"}) {
            assets.CLEAR();
            ass.ASSETNO() = number;
            ass.INDICATOR() = " ";
            assets.GET(assets.KEY("ASS:ASS_NO"));
            if (ERRORCODE() != 0) return 3;
            ass.COST_PRICE() = Decimal(1000);
            assets.PUT();
            if (ERRORCODE() != 0) return 1;
        }
        return 0;
    });
    ASSERT_TRUE(station.started());
    EXPECT_EQ(station.wait(), 0) << "the other station's save failed";

    user.answer(Button::OK);
    // At most five rounds of timers are fired, so a run that never ends fails the test instead of
    // hanging it.
    for (int i = 0; i < 5 && user.hasWindow("Processing Records"); ++i) user.fireTimers();
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    EXPECT_EQ(response, 1);
    onThread([this] {
        readAsset("C025");
        EXPECT_EQ(Decimal(model::ASS().COST_PRICE()), D("1000")) << "the other station's change was kept";
        // C025's values differ from the 100.48 the other assets get, because they were
        // recalculated from the cost price the other station saved.
        EXPECT_EQ(Decimal(model::ASS().DEPREC(4)), D("12.91")) << "and recalculated";
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("12.97"));
        readAsset("C030");
        EXPECT_EQ(Decimal(model::ASS().COST_PRICE()), D("1000"));
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("12.97"));
        readAsset("C039");
        EXPECT_EQ(Decimal(model::ASS().DEPREC(12)), D("100.48"));
    });
}

TEST_F(Recalculation, EmptyRegisterClosesAtOnceAsCancelled)
{
    // With no assets, the tax run closes at once without showing a window and reports the
    // cancelled response.
    start(ui::RecalcTaxDep);
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    EXPECT_EQ(response, 2);
}

}  // namespace
