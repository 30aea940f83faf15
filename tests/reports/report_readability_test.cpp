// Every report family's pages read as data: no two texts on a line run into
// each other and no text is cut by its box, measured with the report font's
// widths. The register holds a sale and a scrapping, sub-assets, transfers
// and every total, so each report prints its widest markers and headings.
#include "tests/reports/valuation_register.h"

#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "reports/asset_listing.h"
#include "reports/book_value.h"
#include "reports/deferred_tax.h"
#include "reports/monthly.h"
#include "reports/movement_reports.h"
#include "reports/physical_location.h"
#include "reports/summaries.h"
#include "reports/tax_value.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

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
                for (const auto& [a, b] : crowdedText(page, 0))
                    out << name << " p" << n << ": \"" << a.run.text << "\" (x " << a.run.x << ") runs into \""
                        << b.run.text << "\" (x " << b.run.x << ")\n";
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
    std::string found;
    struct Def {
        const ReportDefinition* def;
        int period;
    };
    for (const Def& d : {Def{&bookValueDefinition(), 5}, Def{&taxValueDefinition(), 5},
                         Def{&deferredTaxDefinition(), 5}, Def{&bookCostSummaryDefinition(), 5},
                         Def{&taxCostSummaryDefinition(), 5}, Def{&bookDeprSummaryDefinition(), 5},
                         Def{&taxDeprSummaryDefinition(), 5}, Def{&monthlyDefinition(), 13},
                         Def{&disposalsByPeriodDefinition(false), 12}, Def{&disposalsByPeriodDefinition(true), 12}}) {
        ReportRun run(*d.def, detailRequest(d.period, "2", "2", "3"), s);
        found += faults(run, d.def->name + (d.def->title.empty() ? "" : " " + d.def->title));
    }
    auto listing = makeListingPass(detailRequest(5, "1"), s);
    found += faults(*listing, "listing");
    onThread([] { ASSERT_TRUE(buildLocationIndex()); });
    auto location = makeLocationPass({"", "ZZZZ", "", "ZZZZ", "", "ZZZZ", "", "ZZZZ"}, s);
    found += faults(*location, "physical location");
    EXPECT_EQ(found, "");
}

}  // namespace
