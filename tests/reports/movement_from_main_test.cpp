// Labels and the printed suggestion form reached from Main's menu, headless:
// the labels' window, its information window, the run to the preview; a
// suggestion printed from its form; and a value typed in an option window
// or the export held against Main's actions that close the other windows.
#include "platform/values/time_slice.h"
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_input.h"
#include "reports/report_run.h"
#include "security/security_files.h"
#include "tests/support/main_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct FromMain : testsupport::MainProgram {
    FromMain() : MainProgram("tarvel-movement-main") {}

    void SetUp() override
    {
        MainProgram::SetUp();
        // Set here and reset to 0 after MainProgram::TearDown, so the setting does not carry over
        // into other tests.
        platform::TimeSlice::setFixedSteps(1);
        startWithScratchRegister();
        // Seeds the scratch register inside the runtime: a control record with the year end
        // 28/02/2026; a group, cost centre and department each with code 1; and three assets L1 to
        // L3 that point at code 1.
        runtime.START([] {
            data::FileUse control(model::Control()), assets(model::AssetMaster()), centres(model::CostCentre()),
                departments(model::Department()), groups(model::Group());
            model::Control().CLEAR();
            model::CNT().COY_NAME() = "Demo Company";
            model::CNT().YEAR_END() = DATE(2, 28, 2026);
            model::Control().ADD();
            model::Group().CLEAR();
            model::GRP().GRP_CODE() = 1;
            model::GRP().GRP_DESC() = "Plant";
            model::Group().ADD();
            model::CostCentre().CLEAR();
            model::COS().CC_CODE() = 1;
            model::COS().CC_DESC() = "Head Office";
            model::CostCentre().ADD();
            model::Department().CLEAR();
            model::DEP().DP_CODE() = 1;
            model::DEP().DP_DESC() = "Works";
            model::Department().ADD();
            for (int i = 1; i <= 3; ++i) {
                model::AssetMaster().CLEAR();
                model::ASS().ASSETNO() = "L" + std::to_string(i);
                model::ASS().DESC() = "Label asset";
                model::ASS().GROUP() = 1;
                model::ASS().COSTCNTRNO() = 1;
                model::ASS().DEPTNO() = 1;
                model::ASS().QTY() = Decimal(1);
                model::ASS().BUYDATE() = DATE(4, 1, 2025);
                model::AssetMaster().ADD();
            }
        });
        user.run();
        // The labels test expects its DATE_BEG to read 1/03/2025, the year start set here.
        model::Cur_Date = DATE(8, 10, 2025);
        model::GLO_YearStart = DATE(3, 1, 2025);
    }
    void TearDown() override
    {
        MainProgram::TearDown();
        platform::TimeSlice::setFixedSteps(0);
    }

    void runToPreview()
    {
        ASSERT_TRUE(user.hasWindow("Generating Report"));
        // Fires timers until the generating window is gone, at most 20 times, so a run that never
        // ends fails the next assertion instead of hanging.
        for (int i = 0; i < 20 && user.hasWindow("Generating Report"); ++i) user.fireTimers();
        ASSERT_TRUE(user.hasWindow("Report Preview"));
        // Closing the preview ends the run; the check after user.run() shows that it went.
        user.window("Report Preview").close();
        user.run();
        EXPECT_FALSE(user.hasWindow("Report Preview"));
    }
};

TEST_F(FromMain, LabelsRunFromTheReportsMenuToThePreview)
{
    user.window("TARVEL - DEMO").menu("?ReportLabels");
    ASSERT_TRUE(user.hasWindow("Report Options"));
    auto w = user.window("Report Options");
    EXPECT_EQ(w.read("?DATE_BEG"), "1/03/2025");
    // The information window opens over the options window and closes with its own button, leaving
    // the options window in place for OK.
    w.press("?AveryInfo");
    ASSERT_TRUE(user.hasWindow("Recommended Label Information"));
    user.window("Recommended Label Information").press("?CloseButton");
    EXPECT_FALSE(user.hasWindow("Recommended Label Information"));
    w.press("?OkButton");
    runToPreview();
    // Once the preview is closed, the options window is gone too.
    EXPECT_FALSE(user.hasWindow("Report Options"));
}

TEST_F(FromMain, ASuggestionIsPrintedFromItsForm)
{
    user.window("TARVEL - DEMO").menu("?Suggestions");
    ASSERT_TRUE(user.hasWindow("TARVEL Suggestions"));
    user.window("TARVEL Suggestions").press("?Insert");
    ASSERT_TRUE(user.hasWindow("Add Suggestions"));
    auto form = user.window("Add Suggestions");
    form.type("?SUG:CONTACT", "Ann Lee");
    // Button4 prints the suggestion. Afterwards the form stays open with the contact as typed, and
    // Cancel closes it.
    form.press("?Button4");
    runToPreview();
    ASSERT_TRUE(user.hasWindow("Add Suggestions"));
    EXPECT_EQ(form.read("?SUG:CONTACT"), "Ann Lee");
    form.press("?Cancel");
    user.run();
}

// A value typed in an option window or in the export, taken or still in
// its entry, is held against File > Open: the action names the window and
// closes nothing, and the value is still there. With nothing typed the
// window closes as before.
TEST_F(FromMain, AValueTypedInAnOptionWindowOrTheExportOutlivesFileOpen)
{
    // Each case gives the menu item, the title of the window it opens, the field to type in and
    // the value.
    const struct {
        const char* item;
        const char* title;
        const char* field;
        const char* typed;
    } windows[] = {{"?ReportAssetListing", "Asset Listing Report Options", "?Loc:Period", "5"},
                   {"?ReportSummary", "Summary Report Options", "?Loc:Period", "4"},
                   {"?ReportLabels", "Report Options", "?DATE_BEG", "1/04/2025"},
                   {"?Export", "Export Options", "?Loc:Period", "3"}};
    // Opens a window from the menu and reports whether it is up once pending work has run.
    const auto open = [&](const char* item, const char* title) {
        frame().menu(item);
        // The export's defaults are asked for first while none are stored.
        if (user.hasWindow("Setting Defaults")) user.window("Setting Defaults").press("?Cancel");
        user.run();
        return user.hasWindow(title);
    };
    // File > Open; true when it ran (its window closed again).
    const auto fileOpen = [&] {
        frame().menu("?OpenAssetRegister");
        user.run();
        if (!user.hasWindow("Open an Asset Register")) return false;
        user.window("Open an Asset Register").close();
        user.run();
        return true;
    };
    // Each window is first tried with nothing typed, so File > Open runs and closes it. It is then
    // tried twice more with a value typed.
    for (const auto& c : windows) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(open(c.item, c.title));
        EXPECT_TRUE(fileOpen());
        EXPECT_FALSE(user.hasWindow(c.title)) << "nothing typed: closed";

        for (const bool taken : {true, false}) {
            SCOPED_TRACE(taken ? "taken" : "still in its entry");
            ASSERT_TRUE(open(c.item, c.title));
            DriverWindow w = user.window(c.title);
            if (taken) {
                // type enters the value and takes it, leaving the field.
                w.type(c.field, c.typed);
            } else {
                w.focus(c.field);
                // Writes the text straight into the focused control, so the value stays in the
                // entry without being taken.
                WindowInput(w.window()).text(w.feq(c.field), c.typed);
                user.run();
            }
            frame().menu("?OpenAssetRegister");
            user.run();
            // The message names the window holding the value, and after OK the register window
            // never opens.
            ASSERT_TRUE(user.messageWaiting());
            EXPECT_EQ(user.message().caption, "Open Asset Register");
            EXPECT_EQ(user.message().text, std::string("A change that is not saved is held in:|") + c.title +
                                               "|Save or cancel it there first: Open Asset Register closes this "
                                               "station's other windows.");
            user.answer(Button::OK);
            user.run();
            EXPECT_FALSE(user.hasWindow("Open an Asset Register"));
            ASSERT_TRUE(user.hasWindow(c.title));
            // The typed value survives in both cases, whether it was taken or is still in its
            // entry.
            EXPECT_EQ(CLIP(LEFT(w.read(c.field))), c.typed);
            // Cancel closes the window so the next pass opens it fresh.
            w.press("?CancelButton");
            user.run();
            EXPECT_FALSE(user.hasWindow(c.title));
        }
    }
}

// New defaults saved through "Change Defaults" are not typed in the option
// window: with nothing else typed, File > Open closes it as before.
TEST_F(FromMain, DefaultsSavedThroughTheirFormAreNoTypedValue)
{
    user.window("TARVEL - DEMO").menu("?ReportSummary");
    ASSERT_TRUE(user.hasWindow("Summary Report Options"));
    // Button3 opens Changing Defaults. There the third sort radio is picked, and the change is
    // saved after answering Yes to the question.
    user.window("Summary Report Options").press("?Button3");
    ASSERT_TRUE(user.hasWindow("Changing Defaults"));
    user.window("Changing Defaults").pickRadio("?DEF:SORT1:Radio3");   // Cost Centre
    user.window("Changing Defaults").press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    user.answer(Button::Yes);
    user.run();
    ASSERT_FALSE(user.hasWindow("Changing Defaults"));
    auto w = user.window("Summary Report Options");
    // A selection of 3 shows that the saved defaults reached the options window.
    ASSERT_EQ(w.window().control(w.feq("?Loc:Sort1"))->selected, 3) << "the window shows the saved sort";
    user.window("TARVEL - DEMO").menu("?OpenAssetRegister");
    user.run();
    // No message appears: defaults saved through their form count as nothing typed, so File > Open
    // closes the options window and opens its own.
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_FALSE(user.hasWindow("Summary Report Options"));
    ASSERT_TRUE(user.hasWindow("Open an Asset Register"));
    user.window("Open an Asset Register").close();
    user.run();
}

}  // namespace
