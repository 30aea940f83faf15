// A book value page drawn offscreen by the Qt back end, saved as a PNG in
// the build directory for a look at its layout.
// report.h first: its member emit() must be seen before Qt defines emit.
#include "platform/reports/report.h"

#include "tests/reports/report_register.h"

#include "platform/qt/page_render.h"
#include "platform/reports/page_queue.h"
#include "reports/asset_queue.h"
#include "reports/book_value.h"
#include "reports/report_run.h"

#include "tests/support/qt_gui_application.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

using BookValuePicture = ReportRegister;

TEST_F(BookValuePicture, AGroupedPageIsDrawnAndSaved)
{
    // A Qt application is made ready before QImage and QPainter are used.
    testsupport::guiApplication();
    Page page;
    onThread([&page] {
        group(1, "Plant and Machinery");
        costCentre(1, "Head Office");
        department(1, "Works");
        // Twelve assets with the same figures, all in group 1, fill the grouped page.
        for (int i = 0; i < 12; ++i)
            asset({.number = std::to_string(1000 + i), .cost = "12345.67", .priorYear = "2345.67",
                   .bought = DATE(3, 5, 2024), .monthly = "102.88"});
        BuildAssetQueue("2", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        ReportRequest request = currentReportRequest();
        // The period and the detail setting are changed on a copy of the current request, which
        // the run then takes.
        request.period = 5;
        request.detSum = "d";
        ReportRun run(bookValueDefinition(), request,
                      {"Tarvel Test Company", DATE(2, 28, 2026), DATE(8, 3, 2025), makeTime(9, 30, 0)});
        PageQueue queue;
        ASSERT_TRUE(run.open(queue));
        // The run is stepped until it reports nothing left to do.
        while (run.step()) {
        }
        ASSERT_TRUE(run.finish());
        std::string error;
        ASSERT_TRUE(readQueuedPage(queue, 1, page, error)) << error;
        freePageQueue(queue);
    });

    // At 5 pixels a millimetre, 1460 by 1030 pixels is 292 by 206 mm.
    QImage image(1460, 1030, QImage::Format_RGB32);   // 5 pixels a millimetre
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        renderPage(painter, page, QRectF(0, 0, image.width(), image.height()));
    }
    int ink = 0;
    // Every pixel with a grey value below 200 counts as ink. More than 5000 such pixels shows that
    // the page was drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 200) ++ink;
    EXPECT_GT(ink, 5000) << "headings, lines and totals were drawn";
    EXPECT_TRUE(image.save(QStringLiteral(TARVEL_TEST_BINARY_DIR "/book_value_page.png"), "PNG"));
}

}  // namespace
