// Every report's pages read as data: no two texts on a line come closer
// than a millimetre, none is printed over a text of another line and none
// is cut by its box, measured with the report font's widths; and every
// date prints one way. The register holds a sale and a scrapping,
// sub-assets, transfers and every total, so each report prints its widest
// markers and headings, and dates with one-digit days.
#include "tests/reports/valuation_register.h"

#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "reports/asset_listing.h"
#include "reports/book_value.h"
#include "reports/deferred_tax.h"
#include "reports/labels.h"
#include "reports/listing_values.h"
#include "reports/monthly.h"
#include "reports/movement_reports.h"
#include "reports/physical_location.h"
#include "reports/suggestion_report.h"
#include "reports/summaries.h"
#include "reports/tax_value.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

// Texts of one line closer than a millimetre read as one. Places on a page
// are kept in hundredths of a millimetre, so two edges may each round by
// half of one.
constexpr double ReadableGap = 1 - 0.01;

struct PrintedReport {
    std::string name;
    std::function<std::unique_ptr<ReportPass>()> pass;
};

struct Readability : ValuationRegister {
    void SetUp() override
    {
        ValuationRegister::SetUp();
        onThread([] { addListingDetails(); });   // 1004 scrapped: "SCRAPPED" prints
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
        onThread([] { ASSERT_TRUE(buildLocationIndex()); });
    }

    // A detail request over the queue sorted by cost centre, cost centre and
    // department: three levels of headings and totals, and sub-asset totals.
    ReportRequest levels(int period, bool byDates = false)
    {
        ReportRequest r = detailRequest(period, "2", "2", "3");
        onThread([&] {
            BuildAssetQueue("2", "2", "3", "", "", "", "ZZ", "ZZ", "ZZ", byDates);
            r.queue = currentReportRequest().queue;
        });
        return r;
    }

    // Every report the program prints, by the name its test results show.
    std::vector<PrintedReport> everyReport()
    {
        const ReportSetting s = passSetting();
        std::vector<PrintedReport> reports;
        const auto run = [&](const ReportDefinition& def, const ReportRequest& request) {
            reports.push_back({def.name, [&def, request, s] { return std::make_unique<ReportRun>(def, request, s); }});
        };
        run(bookValueDefinition(), levels(5));
        run(bookValueNoSalesDefinition(), levels(5));
        run(taxValueDefinition(), levels(5));
        run(deferredTaxDefinition(), levels(5));
        run(bookCostSummaryDefinition(), levels(5));
        run(taxCostSummaryDefinition(), levels(5));
        run(bookDeprSummaryDefinition(), levels(5));
        run(taxDeprSummaryDefinition(), levels(5));
        run(monthlyDefinition(), levels(13));
        run(replacementDefinition(false), levels(5));
        run(replacementDefinition(true), levels(5));
        run(lastYearsValuesDefinition(), levels(5));
        for (PurchaseLayout layout : {PurchaseLayout::PortraitBook, PurchaseLayout::PortraitTax,
                                      PurchaseLayout::LandscapeBook, PurchaseLayout::LandscapeTax})
            run(purchasesDefinition(layout), levels(12));
        run(disposalsByPeriodDefinition(false), levels(12));
        run(disposalsByPeriodDefinition(true), levels(12));
        run(disposalsBetweenDatesDefinition(false), levels(12, true));
        run(disposalsBetweenDatesDefinition(true), levels(12, true));
        run(transfersDefinition(false), levels(12));
        run(transfersDefinition(true), levels(12));
        const ReportRequest byCode = detailRequest(5, "1");
        reports.push_back({"listing", [byCode, s] { return makeListingPass(byCode, s); }});
        ReportRequest deleted = byCode;
        onThread([&] {
            BuildDeletedAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
            deleted.queue = currentReportRequest().queue;
        });
        reports.push_back({"deleted", [deleted, s] { return makeDeletedPass(deleted, s); }});
        reports.push_back({"labels", [byCode, s] { return makeLabelsPass(byCode, s); }});
        reports.push_back({"suggestion", [s] { return makeSuggestionPass(s.runDate); }});
        reports.push_back({"physical location", [s] {
                               return makeLocationPass({"", "ZZZZ", "", "ZZZZ", "", "ZZZZ", "", "ZZZZ"}, s);
                           }});
        return reports;
    }

    std::vector<Page> print(const PrintedReport& report)
    {
        std::vector<Page> printed;
        onThread([&] {
            auto pass = report.pass();
            printPass(*pass, printed);
        });
        return printed;
    }
};

// What is hard to read on the pages, one line each.
std::string faults(const std::vector<Page>& pages, const std::string& name)
{
    std::ostringstream out;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        for (const TextInk& k : textInk(pages[n]))
            if (k.cut) out << name << " p" << n + 1 << ": \"" << k.run.text << "\" cut by its box at x " << k.run.x << "\n";
        for (const auto& [a, b] : crowdedText(pages[n], ReadableGap))
            out << name << " p" << n + 1 << ": \"" << a.run.text << "\" (x " << a.run.x << ") runs into \""
                << b.run.text << "\" (x " << b.run.x << "), " << b.left - a.right << " mm apart\n";
        for (const auto& [a, b] : overlappingText(pages[n]))
            out << name << " p" << n + 1 << ": \"" << a.run.text << "\" (y " << a.run.y << ") is printed over \""
                << b.run.text << "\" (y " << b.run.y << ")\n";
    }
    return out.str();
}

TEST_F(Readability, NoReportRunsItsTextsTogetherOrCutsThem)
{
    std::string found;
    for (const PrintedReport& r : everyReport()) found += faults(print(r), r.name);
    EXPECT_EQ(found, "");
}

// Every date a report prints, in its header, its title or its lines, is
// dd/mm/yyyy with a blank for a one-digit day's leading zero, set off by
// single blanks; the tax value report prints purchase months as mm/yyyy
// and the suggestion form its date in words, as their layouts give them.
TEST_F(Readability, EveryReportPrintsItsDatesOneWay)
{
    const std::string run = " 3/08/2025", old = " 1/01/2020";
    struct Dates {
        const char* report;
        std::vector<std::string> shown;   // texts some run of the report holds
        bool monthYear = false;           // asset dates as mm/yyyy
    };
    const Dates table[] = {
        {"BookValueDep", {run, old}},
        {"BookValueDepNoSales", {run, old}},
        {"TaxValueDep", {run, "01/2020"}, true},
        {"DefferredTaxDep", {run}},
        {"BVSummaryCost", {run}},
        {"TVSummaryCost", {run}},
        {"BVSummaryDepr", {run}},
        {"TVSummaryDepr", {run}},
        {"MonthlyDep", {run, "for year ending 28/02/2026"}},
        {"ReplacementRep", {run, old}},
        {"ReplacementRep", {run, old}},
        {"LastYrsValuesMove", {run, old}},
        {"PurchaseBVMove", {run, "For 1/03/2025 To 28/02/2026", " 5/04/2025"}},
        {"PurchaseTVMove", {run, "For 1/03/2025 To 28/02/2026", " 5/04/2025"}},
        {"PurchaseBook", {run, "For 1/03/2025 To 28/02/2026", " 5/04/2025"}},
        {"PurchaseTax", {run, "For 1/03/2025 To 28/02/2026", " 5/04/2025"}},
        {"SalesBVMove", {run, "10/05/2025"}},
        {"SalesTVMove", {run, "10/05/2025"}},
        {"SalesBVMove2", {run, "between 1/03/2025 and 28/02/2026", "10/05/2025"}},
        {"SalesTVMove2", {run, "between 1/03/2025 and 28/02/2026", "10/05/2025"}},
        {"TransferInMove", {run}},
        {"TransferOutMove", {run}},
        {"listing", {run, old}},
        {"deleted", {run, old}},
        {"labels", {}},
        {"suggestion", {"August 3, 2025"}},
        {"physical location", {run, old}},
    };
    const std::regex date(R"(\d+/\d+(/\d+)?)");
    const std::regex dayMonthYear(R"(([1-9]|[12]\d|3[01])/(0[1-9]|1[0-2])/\d{4})");
    const std::regex monthYear(R"((0[1-9]|1[0-2])/\d{4})");
    const auto reports = everyReport();
    ASSERT_EQ(std::size(table), reports.size());
    std::string found;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const Dates& d = table[i];
        ASSERT_EQ(reports[i].name, d.report);
        std::vector<std::string> texts;
        for (const Page& page : print(reports[i]))
            for (const TextHit& t : textRuns(page)) texts.push_back(t.text);
        for (const std::string& t : texts)
            for (std::sregex_iterator m(t.begin(), t.end(), date), end; m != end; ++m) {
                const std::string token = m->str();
                const auto at = std::size_t(m->position());
                const bool oneWay = std::regex_match(token, dayMonthYear) ||
                                    (d.monthYear && std::regex_match(token, monthYear));
                if (!oneWay) found += std::string(d.report) + ": \"" + token + "\" in \"" + t + "\"\n";
                if (at >= 2 && t[at - 1] == ' ' && t[at - 2] == ' ')
                    found += std::string(d.report) + ": two blanks before \"" + token + "\" in \"" + t + "\"\n";
            }
        for (const std::string& s : d.shown) {
            bool printed = false;
            for (const std::string& t : texts) printed = printed || t.find(s) != std::string::npos;
            if (!printed) found += std::string(d.report) + ": no \"" + s + "\"\n";
        }
    }
    EXPECT_EQ(found, "");
}

}  // namespace
