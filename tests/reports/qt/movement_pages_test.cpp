// Movement report and label pages drawn offscreen by the Qt back end: a
// purchases page and a disposals page saved as PNGs, and seventeen labels
// written as a two-page PDF, in the build directory for a look.
// report.h first: its member emit() must be seen before Qt defines emit.
#include "platform/reports/report.h"

#include "tests/reports/report_register.h"
#include "tests/reports/report_pages.h"

#include "platform/qt/page_export.h"
#include "platform/reports/page_queue.h"
#include "reports/asset_queue.h"
#include "reports/labels.h"
#include "reports/movement_reports.h"
#include "reports/report_request.h"

#include "tests/support/qt_gui_application.h"

#include <gtest/gtest.h>


#include <fstream>
#include <iterator>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

// Seventeen assets in one group, cost centre and department, with every fourth asset sold, give
// both the purchases and the disposals reports lines.
struct MovementPictures : ReportRegister {
    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Office Equipment");
            costCentre(1, "Head Office");
            department(1, "Administration");
            for (int i = 0; i < 17; ++i)
                asset({.number = std::to_string(5000 + i), .cost = "12345.67", .salInd = i % 4 == 0 ? "S" : " ",
                       .bought = DATE(4, 1 + i, 2025), .depStart = DATE(5, 1, 2025), .monthly = "102.88",
                       .desc = "Desk, oak, with drawers " + std::to_string(i)},
                      [] {
                          // This runs on each asset's record as it is made, so every line has a
                          // location and a serial number.
                          model::ASS().LOCATION() = "Second floor";
                          model::ASS().SERNO() = "SN-2025-0042";
                      });
            for (int i = 0; i < 17; i += 4) sale(std::to_string(5000 + i), 6, DATE(8, 10, 2025), 1, "2000.00", "20.00");
        });
        // The period range and the detail and subtotal flags are set as globals after the data is
        // in place.
        DATE_BEG = DATE(3, 1, 2025);
        DATE_END = DATE(2, 28, 2026);
        PER_BEG = 1;
        PER_END = 12;
        GLO_DetSum = "d";
        GLO_SubTot = "Y";
    }

    // The pages of a pass into a PDF; one page saved as a PNG.
    void draw(const std::function<std::unique_ptr<ReportPass>()>& make, const std::string& name, std::size_t pagesWanted)
    {
        testsupport::guiApplication();
        PageQueue queue;
        onThread([&] {
            BuildAssetQueue("2", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
            auto pass = make();
            ASSERT_TRUE(pass->open(queue));
            while (pass->step()) {
            }
            ASSERT_TRUE(pass->finish());
        });
        // The page count is checked before export: 1 page for each report, 2 for the labels.
        EXPECT_EQ(queue.size(), pagesWanted);
        std::string error;
        const std::string base = std::string(TARVEL_TEST_BINARY_DIR) + "/" + name;
        ASSERT_TRUE(writePagesPdf(queue, base + ".pdf", name, error)) << error;
        Page page;
        ASSERT_TRUE(readQueuedPage(queue, 1, page, error)) << error;
        ASSERT_TRUE(savePagePng(page, base + ".png", 60, error)) << error;
        std::ifstream pdf(base + ".pdf", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(pdf)), std::istreambuf_iterator<char>());
        // rfind from position 0 returns 0 only when the file begins with "%PDF".
        EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
        freePageQueue(queue);
    }
};

TEST_F(MovementPictures, PurchasesAndDisposalsPagesAreDrawn)
{
    draw([] {
        return std::make_unique<ReportRun>(purchasesDefinition(PurchaseLayout::PortraitBook), currentReportRequest(),
                                           testSetting());
    }, "purchases_page", 1);
    draw([] {
        return std::make_unique<ReportRun>(disposalsByPeriodDefinition(true), currentReportRequest(), testSetting("E"));
    }, "disposals_page", 1);
}

TEST_F(MovementPictures, SeventeenLabelsMakeATwoPagePdf)
{
    // Seventeen labels take more than one page and fill two.
    draw([] { return makeLabelsPass(currentReportRequest(), testSetting()); }, "labels_pages", 2);
}

}  // namespace
