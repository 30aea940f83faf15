// Asset labels printed into pages and read back: two across, eight rows a
// page, the assets the range and rules leave out taking no place, a left
// label alone on the last row.
#include "tests/reports/report_register.h"
#include "tests/reports/report_pages.h"

#include "platform/reports/page_queue.h"
#include "platform/reports/page_text.h"
#include "reports/asset_queue.h"
#include "reports/labels.h"
#include "reports/report_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

struct Labels : ReportRegister {
    std::vector<Page> pages;
    std::string title, reportName;   // the print's and the PDF's name, the report's own

    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Plant");
            costCentre(1, "Head Office");
            department(1, "Works");
            // Seventeen printing assets, L01 to L17, so the first page fills all sixteen places
            // and one label is left over for the second.
            for (int i = 1; i <= 17; ++i) {
                // Single digits are padded so every code has four characters: 5 gives "L05" and 12
                // gives "L12", a length that codes() filters on.
                const std::string n = (i < 10 ? "L0" : "L") + std::to_string(i);
                // Only L01 and L02 get the 35-character description and the rest stay empty, so
                // exactly two runs on the first page start with "Desk with".
                asset({.number = n, .bought = DATE(4, 1, 2025),
                       .desc = i == 2 ? "Desk with drawers and a glass topXY" : i == 1 ? "Desk with drawers and a glass topXY" : ""},
                      [] {
                          model::ASS().LOCATION() = "Yard";
                          model::ASS().SERNO() = "SN-1";
                      });
                // Between them, assets that print no label.
                if (i == 5) asset({.number = "K1", .quantity = 0, .bought = DATE(4, 1, 2025)});
                if (i == 9) asset({.number = "K2", .indicator = "T", .bought = DATE(4, 1, 2025)});
                // Bought on 1 February 2025, before DATE_BEG, so the date range leaves it out.
                if (i == 12) asset({.number = "K3", .bought = DATE(2, 1, 2025)});
            }
        });
        // The range is set between the two thread runs: after the assets exist and before the
        // queue is built.
        DATE_BEG = DATE(3, 1, 2025);
        DATE_END = DATE(8, 3, 2025);
        onThread([this] {
            BuildAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
            auto pass = makeLabelsPass(currentReportRequest(), testSetting());
            title = pass->title();
            reportName = pass->report().name;
            // Prints every page of the pass into pages, and both tests read only what is collected
            // here.
            printPass(*pass, pages);
        });
    }

    // The asset codes printed on a page, by side ('L' left, 'R' right), top to bottom.
    std::vector<std::pair<char, std::string>> codes(const Page& page) const
    {
        std::vector<TextHit> runs = textRuns(page);
        // Orders runs from top to bottom. The stable sort keeps textRuns' order for runs on the
        // same row, and the left-then-right expectation of each pair rests on that order.
        std::stable_sort(runs.begin(), runs.end(), [](const TextHit& a, const TextHit& b) { return a.y < b.y; });
        std::vector<std::pair<char, std::string>> out;
        for (const TextHit& r : runs) {
            const std::string t = trim(r.text);
            // Keeps only runs that are whole codes: four characters or fewer, starting with "L0",
            // "L1" or "K". A K asset that printed would therefore show up and break the counts. An
            // x below 100 counts as the left column.
            if ((t.rfind("L0", 0) == 0 || t.rfind("L1", 0) == 0 || t.rfind("K", 0) == 0) && t.size() <= 4)
                out.push_back({r.x < 100 ? 'L' : 'R', t});
        }
        return out;
    }
};

TEST_F(Labels, SeventeenLabelsFillEightRowsThenOneLeftLabel)
{
    EXPECT_EQ(title, "Asset Labels") << "printed and saved under what the user knows them by";
    EXPECT_EQ(reportName, "Asset Labels");
    // Seventeen labels at sixteen a page give exactly two pages.
    ASSERT_EQ(pages.size(), 2u);
    const auto first = codes(pages[0]);
    ASSERT_EQ(first.size(), 16u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        const std::string n = (i + 1 < 10 ? "L0" : "L") + std::to_string(i + 1);
        // Even indexes are left and odd ones right: index 0 is L01 on the left, index 1 is L02 on
        // the right, and so on down to index 15, L16 on the right.
        EXPECT_EQ(first[i], (std::pair<char, std::string>{i % 2 == 0 ? 'L' : 'R', n}));
    }
    const auto second = codes(pages[1]);
    ASSERT_EQ(second.size(), 1u);
    // The seventeenth label sits alone in the left place of the second page's first row.
    EXPECT_EQ(second[0], (std::pair<char, std::string>{'L', "L17"}));
}

TEST_F(Labels, TheLeftDescriptionIsCutToThirtyAndTheRightPrintsWhole)
{
    std::vector<std::string> descriptions;
    for (const TextHit& r : textRuns(pages[0]))
        if (r.text.rfind("Desk with", 0) == 0) descriptions.push_back(trim(r.text));
    // The cut text is a prefix of the whole one, so sorting puts it first.
    std::sort(descriptions.begin(), descriptions.end());
    ASSERT_EQ(descriptions.size(), 2u);
    // The first thirty characters end in a space, "Desk with drawers and a glass ", which trim
    // removes.
    EXPECT_EQ(descriptions[0], "Desk with drawers and a glass");
    EXPECT_EQ(descriptions[1], "Desk with drawers and a glass topXY");
    std::string text;
    // The page's lines are joined so each find searches the whole page, and the first failure
    // prints that text.
    for (const std::string& line : pageText(pages[0])) text += line + "\n";
    EXPECT_NE(text.find("Asset : L01"), std::string::npos) << text;
    EXPECT_NE(text.find("Cost Centre : Head Office"), std::string::npos);
    EXPECT_NE(text.find("Location      : Yard"), std::string::npos);
    EXPECT_NE(text.find("Serial No     : SN-1"), std::string::npos);
}

}  // namespace
