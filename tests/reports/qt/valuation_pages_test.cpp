// Pages of the valuation and listing reports drawn offscreen by the Qt back
// end, one of each family, saved as PNGs in the build directory for a look
// at their layout.
// report.h first: its member emit() must be seen before Qt defines emit.
#include "platform/reports/report.h"

#include "tests/reports/valuation_register.h"

#include "platform/qt/page_render.h"
#include "platform/reports/page_queue.h"
#include "reports/asset_listing.h"
#include "reports/deferred_tax.h"
#include "reports/monthly.h"
#include "reports/physical_location.h"
#include "reports/summaries.h"

#include "tests/support/qt_gui_application.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

struct ValuationPictures : ValuationRegister {
    // The first page of a pass over the queue of the sort codes, drawn at 5
    // pixels a millimetre and saved; returns the pixels with ink.
    int draw(ReportPass& pass, bool landscape, const char* file)
    {
        Page page;
        onThread([&] {
            PageQueue queue;
            ASSERT_TRUE(pass.open(queue));
            while (pass.step()) {
            }
            ASSERT_TRUE(pass.finish());
            std::string error;
            ASSERT_TRUE(readQueuedPage(queue, 1, page, error)) << error;
            freePageQueue(queue);
        });
        QImage image(landscape ? 1460 : 1030, landscape ? 1030 : 1460, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            renderPage(painter, page, QRectF(0, 0, image.width(), image.height()));
        }
        int ink = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 200) ++ink;
        EXPECT_TRUE(image.save(QString::fromStdString(std::string(TARVEL_TEST_BINARY_DIR "/") + file), "PNG"));
        return ink;
    }
};

TEST_F(ValuationPictures, ASummaryADeferredTaxAndAMonthlyPage)
{
    testsupport::guiApplication();
    const ReportSetting s = passSetting();
    ReportRun summary(taxDeprSummaryDefinition(), detailRequest(5, "2", "2"), s);
    EXPECT_GT(draw(summary, true, "summary_depreciation_page.png"), 5000);
    ReportRun deferred(deferredTaxDefinition(), detailRequest(5, "2", "2"), s);
    EXPECT_GT(draw(deferred, true, "deferred_tax_page.png"), 5000);
    ReportRun monthly(monthlyDefinition(), detailRequest(13, "2"), s);
    EXPECT_GT(draw(monthly, false, "monthly_page.png"), 5000);
}

TEST_F(ValuationPictures, AListingAndALocationPage)
{
    testsupport::guiApplication();
    onThread([] { addListingDetails(); });
    auto listing = makeListingPass(detailRequest(5, "1"), passSetting());
    EXPECT_GT(draw(*listing, false, "asset_listing_page.png"), 5000);
    onThread([] { ASSERT_TRUE(buildLocationIndex()); });
    auto location = makeLocationPass({"", "ZZZZ", "", "ZZZZ", "", "ZZZZ", "", "ZZZZ"}, passSetting());
    EXPECT_GT(draw(*location, false, "physical_location_page.png"), 2000);
}

}  // namespace
