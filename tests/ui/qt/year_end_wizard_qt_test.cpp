// The year-end wizard and the roll-over's progress window on the Qt back
// end offscreen, saved as PNG screenshots in the build directory.
#include "tests/support/qt_screens.h"
#include "platform/values/time_slice.h"
#include "tests/support/scratch_dir.h"

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/errors.h"
#include "platform/windows/window_input.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "ui/run_progress.h"
#include "ui/year_end_wizard.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

using namespace platform;

namespace {

// The seven files the year end uses. SetUp names them by position, so this order must match its
// list of file names.
std::vector<KeyedFile*> files()
{
    return {&model::AssetMaster(), &model::Control(),     &model::Variation(), &model::TaxVariation(),
            &model::TaxOverides(), &model::Sales(),       &model::Transfer()};
}

struct YearEndQt : ::testing::Test, testsupport::QtScreens {
    // One step per timer event, as on the slowest machine: the test sees
    // the run between its steps.
    platform::FixedSliceSteps oneStepPerEvent{1};

    testsupport::ScratchDir dir{"tarvel-year-end-qt"};

    void SetUp() override
    {
        // Replaced by a function that does nothing for the length of each test; TearDown puts
        // nullptr back.
        data::setUpgradeFileFunction([](KeyedFile&) {});
        const char* names[] = {"ASS_MAST.DAT", "CNTRL.DAT", "VAR_WRIT.DAT", "TXVAR_WR.DAT",
                               "TXOVR_WR.DAT", "SALES.DAT",  "TRANSFER.DAT"};
        int i = 0;
        for (KeyedFile* f : files()) {
            // The file objects are shared across the whole process. One may still be open from an
            // earlier test, so each is closed, its open count reset to 0, and then renamed into
            // the scratch directory and created empty.
            if (f->isOpen()) f->CLOSE();
            data::FileOpenCount(*f) = 0;
            f->setName(dir.file(names[i++]));
            f->CREATE();
        }
        data::FileUse control(model::Control()), assets(model::AssetMaster());
        model::Control().CLEAR();
        // DATE takes month, day and year, so this year end is 30 June 2024.
        model::CNT().YEAR_END() = DATE(6, 30, 2024);
        model::Control().ADD();
        // 300 assets, Q000 to Q299, give the roll-over many steps at one step per event. Its
        // progress window is therefore still open when the test looks at it. Each number is four
        // characters, which fits the nine-byte buffer with its terminator.
        for (int n = 0; n < 300; ++n) {
            char number[9];
            std::snprintf(number, sizeof number, "Q%03d", n);
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = number;
            model::ASS().DEP_TYPE() = 1;
            model::AssetMaster().ADD();
        }
        // The clock, the last backup date and the current date are all pinned to the same day just
        // after the year end. This keeps the wizard's pages independent of the real date.
        setTestClock(DATE(7, 2, 2024), 0);
        model::GLO_LastBackupDate = DATE(7, 2, 2024);
        model::Cur_Date = DATE(7, 2, 2024);
    }
    void TearDown() override
    {
        // A clock of 0 returns the test clock to its unset state.
        setTestClock(0, 0);
        data::setUpgradeFileFunction(nullptr);
    }
};

TEST_F(YearEndQt, WizardAndProgressWindowAreShownAndSaved)
{
    runtime.START(ui::YearEWizard);
    settle();
    Window* wizard = only("Year end process ...");
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(shoot(*wizard, "year_end_wizard_welcome.png"), "");
    WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
    settle();
    EXPECT_EQ(shoot(*wizard, "year_end_wizard_last_check.png"), "");
    WindowInput(*wizard).press(wizard->FEQ("?Cancel"));
    settle();
    EXPECT_EQ(only("Year end process ..."), nullptr);

    // The roll-over is started directly with the same year-end date, without going through the
    // wizard.
    runtime.START([] { ui::YearEndProcess(DATE(6, 30, 2024)); });
    settle();
    Window* progress = only("Processing Records");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(shoot(*progress, "year_end_progress.png"), "");
    WindowInput(*progress).press(progress->FEQ("?ProgressCancel"));
    settle();
    // The cancel's message box is a top-level widget, found by being visible. Clicking its first
    // button lets the run end, after which no runtime thread may remain.
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("Year End Processing Cancelled"))) << box->text().toStdString();
    box->buttons().front()->click();
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

// The short year end's date page takes the keyboard in its empty date
// field, not on the button that turned the page.
TEST_F(YearEndQt, TheShortYearEndsDatePageHasTheKeyboardInItsDate)
{
    // Clears the date so the date page opens with its field empty.
    ui::YE_DATE = 0;
    runtime.START(ui::ShortYearEWizard);
    settle();
    Window* wizard = only("Short Year end process ...");
    ASSERT_NE(wizard, nullptr);
    WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
    QWidget* date = display.controlWidget(*wizard, wizard->FEQ("?YE_DATE"));
    ASSERT_NE(date, nullptr);
    // Polls until the date field is both shown and focused. On failure, the message names the
    // class of the widget that holds the focus, if any.
    EXPECT_TRUE(settleUntil([date] { return date->isVisible() && date->hasFocus(); }))
        << "the keyboard is in " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                                 : "nothing");
    WindowInput(*wizard).press(wizard->FEQ("?Cancel"));
    settle();
    EXPECT_EQ(only("Short Year end process ..."), nullptr);
}

// The pack's window once its last part has begun: it says that it can no
// longer be cancelled, whole, and its Cancel is disabled.
TEST_F(YearEndQt, ThePacksWindowPastItsCancelSaysSoWhole)
{
    bool ended = false;
    runtime.START([&] {
        // The run does nothing, and pastCancel is true from the start, so the window shows its
        // past-cancel state at once. The run ends only when the test sets ended.
        ui::runProgressWindow("Packing the asset file", {.start = [] {},
                                                         .slice = [](TimeSlice&) {},
                                                         .cancel = [] {},
                                                         .ended = [&] { return ended; },
                                                         .completed = [&] { return ended; },
                                                         .pastCancel = [] { return true; }});
    });
    settle();
    Window* progress = only("Processing Records");
    ASSERT_NE(progress, nullptr);
    const auto* said = qobject_cast<QLabel*>(display.controlWidget(*progress, progress->FEQ("?ProgressPctText")));
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text().toStdString(), "It can no longer be cancelled.");
    // A size hint no wider than the label means the text is not cut.
    EXPECT_LE(said->sizeHint().width(), said->width()) << "shown whole";
    const QWidget* cancel = display.controlWidget(*progress, progress->FEQ("?ProgressCancel"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_FALSE(cancel->isEnabled());
    EXPECT_EQ(shoot(*progress, "year_end_pack_past_cancel.png"), "");
    ended = true;
    // With ended set, the window closes on its own, with no input from the test.
    ASSERT_TRUE(settleUntil([this] { return only("Processing Records") == nullptr; }));
}

}  // namespace
