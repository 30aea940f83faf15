// An option window on the Qt back end and a tax value page, drawn offscreen
// and saved as PNGs in the build directory for a look at their layout.
// report.h first: its member emit() must be seen before Qt defines emit.
#include "tests/support/qt_screens.h"
#include "platform/reports/report.h"

#include "tests/reports/report_register.h"
#include "tests/reports/report_pages.h"

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "platform/qt/page_render.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "reports/asset_queue.h"
#include "reports/report_options.h"
#include "reports/tax_value.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QWidget>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

using TaxValuePicture = ReportRegister;

TEST_F(TaxValuePicture, APageIsDrawnAndSaved)
{
    testsupport::qtApplication();
    std::vector<Page> pages;
    onThread([&pages] {
        group(1, "Plant and Machinery");
        costCentre(1, "Head Office");
        department(1, "Works");
        for (int i = 0; i < 12; ++i)
            asset({.number = std::to_string(2000 + i), .cost = "12345.67", .bought = DATE(3, 5, 2024)});
        BuildAssetQueue("2", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        ReportValues company;
        std::string title;
        printReport(taxValueDefinition(), "d", "N", 5, pages, company, title);
    });
    ASSERT_FALSE(pages.empty());
    QImage image(1460, 1030, QImage::Format_RGB32);   // 5 pixels a millimetre
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        renderPage(painter, pages.front(), QRectF(0, 0, image.width(), image.height()));
    }
    EXPECT_TRUE(image.save(QStringLiteral(TARVEL_TEST_BINARY_DIR "/tax_value_page.png"), "PNG"));
}

struct OptionWindowQt : ::testing::Test {
    OptionWindowQt() { testsupport::qtApplication(); }
    testsupport::ScratchDir dir{"tarvel-report-options-qt"};
    qt::QtDisplay display;
    Runtime runtime{display};

    static std::vector<KeyedFile*> files()
    {
        return {&model::AssetMaster(), &model::Control(), &model::CostCentre(), &model::Defaults(),
                &model::Department(), &model::Group()};
    }
    void settle() { testsupport::settle(runtime, 30); }
    void SetUp() override
    {
        data::setUpgradeFileFunction([](KeyedFile&) {});
        for (KeyedFile* f : files()) {
            data::FileOpenCount(*f) = 0;
            f->setName(dir.path() + "/" + f->declaration().label() + ".DAT");
        }
    }
    void TearDown() override
    {
        runtime.START([] {
            for (KeyedFile* f : files())
                if (f->isOpen()) f->CLOSE();
        });
        settle();
        for (KeyedFile* f : files()) data::FileOpenCount(*f) = 0;
        data::setUpgradeFileFunction(nullptr);
    }
};

TEST_F(OptionWindowQt, TheReportOptionsWindowIsDrawnAndSaved)
{
    runtime.START([] {
        data::FileUse groups(model::Group()), control(model::Control());
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Plant and Machinery";
        model::Group().ADD();
        model::Control().CLEAR();
        model::CNT().YEAR_END() = DATE(2, 28, 2026);
        model::Control().ADD();
    });
    settle();
    model::Cur_Date = DATE(8, 10, 2025);
    runtime.START([] { ReportOptions2(); });
    settle();
    Window* w = nullptr;
    for (Window* o : runtime.openWindows())
        if (o->data().title == "Report Options") w = o;
    ASSERT_NE(w, nullptr);
    QWidget* widget = display.widgetOf(*w);
    ASSERT_NE(widget, nullptr);
    const QString path = QStringLiteral(TARVEL_TEST_BINARY_DIR "/report_options.png");
    ASSERT_TRUE(widget->grab().toImage().save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    WindowInput(*w).close();
    settle();
}

TEST_F(OptionWindowQt, TheExportDefaultsFormIsDrawnAndSaved)
{
    runtime.START([] {
        data::FileUse groups(model::Group()), defaults(model::Defaults());
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Plant and Machinery";
        model::Group().ADD();
        GetReportDefaults(99);
        model::GLO_Request = 2;
        UpdateDefaults5();
    });
    settle();
    Window* w = testsupport::windowTitled(runtime, "Changing Defaults");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(testsupport::saveScreenshot(display, *w, TARVEL_TEST_BINARY_DIR "/export_defaults.png"), "");
    WindowInput(*w).close();
    settle();
}

}  // namespace
