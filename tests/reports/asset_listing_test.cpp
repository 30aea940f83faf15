// The asset listing and deleted assets reports on the valuation register:
// their blocks read back label by label and compared with figures worked
// out by hand.
#include "tests/reports/valuation_register.h"

#include "platform/reports/page_text.h"
#include "reports/asset_listing.h"

#include <map>

namespace {

using namespace reports_test;

// One printed block: each label's value (the run after it on its line),
// the disposal marker and the page it is on.
struct Block {
    // One-based number of the page whose "Group :" run opened the block. readBlocks compares it
    // with the current page so that a block collects runs only from that page.
    int page = 0;
    // Keyed by the label text including its trailing colon, for example "Cost :". The extra key
    // "marker" holds a disposal marker when one is printed inside the block.
    std::map<std::string, std::string> at;
    std::string operator[](const std::string& label) const
    {
        auto it = at.find(label);
        return it == at.end() ? std::string("<none>") : it->second;
    }
};

// A run counts as a label only if it has at least two characters and ends in a colon. So "Tax Val
// :" is a label, while a lone ":" or a value such as "850.00" is not.
bool isLabel(const std::string& t) { return t.size() >= 2 && t.back() == ':'; }

// Walks every page's runs in print order. Each "Group :" run opens a new block on that page, and
// later label runs on the same page fill it with the run printed just after them.
std::vector<Block> readBlocks(const std::vector<Page>& pages)
{
    std::vector<Block> blocks;
    for (std::size_t n = 0; n < pages.size(); ++n) {
        const auto runs = textRuns(pages[n]);
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const std::string t = trim(runs[i].text);
            // The new block is opened before the page check below, so it already carries this
            // page's number. "Group :" is itself a label, so it is stored in the block too.
            if (t == "Group :") blocks.push_back(Block{int(n) + 1, {}});
            // Runs before the first "Group :" are skipped, and so are runs on a later page before
            // that page's own "Group :". This keeps page headers out of every block.
            if (blocks.empty() || blocks.back().page != int(n) + 1) continue;
            // The grey marker stands inside its block, below its first rows.
            if (t == "** SOLD **" || t == "** SCRAPPED **") blocks.back().at["marker"] = t;
            if (!isLabel(t)) continue;
            std::string value;
            if (i + 1 < runs.size() && std::abs(runs[i + 1].y - runs[i].y) < 0.01 &&
                !isLabel(trim(runs[i + 1].text)))
                value = runs[i + 1].text;   // untrimmed: method texts are right-justified
            // Only the two method labels keep their leading spaces, so the tests can check the
            // justification, e.g. "   STR.L 20%". Every other value is trimmed.
            blocks.back().at[t] = t == "Depr Type :" || t == "Tax Type :" ? value : trim(value);
        }
    }
    return blocks;
}

// Adds to ValuationRegister the blocks parsed from the last listing, plus lookups by asset number
// and by disposal marker.
struct AssetListing : ValuationRegister {
    std::vector<Block> blocks;

    void SetUp() override
    {
        ValuationRegister::SetUp();
        onThread([] {
            addListingDetails();
            KeyedFile& f = model::AssetMaster();
            // The record is cleared and keyed to 1001, then fetched by its asset-number key, so
            // the PUT below rewrites that asset with the notes set after the fetch.
            f.CLEAR();
            model::ASS().ASSETNO() = "1001";
            f.GET(f.KEY("ASS:ASS_NO"));
            model::ASS().NOTES() = "Checked by the auditors in June.";
            f.PUT();
        });
    }

    // Builds the asset queue with sort1 and open bounds, runs a listing pass for the period, and
    // reads every queued page. It then frees the queue and parses the pages into blocks.
    void list(const ReportDefinition*, int period, const char* detSum = "d", const char* sort1 = "1")
    {
        // Cleared so that a second call within one test, as in LaterPeriodsAndTheTransfers, does
        // not append to the pages of the earlier run.
        pages.clear();
        onThread([&] {
            BuildAssetQueue(sort1, "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
            ReportRequest request = currentReportRequest();
            request.period = period;
            request.detSum = detSum;
            ReportSetting setting{"Tarvel Test Company", DATE(2, 28, 2026), DATE(8, 3, 2025), makeTime(9, 30, 0),
                                  D("27.50"), "Tag No.  "};
            auto pass = makeListingPass(request, setting);
            PageQueue queue;
            ASSERT_TRUE(pass->open(queue));
            // The loop body is empty: each call to step does its share of the report, and the loop
            // ends when step returns false.
            while (pass->step()) {
            }
            ASSERT_TRUE(pass->finish());
            title = pass->title();
            // Queued pages are read from index 1 up to queue.size(). A failed read stops the run
            // and prints the reader's error text.
            for (std::size_t i = 1; i <= queue.size(); ++i) {
                Page p;
                std::string error;
                ASSERT_TRUE(readQueuedPage(queue, i, p, error)) << error;
                pages.push_back(p);
            }
            freePageQueue(queue);
        });
        // Parsed after onThread returns, from the copied pages alone.
        blocks = readBlocks(pages);
    }

    // One entry per block, in print order: the asset number, followed by a space and the marker
    // for a disposal block, e.g. "1003 ** SOLD **".
    std::vector<std::string> assets() const
    {
        std::vector<std::string> v;
        for (const Block& b : blocks) v.push_back(b["Asset :"] + (b.at.count("marker") ? " " + b["marker"] : ""));
        return v;
    }
    // Returns the first block for the asset whose marker presence equals disposal. So
    // block("1003", true) is its sale and block("1003") the held part.
    const Block& block(const std::string& asset, bool disposal = false) const
    {
        for (const Block& b : blocks)
            if (b["Asset :"] == asset && (b.at.count("marker") != 0) == disposal) return b;
        static Block none;
        ADD_FAILURE() << "no block " << asset;
        return none;
    }
};

TEST_F(AssetListing, EveryBlockAsWorkedOutByHand)
{
    list(nullptr, 5);
    EXPECT_EQ(title, "Asset Listing as at End of July 2025");
    // 1004 scrapped whole: its disposal and no asset block; one block each
    // of 1005 (the active record) and 1006 (the copy of the second move).
    EXPECT_EQ(assets(), (std::vector<std::string>{"1001", "1002", "1003 ** SOLD **", "1003",
                                                  "1004 ** SCRAPPED **", "1005", "1006", "1007", "1008",
                                                  "1009    01", "1009    02", "1010", "1012"}));
    // Only the labels listed for a case are checked; other labels in the same block are not
    // compared.
    struct Case {
        const char* asset;
        bool disposal;
        std::map<std::string, std::string> values;
    } cases[] = {
        {"1001", false, {{"Depr Type :", "   STR.L 20%"}, {"Tax Type :", "   STR.L 10%"}, {"YTD Depr :", "50.00"},
                         {"Acc Depr :", "350.00"}, {"Net Bk Val :", "850.00"}, {"YTD Tax :", "100.00"},
                         {"Acc Tax :", "500.00"}, {"Tax Val :", "700.00"}, {"Init Allow :", "0.00"},
                         {"Purchased :", "1/01/2020"}}},
        // allowance 60 in the year: in YTD Tax and Acc Tax
        {"1002", false, {{"Depr Type :", " RED.B 12.5%"}, {"Init Allow :", "60.00"}, {"YTD Tax :", "90.00"},
                         {"Acc Tax :", "90.00"}, {"Tax Val :", "510.00"}, {"Net Bk Val :", "575.00"}}},
        // the period-8 part back: 3 held, cost 1500
        {"1003", false, {{"Quantity :", "3"}, {"Cost :", "1500.00"}, {"Depr Type :", " SUM DIG 0YR"},
                         {"YTD Depr :", "75.00"}, {"Acc Depr :", "225.00"}, {"Net Bk Val :", "1275.00"},
                         {"YTD Tax :", "120.00"}, {"Acc Tax :", "300.00"}, {"Tax Val :", "1200.00"}}},
        // sold in period 3 for 600: above the tax cost of 500
        {"1003", true, {{"Quantity :", "1"}, {"Period Sold :", "3"}, {"Date Sold :", "10/05/2025"},
                        {"Cost :", "500.00"}, {"Acc Depr :", "65.00"}, {"Net Bk Val :", "435.00"},
                        {"Acc Tax :", "84.00"}, {"Tax Value :", "416.00"}, {"Proceeds :", "600.00"},
                        {"Pro/Loss :", "165.00"}, {"Recoup/Scrap Allow :", "84.00"}, {"Capital Gain :", "100.00"}}},
        // scrapped for nothing: the whole tax value as allowance, positive
        {"1004", true, {{"Acc Depr :", "420.00"}, {"Net Bk Val :", "380.00"}, {"Acc Tax :", "524.00"},
                        {"Tax Value :", "276.00"}, {"Pro/Loss :", "-380.00"}, {"Recoup/Scrap Allow :", "276.00"},
                        {"Capital Gain :", "0.00"}}},
        {"1005", false, {{"Depr Type :", " VAR W/O 7YR"}, {"Net Bk Val :", "765.00"}}},
        {"1006", false, {{"Depr Type :", "W/O BY Y.END"}, {"Net Bk Val :", "595.00"}, {"Tax Val :", "565.00"}}},
        // tax starting after the year end: the allowance shown, counted nowhere
        {"1007", false, {{"Init Allow :", "100.00"}, {"YTD Tax :", "0.00"}, {"Acc Tax :", "0.00"},
                         {"Tax Val :", "500.00"}}},
        {"1008", false, {{"Init Allow :", "5.00"}, {"YTD Tax :", "20.00"}, {"Tax Val :", "313.33"}}},
    };
    for (const Case& c : cases)
        for (const auto& [label, value] : c.values)
            EXPECT_EQ(block(c.asset, c.disposal)[label], value) << c.asset << " " << label;
    // The notes follow their asset in a detail run.
    bool notes = false;
    // The notes are searched for in every text line of every page, not inside a block, because
    // readBlocks keeps only label/value pairs.
    for (const Page& p : pages)
        for (const std::string& line : pageText(p))
            if (line.find("Checked by the auditors in June.") != std::string::npos) notes = true;
    EXPECT_TRUE(notes);
}

TEST_F(AssetListing, LaterPeriodsAndTheTransfers)
{
    // Period 12 in summary mode ("s").
    list(nullptr, 12, "s");
    // Both sales of 1003 up to period 12; the copies of 1005 and 1006 held back.
    auto v = assets();
    EXPECT_EQ(std::count(v.begin(), v.end(), "1003 ** SOLD **"), 2);
    EXPECT_EQ(std::count(v.begin(), v.end(), "1005"), 1);
    EXPECT_EQ(std::count(v.begin(), v.end(), "1006"), 1);
    // The period-8 part sold for 450, between its tax value and tax cost.
    const Block* later = nullptr;
    for (const Block& b : blocks)
        if (b["Period Sold :"] == "8") later = &b;
    ASSERT_NE(later, nullptr);
    EXPECT_EQ((*later)["Acc Depr :"], "90.00");
    EXPECT_EQ((*later)["Net Bk Val :"], "410.00");
    EXPECT_EQ((*later)["Tax Value :"], "376.00");
    EXPECT_EQ((*later)["Recoup/Scrap Allow :"], "74.00");
    EXPECT_EQ((*later)["Capital Gain :"], "0.00");
    EXPECT_EQ((*later)["Pro/Loss :"], "40.00");
    // 1006 is read from this period-12, summary-mode run.
    EXPECT_EQ(block("1006")["Net Bk Val :"], "546.00");
    // No notes without "Include Notes".
    for (const Page& p : pages)
        for (const std::string& line : pageText(p)) EXPECT_EQ(line.find("auditors"), std::string::npos);
    // Period 1: before either move of 1006, its first copy stands.
    list(nullptr, 1);
    v = assets();
    EXPECT_EQ(std::count(v.begin(), v.end(), "1006"), 1);
    EXPECT_EQ(std::count(v.begin(), v.end(), "1005"), 1);
    EXPECT_EQ(block("1006")["Net Bk Val :"], "623.00");
}

TEST_F(AssetListing, EachGroupStartsAPageInEveryMode)
{
    onThread([] {
        // A second group with one asset, listed by sort code 2 so the new group prints after the
        // existing ones.
        group(2, "Vehicles");
        asset({.number = "2001", .group = 2, .cost = "50.00", .bought = DATE(1, 1, 2020)});
    });
    list(nullptr, 5, "s", "2");
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.back()["Asset :"], "2001");
    // The last block lies one page after the block before it, so even in summary mode the new
    // group began a fresh page.
    EXPECT_EQ(blocks.back().page, blocks[blocks.size() - 2].page + 1);
}

TEST_F(AssetListing, DeletedAssetsShowTheirStoredValues)
{
    onThread([] {
        // A deleted ("D") asset with variation method 6. The Variation record below gives it 4
        // years, which the block later shows as " VAR W/O 4YR".
        asset({.number = "1015", .indicator = "D", .cost = "75.50", .priorYear = "20.00", .bought = DATE(6, 1, 2020),
               .method = 6});
        model::Variation().CLEAR();
        model::VAR().ASSETNO() = "1015";
        model::VAR().YEARS() = 4;
        add(model::Variation());
        setTax("1015", "", "D", {"70.00", "15.00", "12.50", DATE(6, 1, 2020), "0"});
    });
    pages.clear();
    onThread([&] {
        // Only deleted assets enter this queue, sorted by asset number with open bounds.
        BuildDeletedAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        ReportRequest request = currentReportRequest();
        ReportSetting setting{"Tarvel Test Company", DATE(2, 28, 2026), DATE(8, 3, 2025), makeTime(9, 30, 0), {},
                              "Tag No.  "};
        auto pass = makeDeletedPass(request, setting);
        PageQueue queue;
        ASSERT_TRUE(pass->open(queue));
        while (pass->step()) {
        }
        ASSERT_TRUE(pass->finish());
        EXPECT_EQ(pass->title(), "Deleted Assets Report");
        for (std::size_t i = 1; i <= queue.size(); ++i) {
            Page p;
            std::string error;
            ASSERT_TRUE(readQueuedPage(queue, i, p, error)) << error;
            pages.push_back(p);
        }
        freePageQueue(queue);
    });
    // Parsed the same way as the listing's pages, since both reports print "Group :" blocks of
    // labelled values.
    blocks = readBlocks(pages);
    EXPECT_EQ(assets(), (std::vector<std::string>{"1011", "1015"}));
    const Block& b = block("1015");
    EXPECT_EQ(b["Cost :"], "75.50");
    EXPECT_EQ(b["Tax Cost :"], "70.00");
    EXPECT_EQ(b["Pr Yr Depr :"], "20.00");
    EXPECT_EQ(b["Pr Yr Tax :"], "15.00");
    // The allowance rate, not an amount.
    EXPECT_EQ(b["Init Allow :"], "12.50");
    // Compared untrimmed, as readBlocks keeps the method labels' leading spaces.
    EXPECT_EQ(b["Depr Type :"], " VAR W/O 4YR");
    EXPECT_EQ(b["Tax Type :"], "   STR.L 10%");
    EXPECT_EQ(b["Purchased :"], "1/06/2020");
}

}  // namespace
