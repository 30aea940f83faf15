// The tips the program ships: their source reads cleanly, a new tip file
// starts with them, and the windows a user meets in a year find their tips.
#include "tests/support/scratch_dir.h"

#include "platform/values/errors.h"
#include "ui/shipped_tips.h"
#include "ui/tip_file.h"
#include "ui/tip_text.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

using namespace platform;

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
    }
    return lines;
}

TEST(ShippedTips, TheSourceReadsCleanlyAndEveryTypeTipComesFirst)
{
    std::vector<int> faults;
    const auto tips = ui::parseShippedTips(ui::shippedTipsText(), &faults);
    EXPECT_TRUE(faults.empty()) << "a header without three fields at line " << (faults.empty() ? 0 : faults[0]);
    ASSERT_GT(tips.size(), 40u);
    std::map<std::string, bool> controlTipOfType;
    for (const ui::ShippedTip& t : tips) {
        SCOPED_TRACE("tip at line " + std::to_string(t.line));
        EXPECT_FALSE(t.text.empty());
        EXPECT_EQ(t.text.find('|'), std::string::npos) << "a piece break in a tip";
        EXPECT_TRUE(ui::parseTipText(linesOf(t.text)).faultyLines.empty()) << "a tag left open";
        EXPECT_FALSE(t.keys.type.empty());
        if (t.keys.procedure.empty() && t.keys.control.empty())
            EXPECT_FALSE(controlTipOfType[t.keys.type]) << "a type's tip after a control's: it would never show";
        else
            controlTipOfType[t.keys.type] = true;
    }
}

TEST(ShippedTips, HeadersCommentsAndBlankLines)
{
    std::vector<int> faults;
    const auto tips = ui::parseShippedTips("# comment\n== - - BUTTON\n\nAny button.\n\n== Main ?Button1 BUTTON\r\n"
                                           "Opens.\r\nA second line.\n# not text\n== Main ?Button2\nlost\n",
                                           &faults);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[0].keys.procedure, "");
    EXPECT_EQ(tips[0].keys.control, "");
    EXPECT_EQ(tips[0].text, "Any button.");
    EXPECT_EQ(tips[1].keys.procedure, "Main");
    EXPECT_EQ(tips[1].keys.control, "?Button1");
    EXPECT_EQ(tips[1].text, "Opens.\r\nA second line.");
    EXPECT_EQ(faults, std::vector<int>{10}) << "two fields: reported, its text dropped";
}

struct NewTipFile : ::testing::Test {
    testsupport::ScratchDir dir{"tarvel-shipped-tips"};
    KeyedFile file{ui::tipDeclaration(), dir.file("TARVEL.oxt")};
};

TEST_F(NewTipFile, StartsWithTheShippedTipsThatTheYearsWindowsFind)
{
    ui::TipFileUse use(file);
    ASSERT_TRUE(use.open());
    EXPECT_EQ(file.RECORDS(), static_cast<long>(ui::parseShippedTips(ui::shippedTipsText()).size()));
    // Window, control, type: each finds a tip written for that control (its
    // own or one shared by the control's name), not only its type's.
    const ui::TipKeys asked[] = {
        {"Main", "?Button1", "BUTTON"},                 // the Main frame's toolbar
        {"Main", "?Button6", "BUTTON"},
        {"BrowseAssets", "?Browse:1", "LIST"},          // registers and tables
        {"BrowseGroups", "?Close", "BUTTON"},
        {"UpdateAssetMaster", "?ASS:COST_PRICE", "ENTRY"},   // the asset form
        {"UpdateAssetMaster", "?ASS:NO_YEARS", "ENTRY"},
        {"UpdateGroup", "?GRP:D_RATE", "ENTRY"},
        {"CompanySettings", "?CNT:YEAR_END", "ENTRY"},  // company settings
        {"BrowseSell", "?Insert", "BUTTON"},            // sales
        {"SaleForm", "?SAL:PROCEEDS", "ENTRY"},
        {"TransferWizard", "?NextButton", "BUTTON"},    // transfers
        {"ReportOptions2", "?Loc:Period", "ENTRY"},     // reports and the export
        {"ReportOptions2", "?DEF:SORT1", "LIST"},
        {"YearEWizard", "?YE_DATE", "ENTRY"},           // the year end
    };
    for (const ui::TipKeys& k : asked) {
        SCOPED_TRACE(k.procedure + " " + k.control);
        const ui::Tip tip = ui::findTip(file, k);
        EXPECT_TRUE(tip.found);
        EXPECT_FALSE(tip.stored.control.empty()) << "only the type's tip";
        EXPECT_NE(tip.text, ui::NoHelpText);
    }
    // A control no tip names gets its type's.
    const ui::Tip typeTip = ui::findTip(file, {"Preferences", "?Something", "CHECK"});
    EXPECT_TRUE(typeTip.found);
    EXPECT_NE(typeTip.text.find("Tick the box"), std::string::npos);
}

TEST_F(NewTipFile, AnExistingTipFileKeepsItsOwnTips)
{
    file.CREATE();
    file.OPEN(AccessMode::ReadWrite | AccessMode::DenyNone);
    ui::Tip own;
    own.keys = {"Main", "?Button1", "BUTTON"};
    own.text = "our own words";
    ASSERT_EQ(ui::saveTip(file, own), ui::TipSaved::Added);
    file.CLOSE();
    ui::TipFileUse use(file);
    ASSERT_TRUE(use.open());
    EXPECT_EQ(file.RECORDS(), 1);
    EXPECT_EQ(ui::findTip(file, {"Main", "?Button1", "BUTTON"}).text, "our own words");
}

}  // namespace
