// The tip file: its settings text byte for byte, damaged settings, the
// three lookup levels and what saving an edited tip does.
#include "ui/tip_file.h"

#include "platform/values/errors.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Settings are written grouped by control name, in sorted order. Within a group the properties are
// sorted, and each item ends with a \xAB terminator. The fifth argument of putTipSetting never
// appears in the written text.
TEST(TipSettings, WrittenInOrderAndReadBackByteForByte)
{
    ui::TipSettings s;
    ui::putTipSetting(s, "S  1", "FONT", "Arial,10,255,700", "Hello ");
    ui::putTipSetting(s, "BOK", "TOOLTIP", "Run it", "BOK");
    ui::putTipSetting(s, "BOK", "CALL", "EXEnotes.txt", "BOK");
    ui::putTipSetting(s, "LNK1", "LINKTIPPROC", "", "Other tip");
    const std::string text = ui::writeTipSettings(s);
    // The literal is split after each \xAB so that a following hex letter, such as the C of CALL,
    // cannot join the escape.
    EXPECT_EQ(text, "[BOK]CALL;EXEnotes.txt\xAB" "TOOLTIP;Run it\xAB[LNK1]LINKTIPPROC;\xAB[S  1]FONT;Arial,10,255,700\xAB");
    const ui::TipSettings back = ui::readTipSettings(text);
    // The LNK1 item was written with an empty value and is dropped on reading, so three settings
    // remain: two for BOK and one for S  1.
    ASSERT_EQ(back.size(), 3u) << "an empty value is not kept on reading";
    // The text is written again from what was read back, so the LNK1 group is gone and everything
    // else matches byte for byte.
    EXPECT_EQ(ui::writeTipSettings(back), "[BOK]CALL;EXEnotes.txt\xAB" "TOOLTIP;Run it\xAB[S  1]FONT;Arial,10,255,700\xAB");
    EXPECT_EQ(ui::tipSetting(back, "S  1", "FONT"), "Arial,10,255,700");
}

TEST(TipSettings, DamagedTextNeverHangsNorOverruns)
{
    // Each case lists the settings it should read back, flattened to control/prop=setting. Read
    // order is sorted, as the LINKPROC case shows.
    struct Case { const char* name; std::string text; std::vector<std::string> expected; } cases[] = {
        // An item of a property no writer makes ends at its terminator like any other.
        {"LINKPROC item", "[LNK1]LINKPROC;x\xAB" "LINKCTL;y\xAB" "TOOLTIP;z\xAB", {"LNK1/LINKCTL=y", "LNK1/LINKPROC=x", "LNK1/TOOLTIP=z"}},
        {"overlong fields are cut", "[" + std::string(30, 'N') + "]" + std::string(30, 'P') + ";" + std::string(90, 'v') + "\xAB",
         {std::string(20, 'N') + "/" + std::string(20, 'P') + "=" + std::string(60, 'v')}},
        {"no terminators", "[A]X;1[B]Y;2", {"A/X=1", "B/Y=2"}},
        {"a repeated group replaces", "[A]X;1\xAB[B]Y;2\xAB[A]X;3\xAB", {"A/X=3", "B/Y=2"}},
        {"blank value dropped", "[A]X;   \xAB" "Y;v\xAB", {"A/Y=v"}},
        {"garbage", "]]]\xAB\xAB;;;[", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        // Flattening each setting to one string lets a single vector comparison check both content
        // and order.
        for (const ui::TipSetting& s : ui::readTipSettings(c.text)) got.push_back(s.control + "/" + s.prop + "=" + s.setting);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TipSettings, WidthInOther)
{
    // An empty other field gives the default width of 270.
    EXPECT_EQ(ui::tipWidth(""), 270);
    EXPECT_EQ(ui::tipWidth(ui::tipOther("", 400)), 400);
    EXPECT_EQ(ui::tipWidth(ui::tipOther("", 270)), 270);
    // Widths of 800 and -5 both fall back to 270 on reading. Only values within range round-trip,
    // such as 400.
    EXPECT_EQ(ui::tipWidth(ui::tipOther("", 800)), 270);
    EXPECT_EQ(ui::tipWidth(ui::tipOther("", -5)), 270);
    // The width is stored in two bytes, low byte first: 0x0123 becomes 0x23 then 0x01.
    EXPECT_EQ(ui::tipOther("", 0x0123), std::string("\x23\x01", 2)) << "low byte first";
}

// Each test gets a fresh scratch directory and an open tip file in it.
struct TipFileTest : ::testing::Test {
    testsupport::ScratchDir dir{"tarvel-tipfile"};
    KeyedFile file{ui::tipDeclaration(), dir.file("TARVEL.oxt")};

    TipFileTest()
    {
        // CREATE comes first because the file does not yet exist in a new scratch directory.
        file.CREATE();
        file.OPEN(AccessMode::ReadWrite | AccessMode::DenyNone);
        EXPECT_EQ(ERRORCODE(), 0);
    }
    // The helper adds one tip and requires saveTip to report Added. An ASSERT inside a void helper
    // returns from the helper only, and the test then goes on.
    void add(const ui::TipKeys& k, const std::string& text, const std::string& settings = "")
    {
        ui::Tip t;
        t.keys = k;
        t.text = text;
        t.settings = settings;
        ASSERT_EQ(ui::saveTip(file, t), ui::TipSaved::Added);
    }
    long records() { return file.RECORDS(); }
};

// Lookup tries three levels in turn: procedure with control and type, then control and type with a
// blank procedure, then type alone.
TEST_F(TipFileTest, ThreeLookupLevels)
{
    add({"", "", "BUTTON"}, "any button");
    add({"", "?Close", "BUTTON"}, "every Close");
    add({"BrowseAssets", "?Close", "BUTTON"}, "this Close");
    EXPECT_EQ(ui::findTip(file, {"BrowseAssets", "?Close", "BUTTON"}).text, "this Close");
    // The control name matches regardless of case: ?CLOSE finds the tip stored for ?Close.
    EXPECT_EQ(ui::findTip(file, {"BrowseGroups", "?CLOSE", "BUTTON"}).text, "every Close") << "case ignored";
    const ui::Tip shared = ui::findTip(file, {"BrowseGroups", "?Insert", "BUTTON"});
    EXPECT_EQ(shared.text, "any button");
    // A type-level match comes back with the asked control name filled into its keys. Saving it
    // therefore adds a control tip and does not overwrite the type tip.
    EXPECT_EQ(shared.keys.control, "?Insert") << "saving stores a tip of the control";

    // No level matches here, so the result is the not-found tip: found is false, with the fixed
    // text, empty settings and width 270.
    const ui::Tip none = ui::findTip(file, {"BrowseGroups", "?Code", "ENTRY"});
    EXPECT_FALSE(none.found);
    EXPECT_EQ(none.text, "No Help for This Topic");
    EXPECT_EQ(none.settings, "") << "a missing tip starts with empty settings";
    EXPECT_EQ(none.width, 270);
}

// A tip found at control level keeps its blank procedure. Saving it rewrites that one shared
// record, so every window sees the new text.
TEST_F(TipFileTest, EditingATipSharedByControlNameRewritesTheSharedTip)
{
    add({"", "?Close", "BUTTON"}, "every Close");
    ui::Tip t = ui::findTip(file, {"BrowseAssets", "?Close", "BUTTON"});
    EXPECT_EQ(t.keys.procedure, "") << "the edit shows the shared tip's keys";
    t.text = "closes the window";
    EXPECT_EQ(ui::saveTip(file, t), ui::TipSaved::Changed);
    EXPECT_EQ(records(), 1) << "no copy for the one window";
    EXPECT_EQ(ui::findTip(file, {"BrowseGroups", "?Close", "BUTTON"}).text, "closes the window")
        << "every window sees the change";
    // Naming a procedure in the edit still makes a tip of that window alone.
    t.keys.procedure = "BrowseAssets";
    t.text = "closes the asset list";
    EXPECT_EQ(ui::saveTip(file, t), ui::TipSaved::Added);
    EXPECT_EQ(ui::findTip(file, {"BrowseAssets", "?Close", "BUTTON"}).text, "closes the asset list");
    EXPECT_EQ(ui::findTip(file, {"BrowseGroups", "?Close", "BUTTON"}).text, "closes the window");
}

// The ?A LIST tip is added before the type-only LIST tip. With that order, lookup for another LIST
// control finds nothing, so the type tip is not reached.
TEST_F(TipFileTest, ATypeTipCountsOnlyWhenItComesFirst)
{
    add({"", "?A", "LIST"}, "a list tip");   // key order: type first, then record order
    add({"", "", "LIST"}, "any list");
    EXPECT_FALSE(ui::findTip(file, {"P", "?B", "LIST"}).found);
}

TEST_F(TipFileTest, EditingAddsRenamesAndDeletes)
{
    add({"", "", "ENTRY"}, "any entry");
    // A type tip edited for one control is stored as a new record.
    ui::Tip t = ui::findTip(file, {"Form", "?Code", "ENTRY"});
    t.text = "the code";
    EXPECT_EQ(ui::saveTip(file, t), ui::TipSaved::Added);
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(ui::findTip(file, {"Other", "?Name", "ENTRY"}).text, "any entry");

    // Changing the text rewrites; changing the procedure adds a second record.
    t.text = "the code, changed";
    // A changed width is stored along with the text and comes back as 400.
    t.width = 400;
    EXPECT_EQ(ui::saveTip(file, t), ui::TipSaved::Changed);
    EXPECT_EQ(records(), 2);
    const ui::Tip again = ui::findTip(file, {"Form", "?Code", "ENTRY"});
    EXPECT_EQ(again.text, "the code, changed");
    EXPECT_EQ(again.width, 400);
    // Changing only the procedure adds a third record. The Form tip stays as it was.
    t.keys.procedure = "Form2";
    EXPECT_EQ(ui::saveTip(file, t), ui::TipSaved::Added);
    EXPECT_EQ(records(), 3);
    EXPECT_EQ(ui::findTip(file, {"Form", "?Code", "ENTRY"}).text, "the code, changed");

    // Emptying deletes: the type tip shows again.
    ui::Tip emptied = ui::findTip(file, {"Form", "?Code", "ENTRY"});
    // Text of nothing but blanks makes saveTip delete the record. Lookup for Form then falls back
    // to the ENTRY type tip.
    emptied.text = "  ";
    EXPECT_EQ(ui::saveTip(file, emptied), ui::TipSaved::Deleted);
    EXPECT_EQ(records(), 2);
    EXPECT_EQ(ui::findTip(file, {"Form", "?Code", "ENTRY"}).text, "any entry");

    // The settings alone.
    ui::Tip s = ui::findTip(file, {"Form2", "?Code", "ENTRY"});
    s.settings = "[S  1]FONT;Arial,12,0,700\xAB";
    // saveTipSettings stores only the settings of the found Form2 record.
    EXPECT_EQ(ui::saveTipSettings(file, s), ui::TipSaved::Changed);
    EXPECT_EQ(ui::findTip(file, {"Form2", "?Code", "ENTRY"}).settings, "[S  1]FONT;Arial,12,0,700\xAB");

    // allTips lists the type tip first, with its blank control, then the ?Code tip.
    const std::vector<ui::TipKeys> all = ui::allTips(file);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].control, "");
    EXPECT_EQ(all[1].control, "?Code");
}

}  // namespace
