// The year-end wizard and the roll-over's progress window on the Qt back
// end offscreen, saved as PNG screenshots in the build directory.
#include "tests/support/scratch_dir.h"

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/qt/qt_display.h"
#include "platform/values/errors.h"
#include "platform/windows/window_input.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "ui/year_end_wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <cstdio>

using namespace platform;

namespace {

QApplication& app()
{
    static int argc = 1;
    static char name[] = "year_end_wizard_qt_test";
    static char* argv[] = {name, nullptr};
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

std::vector<KeyedFile*> files()
{
    return {&model::AssetMaster(), &model::Control(),     &model::Variation(), &model::TaxVariation(),
            &model::TaxOverides(), &model::Sales(),       &model::Transfer()};
}

struct YearEndQt : ::testing::Test {
    YearEndQt() { app(); }
    testsupport::ScratchDir dir{"tarvel-year-end-qt"};
    qt::QtDisplay display;
    Runtime runtime{display};

    void SetUp() override
    {
        data::setUpgradeFileFunction([](KeyedFile&) {});
        const char* names[] = {"ASS_MAST.DAT", "CNTRL.DAT", "VAR_WRIT.DAT", "TXVAR_WR.DAT",
                               "TXOVR_WR.DAT", "SALES.DAT",  "TRANSFER.DAT"};
        int i = 0;
        for (KeyedFile* f : files()) {
            if (f->isOpen()) f->CLOSE();
            data::FileOpenCount(*f) = 0;
            f->setName(dir.file(names[i++]));
            f->CREATE();
        }
        data::FileUse control(model::Control()), assets(model::AssetMaster());
        model::Control().CLEAR();
        model::CNT().YEAR_END() = DATE(6, 30, 2024);
        model::Control().ADD();
        for (int n = 0; n < 300; ++n) {
            char number[9];
            std::snprintf(number, sizeof number, "Q%03d", n);
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = number;
            model::ASS().DEP_TYPE() = 1;
            model::AssetMaster().ADD();
        }
        setTestClock(DATE(7, 2, 2024), 0);
        model::GLO_LastBackupDate = DATE(7, 2, 2024);
        model::Cur_Date = DATE(7, 2, 2024);
    }
    void TearDown() override
    {
        setTestClock(0, 0);
        data::setUpgradeFileFunction(nullptr);
    }

    void settle()
    {
        for (int i = 0; i < 20; ++i) {
            QApplication::processEvents();
            if (runtime.ready()) runtime.pump();
        }
    }
    Window* only(const std::string& title)
    {
        for (Window* w : runtime.openWindows())
            if (w->data().title == title) return w;
        return nullptr;
    }
    void shoot(Window& w, const char* file)
    {
        QWidget* widget = display.widgetOf(w);
        ASSERT_NE(widget, nullptr);
        QImage shot = widget->grab().toImage();
        const QString path = QString::fromStdString(std::string(TARVEL_TEST_BINARY_DIR "/") + file);
        ASSERT_TRUE(shot.save(path, "PNG"));
        EXPECT_GT(QFileInfo(path).size(), 0);
        EXPECT_GT(shot.width(), 100);
    }
};

TEST_F(YearEndQt, WizardAndProgressWindowAreShownAndSaved)
{
    runtime.START(ui::YearEWizard);
    settle();
    Window* wizard = only("Year end process ...");
    ASSERT_NE(wizard, nullptr);
    shoot(*wizard, "year_end_wizard_welcome.png");
    WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
    settle();
    shoot(*wizard, "year_end_wizard_last_check.png");
    WindowInput(*wizard).press(wizard->FEQ("?Cancel"));
    settle();
    EXPECT_EQ(only("Year end process ..."), nullptr);

    runtime.START([] { ui::YearEndProcess(DATE(6, 30, 2024)); });
    settle();
    Window* progress = only("Processing Records");
    ASSERT_NE(progress, nullptr);
    shoot(*progress, "year_end_progress.png");
    WindowInput(*progress).press(progress->FEQ("?ProgressCancel"));
    settle();
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Year End Processing Cancelled"));
    box->buttons().front()->click();
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

}  // namespace
