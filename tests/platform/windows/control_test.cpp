// Control declarations: list formats, the property table, USE variables.
#include "platform/windows/control.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <tuple>

namespace platform {
namespace {

TEST(ListFormat, ColumnsGroupsIconsAndPictures)
{
    bool ok = false;
    auto f = parseListFormat("10CI@n-6@41L(2)~Asset Code~@s8@20L(2)@s5@85L(2)~Description~@s35@0C@n1@", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(f.columns.size(), 5u);
    struct Want { int width; char align; int indent; std::string header, picture; int field, iconField; };
    const std::vector<Want> want{
        {10, 'C', 0, "", "n-6", 1, 2}, {41, 'L', 2, "Asset Code", "s8", 3, 0}, {20, 'L', 2, "", "s5", 4, 0},
        {85, 'L', 2, "Description", "s35", 5, 0}, {0, 'C', 0, "", "n1", 6, 0},
    };
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(f.columns[i].width, want[i].width);
        EXPECT_EQ(f.columns[i].align, want[i].align);
        EXPECT_EQ(f.columns[i].indent, want[i].indent);
        EXPECT_EQ(f.columns[i].header, want[i].header);
        EXPECT_EQ(f.columns[i].picture, want[i].picture);
        EXPECT_EQ(f.columns[i].field, want[i].field);
        EXPECT_EQ(f.columns[i].iconField, want[i].iconField);
    }

    // [ ] groups columns, and the (width) and ~header~ after the bracket belong to the group.
    // firstColumn and lastColumn count from 0, but a column's group number counts from 1.
    auto g = parseListFormat("[40L(2)@s8@20R@n3@](101)~From~[40L@s8@](99)~To~", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(g.groups.size(), 2u);
    EXPECT_EQ(g.groups[0].header, "From");
    EXPECT_EQ(g.groups[0].width, 101);
    EXPECT_EQ(g.groups[0].firstColumn, 0);
    EXPECT_EQ(g.groups[0].lastColumn, 1);
    EXPECT_EQ(g.columns[2].group, 2);
    EXPECT_TRUE(g.hasHeaders());
}

TEST(ListFormat, BadTextKeepsWhatWasReadAndSaysSo)
{
    // Each text is cut off inside a header, a picture, a group or an indent, or has a stray
    // bracket.
    for (const char* bad : {"10L~unclosed", "10L@s8", "[10L@s8@", "]", "10L(2"}) {
        bool ok = true;
        parseListFormat(bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
    bool ok = false;
    // Empty text is valid and gives no columns.
    EXPECT_TRUE(parseListFormat("", &ok).columns.empty());
    EXPECT_TRUE(ok);
}

TEST(ListCells, FormattedThroughTheColumnPicture)
{
    VectorListSource rows(std::vector<std::vector<std::string>>{{"12345.5", "Truck"}});
    auto f = parseListFormat("60R@n-12.2@80L@s5@");
    // The picture @n-12.2 gives twelve characters with a thousands comma and two decimals, so
    // "12345.5" becomes "   12,345.50".
    EXPECT_EQ(listCellText(rows, f.columns[0], 1), "   12,345.50");
    EXPECT_EQ(listCellText(rows, f.columns[1], 1), "Truck");
    EXPECT_EQ(rows.cell(2, 1), "");   // no such row: empty, never a crash

    std::vector<int> numbers{5, 7};
    FunctionListSource fn([&] { return static_cast<int>(numbers.size()); },
                          [&](int row, int) { return std::to_string(numbers[static_cast<std::size_t>(row - 1)]); });
    EXPECT_EQ(fn.rowCount(), 2);
    EXPECT_EQ(fn.cell(2, 1), "7");
    EXPECT_EQ(fn.cell(3, 1), "");   // guarded before the function is asked
}

TEST(ListCells, RectangleUnderTheHeaderTheLastColumnToTheEdge)
{
    Control list;
    // At x 10, y 20, size 100 by 60: a header row of 10, then five rows of 10. Row 2, column 2
    // starts at x 10+24=34 and y 20+10+10=40, and is 100-24=76 wide.
    list.d.at = {10, 20, 100, 60};   // a header and five rows
    list.columns = parseListFormat("24R~Year~@n3@40R~Rate~@n-7.2@");
    struct Case {
        int row, column;
        Rect expected;
    } cases[] = {
        {1, 1, {10, 30, 24, 10}},
        {2, 2, {34, 40, 76, 10}},   // the last column runs to the list's right edge
        {5, 2, {34, 70, 76, 10}},
        {6, 1, {}},                 // below the rows shown
        {1, 3, {}},                 // no such column
        {0, 1, {}},
    };
    for (const Case& c : cases) {
        const Rect r = listCellRect(list, c.row, c.column);
        // The four fields are compared as one tuple, so a failure shows them all together.
        EXPECT_EQ(std::tie(r.x, r.y, r.width, r.height),
                  std::tie(c.expected.x, c.expected.y, c.expected.width, c.expected.height))
            << c.row << "," << c.column;
    }
}

TEST(Properties, ReadAndWriteThroughTheTable)
{
    Window w(WINDOW("Props").controls({ENTRY("@s10").name("?E").at(1, 2, 3, 4).tip("Enter dd/mm/yyyy"),
                                       SPIN("@n3").name("?S").range(1, 12)}));
    int e = w.FEQ("?E"), s = w.FEQ("?S");
    struct Row { int feq; Prop prop; std::string value; };
    const std::vector<Row> rows{
        {e, Prop::Xpos, "1"}, {e, Prop::Height, "4"}, {e, Prop::Tip, "Enter dd/mm/yyyy"},
        {e, Prop::Hide, ""}, {e, Prop::Picture, "@s10"}, {s, Prop::RangeLow, "1"}, {s, Prop::RangeHigh, "12"},
        {0, Prop::Text, "Props"},
    };
    // A property never set, such as Hide, reads as empty text rather than "0".
    for (auto& r : rows) EXPECT_EQ(w.prop(r.feq, r.prop), r.value) << propName(r.prop);
    w.setProp(e, Prop::Hide, 1);
    w.setProp(e, Prop::FontColor, 0x800000);
    w.setProp(s, Prop::RangeHigh, 2075);
    w.setProp(0, Prop::Text, "Changing an Asset");
    // The last argument picks which alert slot of the control is written, and propInt reads the
    // same slot back.
    w.setProp(e, Prop::Alrt, Key::Delete, 254);
    EXPECT_EQ(w.prop(e, Prop::Hide), "1");
    EXPECT_EQ(w.propInt(e, Prop::FontColor), 0x800000);
    EXPECT_EQ(w.propInt(s, Prop::RangeHigh), 2075);
    EXPECT_EQ(w.prop(0, Prop::Text), "Changing an Asset");
    EXPECT_EQ(w.propInt(e, Prop::Alrt, 254), Key::Delete);
    EXPECT_TRUE(w.alerted(e, Key::Delete));
    // An unknown control number reads as empty, and writing to it does nothing and does not throw.
    EXPECT_EQ(w.prop(99, Prop::Text), "");   // no such control
    w.setProp(99, Prop::Text, "ignored");
}

TEST(UseVariables, DisplayAndUpdateThroughPictures)
{
    std::string code = "A1";
    Decimal cost = Decimal::parse("1234.5").value();
    long qty = 3;
    std::string memo;
    Window w(WINDOW("Use").controls({
        ENTRY("@s8").name("?Code").use(USE(code)),
        ENTRY("@n-12.2").name("?Cost").use(USE(cost)),
        ENTRY("@n5").name("?Qty").use(USE(qty)),
        TEXT().name("?Memo").use(USE([&] { return memo; }, [&](const std::string& v) { memo = v; })),
    }));
    // DISPLAY formats each USE variable through its picture: 1234.5 through @n-12.2 shows as
    // "1,234.50".
    w.DISPLAY();
    EXPECT_EQ(w.prop(w.FEQ("?Cost"), Prop::ScreenText), "1,234.50");
    EXPECT_EQ(w.prop(w.FEQ("?Qty"), Prop::ScreenText), "3");
    // CHANGE puts the text on screen and writes it back to the bound variable.
    w.CHANGE(w.FEQ("?Qty"), "12");
    EXPECT_EQ(qty, 12);
    // Writing ScreenText on the TEXT control calls its setter lambda, newlines included.
    w.setProp(w.FEQ("?Memo"), Prop::ScreenText, "line 1\nline 2");
    EXPECT_EQ(memo, "line 1\nline 2");
    w.CHANGE(w.FEQ("?Cost"), "-7.50");
    // The variable holds -7.5 while the screen keeps the picture's two decimals.
    EXPECT_EQ(cost.toString(), "-7.5");
    EXPECT_EQ(w.prop(w.FEQ("?Cost"), Prop::ScreenText), "-7.50");
}

TEST(KeyAndEventNames, ForMessages)
{
    EXPECT_EQ(keyName(Key::CtrlF8), "Ctrl+F8");
    EXPECT_EQ(keyName(Key::MouseLeft2), "MouseLeft2");
    EXPECT_EQ(keyName(Key::AltF4), "Alt+F4");
    EXPECT_EQ(Key::AltF4, 0x473);
    EXPECT_EQ(Key::ShiftEsc, 0x11B);
    EXPECT_EQ(Key::CtrlBreak, 0x203);
    // A lower-case letter maps to the key code of its upper-case letter.
    EXPECT_EQ(keyOfChar('b'), 'B');
    EXPECT_EQ(eventName(Event::CloseWindow), "CloseWindow");
    // An event with no name is shown as hexadecimal.
    EXPECT_EQ(eventName(0x500), "0x500");
}

}  // namespace
}  // namespace platform
