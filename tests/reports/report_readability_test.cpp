// Every report's pages read as data: no two texts on a line come closer
// than a millimetre and no text is cut by its box, measured with the report
// font's widths. The register holds a sale and a scrapping, sub-assets, transfers
// and every total, so each report prints its widest markers and headings.
#include "tests/reports/valuation_register.h"

#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "reports/asset_listing.h"
#include "reports/book_value.h"
#include "reports/deferred_tax.h"
#include "reports/monthly.h"
#include "reports/movement_reports.h"
#include "reports/labels.h"
#include "reports/listing_values.h"
#include "reports/physical_location.h"
#include "reports/suggestion_report.h"
#include "reports/summaries.h"
#include "reports/tax_value.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

// Texts of one line closer than a millimetre read as one. Places on a page
// are kept in hundredths of a millimetre, so two edges may each round by
// half of one.
constexpr double ReadableGap = 1 - 0.01;

struct Readability : ValuationRegister {
    void SetUp() override
    {
        ValuationRegister::SetUp();
        onThread([] { addListingDetails(); });   // 1004 scrapped: "SCRAPPED" prints
    }

    // What is hard to read on every page of the pass, one line each.
    std::string faults(ReportPass& pass, const std::string& name)
    {
        std::ostringstream out;
        onThread([&] {
            PageQueue queue;
            ASSERT_TRUE(pass.open(queue));
            while (pass.step()) {
            }
            ASSERT_TRUE(pass.finish());
            for (long n = 1;; ++n) {
                Page page;
                std::string error;
                if (!readQueuedPage(queue, n, page, error)) break;
                for (const TextInk& k : textInk(page))
                    if (k.cut) out << name << " p" << n << ": \"" << k.run.text << "\" cut by its box at x "
                                   << k.run.x << "\n";
                for (const auto& [a, b] : crowdedText(page, ReadableGap))
                    out << name << " p" << n << ": \"" << a.run.text << "\" (x " << a.run.x << ") runs into \""
                        << b.run.text << "\" (x " << b.run.x << "), " << b.left - a.right << " mm apart\n";
            }
            freePageQueue(queue);
        });
        return out.str();
    }
};

TEST_F(Readability, NoReportRunsItsTextsTogetherOrCutsThem)
{
    const ReportSetting s = passSetting();
    PER_BEG = 1;
    PER_END = 12;
    DATE_BEG = DATE(3, 1, 2025);
    DATE_END = DATE(2, 28, 2026);
    GLO_DateFrom = DATE(3, 1, 2025);
    GLO_DateTo = DATE(2, 28, 2026);
    GLO_RepFromCc = 1;
    GLO_RepToCc = 3;
    GLO_RepFromDep = 1;
    GLO_RepToDep = 1;
    const auto byDates = [this] {
        ReportRequest r = detailRequest(12, "2", "2", "3");
        onThread([&] {
            BuildAssetQueue("2", "2", "3", "", "", "", "ZZ", "ZZ", "ZZ", true);
            r.queue = currentReportRequest().queue;
        });
        return r;
    };
    // Every report of the frame, sorted so that it prints its three levels
    // of headings and totals, and sub-asset totals.
    struct Case {
        const ReportDefinition* def;
        ReportRequest request;
    };
    const Case cases[] = {
        {&bookValueDefinition(), detailRequest(5, "2", "2", "3")},
        {&bookValueNoSalesDefinition(), detailRequest(5, "2", "2", "3")},
        {&taxValueDefinition(), detailRequest(5, "2", "2", "3")},
        {&deferredTaxDefinition(), detailRequest(5, "2", "2", "3")},
        {&bookCostSummaryDefinition(), detailRequest(5, "2", "2", "3")},
        {&taxCostSummaryDefinition(), detailRequest(5, "2", "2", "3")},
        {&bookDeprSummaryDefinition(), detailRequest(5, "2", "2", "3")},
        {&taxDeprSummaryDefinition(), detailRequest(5, "2", "2", "3")},
        {&monthlyDefinition(), detailRequest(13, "2", "2", "3")},
        {&replacementDefinition(false), detailRequest(5, "2", "2", "3")},
        {&replacementDefinition(true), detailRequest(5, "2", "2", "3")},
        {&lastYearsValuesDefinition(), detailRequest(5, "2", "2", "3")},
        {&purchasesDefinition(PurchaseLayout::PortraitBook), detailRequest(12, "2", "2", "3")},
        {&purchasesDefinition(PurchaseLayout::PortraitTax), detailRequest(12, "2", "2", "3")},
        {&purchasesDefinition(PurchaseLayout::LandscapeBook), detailRequest(12, "2", "2", "3")},
        {&purchasesDefinition(PurchaseLayout::LandscapeTax), detailRequest(12, "2", "2", "3")},
        {&disposalsByPeriodDefinition(false), detailRequest(12, "2", "2", "3")},
        {&disposalsByPeriodDefinition(true), detailRequest(12, "2", "2", "3")},
        {&disposalsBetweenDatesDefinition(false), byDates()},
        {&disposalsBetweenDatesDefinition(true), byDates()},
        {&transfersDefinition(false), detailRequest(12, "2", "2", "3")},
        {&transfersDefinition(true), detailRequest(12, "2", "2", "3")},
    };
    std::string found;
    for (const Case& c : cases) {
        ReportRun run(*c.def, c.request, s);
        found += faults(run, c.def->name + (c.def->title.empty() ? "" : " " + c.def->title));
    }
    auto listing = makeListingPass(detailRequest(5, "1"), s);
    found += faults(*listing, "listing");
    found += faults(*makeLabelsPass(detailRequest(5, "1"), s), "labels");
    found += faults(*makeSuggestionPass(s.runDate), "suggestion");
    ReportRequest deleted = detailRequest(5, "1");
    onThread([&] {
        BuildDeletedAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        deleted.queue = currentReportRequest().queue;
    });
    found += faults(*makeDeletedPass(deleted, s), "deleted");
    onThread([] { ASSERT_TRUE(buildLocationIndex()); });
    auto location = makeLocationPass({"", "ZZZZ", "", "ZZZZ", "", "ZZZZ", "", "ZZZZ"}, s);
    found += faults(*location, "physical location");
    EXPECT_EQ(found, "");
}

}  // namespace
