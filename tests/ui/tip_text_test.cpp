// The tip formatting language, line by line.
#include "ui/tip_text.h"

#include <gtest/gtest.h>

namespace {

// Flattening each piece to [name|type|text] lets one string compare a whole parse.
std::string shown(const ui::ParsedTip& t)
{
    std::string s;
    for (const ui::TipPiece& p : t.pieces) s += "[" + p.name + "|" + p.type + "|" + p.text + "]";
    return s;
}

TEST(TipText, FormattingLanguage)
{
    // Each case gives its input lines, the pieces expected and the 1-based numbers of the lines
    // reported faulty. In the results, << stands for <, and | splits a line into numbered String
    // pieces. <hr> leaves only a Line piece. Each link adds a Region piece numbered with it. Text
    // before a mark gains a trailing blank, so Press becomes Press followed by two blanks.
    struct Case { std::vector<std::string> lines; std::string pieces; std::vector<int> faulty; } cases[] = {
        {{"Plain text"}, "[S  1|String|Plain text]", {}},
        {{"a <hr> b"}, "[Line|Line|]", {}},
        {{"   "}, "[S  1|String|]", {}},
        {{"one|two"}, "[S  1|String|one][S  2|String|two]", {}},
        {{"|"}, "[S  1|String|]", {}},
        {{"a << b"}, "[S  1|String|a < b]", {}},
        {{"Press <BOK> now"}, "[S  1|String|Press  ][BOK|BUTTON|BOK][S  2|String| now]", {}},
        {{"<tdot>item"}, "[TDOT|BULLET|TDOT][S  1|String|item]", {}},
        {{"see <http://example.org> or <www.example.org>"},
         "[S  1|String|see  ][HTTP1|HTTP|http://example.org][Region1|REGION|][S  2|String| or  ]"
         "[HTTP2|HTTP|www.example.org][Region2|REGION|]", {}},
        {{"<m:sales@example.org>"}, "[HTTP1|HTTP|m:sales@example.org][Region1|REGION|]", {}},
        {{"<LINK:Other tip>"}, "[LNK1|LNK|Other tip][Region1|REGION|]", {}},
        {{"<x>text"}, "[S  1|String|x>text]", {}},                   // unknown mark: "<" dropped
        {{"ok", "<BLONGNAME>"}, "[S  1|String|ok][S  2|String|BLONGNAME>]", {2}},   // no ">" in reach
        {{"<http://never-closed"}, "[S  1|String|http://never-closed]", {1}},
        {{"x", "<Lnk:" + std::string(90, 'a') + ">"}, "[S  1|String|x][S  2|String|Lnk:" + std::string(90, 'a') + ">]", {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.back());
        const ui::ParsedTip t = ui::parseTipText(c.lines);
        // An unclosed or unknown mark keeps the text that follows with the < removed. Only the
        // unclosed kinds are listed as faulty.
        EXPECT_EQ(shown(t), c.pieces);
        EXPECT_EQ(t.faultyLines, c.faulty);
    }
}

TEST(TipText, PiecesAreNumberedOverTheWholeTip)
{
    const ui::ParsedTip t = ui::parseTipText({"first", "<HR>", "second|third"});
    ASSERT_EQ(t.pieces.size(), 4u);
    EXPECT_EQ(t.pieces[3].name, "S  3");
    EXPECT_EQ(t.pieces[3].number, 4);
    EXPECT_EQ(t.pieces[3].line, 3);
}

}  // namespace
