// The technical-information report: one page with the installation's
// paths, re-sort flags and version.
#include "reports/technical_info_report.h"

#include "model/globals.h"
#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "platform/system/ini.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(TechnicalInfoReport, PrintsTheInstallationOnOnePage)
{
    // The scratch directory serves as the Windows directory, so PUTINI writes Tarvel.ini there
    // rather than to a real installation.
    testsupport::ScratchDir windir;
    testsupport::WindowsDirectory settings(windir.path());
    // Only datadir and SortGrp are written; the departments flag, which has no key here, prints as
    // 0.
    PUTINI("tarvel", "datadir", "/srv/tarvel", "Tarvel.ini");
    PUTINI("tarvel", "SortGrp", "1", "Tarvel.ini");
    model::GLO_VersionText = "Version 1.38";
    PageQueue pages;
    ASSERT_TRUE(reports::technicalInfoPages(pages));
    ASSERT_EQ(pages.size(), 1u);
    Page page;
    std::string error;
    ASSERT_TRUE(readQueuedPage(pages, 1, page, error)) << error;
    const std::vector<std::string> lines = pageText(page);
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Technical Info Report");
    EXPECT_EQ(lines[1], "Data Path: /srv/tarvel");
    EXPECT_EQ(lines[3], "Groups Flag: 1");
    EXPECT_EQ(lines[4], "Departments Flag: 0");
    EXPECT_EQ(lines[6], "Version: Version 1.38");
    // The queue's pages are released once they have been read.
    freePageQueue(pages);
}

}  // namespace
