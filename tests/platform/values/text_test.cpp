// Tests of the text functions: the code-page conversion both ways, the fixed
// case map, slicing and searching, justification and the comparison that
// ignores trailing blanks.
#include "platform/values/text.h"

#include <gtest/gtest.h>

using namespace platform;

// Each of the 256 bytes is converted to UTF-8 and back on its own, so no byte may be lost or
// merged with another, including bytes such as 0x81 that the table below maps to C1 controls.
TEST(Text, EveryCodePageByteRoundTripsThroughUtf8)
{
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, char(b));
        EXPECT_EQ(fromUtf8(toUtf8(one)), one) << "byte " << b;
    }
}

TEST(Text, Utf8EncodingsOfChosenBytes)
{
    struct Row { unsigned char byte; const char* utf8; };
    const Row rows[] = {
        {'A', "A"},          {0x80, "\u20AC"},    {0x81, "\u0081"}, {0x8D, "\u008D"},
        {0x8F, "\u008F"},    {0x90, "\u0090"},    {0x9D, "\u009D"}, {0x9F, "\u0178"},
        {0xA3, "\u00A3"},    {0xE9, "\u00E9"},    {0xFF, "\u00FF"}, {0x99, "\u2122"},
        {0x8A, "\u0160"},    {0x96, "\u2013"},    {0x00, std::string(1, '\0').c_str()},
    };
    for (const Row& r : rows) {
        // A C string ends at its first NUL, so the expected text for byte 0 is built here as a
        // one-character string.
        const std::string expected = r.byte == 0 ? std::string(1, '\0') : std::string(r.utf8);
        EXPECT_EQ(toUtf8(std::string(1, char(r.byte))), expected) << int(r.byte);
        // Each row is checked both ways: byte to UTF-8, then the same UTF-8 back to the byte.
        EXPECT_EQ(fromUtf8(expected), std::string(1, char(r.byte))) << int(r.byte);
    }
}

TEST(Text, Utf8OutsideTheCodePageOrMalformedBecomesQuestionMarks)
{
    struct Row { std::string utf8; std::string expected; };
    const Row rows[] = {
        {"a\u4E2Db", "a?b"},           // CJK: not in the code page
        {"\U0001F600", "?"},           // four-byte form, not in the code page
        {"\u0080", "?"},               // C1 control the code page uses for €
        {"x\xC3", "x?"},               // cut short
        {"\xC3(", "?("},               // bad continuation
        {"\x80z", "?z"},               // stray continuation byte
        {"\xC0\xAF", "??"},            // overlong
        {"\xED\xA0\x80", "???"},       // surrogate
        {"caf\xC3\xA9", "caf\xE9"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(fromUtf8(r.utf8), r.expected) << r.utf8;
}

TEST(Text, CaseMapCoversTheAccentedLettersOfTheCodePage)
{
    struct Row { unsigned char lower, upper; };
    // The pair 0xFF/0x9F crosses from the high block into the 0x80–0x9F range, so the case map
    // cannot be a fixed offset between lower and upper.
    const Row pairs[] = {
        {'a', 'A'}, {'z', 'Z'}, {0xE9, 0xC9}, {0xE0, 0xC0}, {0xFE, 0xDE},
        {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}, {0xF6, 0xD6},
    };
    for (const Row& r : pairs) {
        EXPECT_EQ(upperChar(char(r.lower)), char(r.upper)) << int(r.lower);
        EXPECT_EQ(lowerChar(char(r.upper)), char(r.lower)) << int(r.upper);
        EXPECT_TRUE(isLowerChar(char(r.lower)) && isUpperChar(char(r.upper)));
        EXPECT_TRUE(isAlphaChar(char(r.lower)) && isAlphaChar(char(r.upper)));
    }
    // No case partner: stay as they are.
    for (int c : {0xDF, 0xB5, 0x83, 0xF7, 0xD7, int('1'), int(' '), 0xA3, 0xAA}) {
        // Letters with no partner, signs and digits come back unchanged in both directions.
        EXPECT_EQ(upperChar(char(c)), char(c)) << int(c);
        EXPECT_EQ(lowerChar(char(c)), char(c)) << int(c);
    }
    // 0xDF counts as lower case even though upperChar leaves it unchanged.
    EXPECT_TRUE(isLowerChar(char(0xDF)));                       // ß is a small letter
    // 0xD7 and 0xF7 sit among the accented letters but are not letters.
    EXPECT_FALSE(isAlphaChar(char(0xD7)) || isAlphaChar(char(0xF7)) || isAlphaChar('1'));
    EXPECT_EQ(UPPER("abc \xE9t\xE9 \xFF"), "ABC \xC9T\xC9 \x9F");
    EXPECT_EQ(LOWER("ABC \xC9T\xC9 \x8C"), "abc \xE9t\xE9 \x9C");
}

TEST(Text, SubTakesOnlyThePartInsideTheText)
{
    struct Row { const char* s; int start, length; const char* expected; };
    // SUB counts from 1 and clips the span start..start+length-1 to the text: (0, 2) covers
    // positions 0 and 1 and keeps "A"; (8, 5) keeps "HI"; (-5, 3) lies wholly before the text and
    // gives "". A length of 2147483647 must not overflow the end.
    const Row rows[] = {
        {"ABCDEFGHI", 1, 3, "ABC"}, {"ABCDEFGHI", 4, 3, "DEF"}, {"ABCDEFGHI", 8, 5, "HI"},
        {"ABCDEFGHI", 10, 2, ""},   {"ABCDEFGHI", 0, 2, "A"},   {"ABCDEFGHI", -5, 3, ""},
        {"ABCDEFGHI", 3, 0, ""},    {"ABCDEFGHI", 3, -1, ""},   {"", 1, 1, ""},
        {"ABC", 2, 2147483647, "BC"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(SUB(r.s, r.start, r.length), r.expected) << r.s << " " << r.start << "," << r.length;
}

TEST(Text, InstringSearchesForwardAndBackwardBySteps)
{
    struct Row { const char* needle; const char* s; int step, start, expected; };
    // For step 1 or -1 the result is the position of the match. For a larger step only positions
    // 1, 1+step, 1+2*step and so on count, and the result is the piece number: "DEF" at 4 with
    // step 3 is piece 2. A negative step searches backward from start. A start outside the text is
    // clamped. An empty needle, step 0, or a needle longer than the text gives 0.
    const Row rows[] = {
        {"B", "ABCABC", 1, 1, 2},      {"B", "ABCABC", 1, 3, 5},    {"BC", "ABCABC", 1, 6, 0},
        {"X", "ABCABC", 1, 1, 0},      {"B", "ABCABC", -1, 6, 5},   {"B", "ABCABC", -1, 4, 2},
        {"ABC", "ABCABC", -1, 6, 4},   {"DEF", "ABCDEFGHI", 3, 1, 2},
        {"EFG", "ABCDEFGHI", 3, 1, 0}, // not on a piece boundary
        {"", "ABC", 1, 1, 0},          {"A", "ABC", 0, 1, 0},       {"ABCD", "ABC", 1, 1, 0},
        {"C", "ABC", 1, -3, 3},        {"C", "ABC", 1, -2147483647, 3}, {"A", "ABC", -1, 2147483647, 1},
        {"AB", "ABAB", -2, 9, 2},      {"AB", "ABAB", 2, -3, 1},        {"a ", "a", 1, 1, 0},       // trailing blank is part of needle
    };
    for (const Row& r : rows)
        EXPECT_EQ(INSTRING(r.needle, r.s, r.step, r.start), r.expected)
            << "'" << r.needle << "' in '" << r.s << "' step " << r.step << " from " << r.start;
}

TEST(Text, JustificationAndFill)
{
    struct Row { std::string actual, expected; };
    // LEFT, RIGHT and CENTER keep the text's length unless a width is given: "  ab " becomes "ab
    // ". A shorter width cuts from the right, and CENTER puts an odd spare blank on the right ("
    // ab  "). A negative width gives "". ALL repeats its text to the width, and its default width
    // is 255. CHR keeps only the low byte of its value.
    const Row rows[] = {
        {CLIP("  ab  "), "  ab"},         {CLIP("   "), ""},
        {LEFT("  ab "), "ab   "},         {LEFT("  ab", 6), "ab    "},   {LEFT("  abcdef", 3), "abc"},
        {RIGHT("ab  "), "  ab"},          {RIGHT("ab  ", 5), "   ab"},   {RIGHT("abcdef", 3), "abc"},
        {CENTER("ab", 6), "  ab  "},      {CENTER("ab", 5), " ab  "},    {CENTER(" ab     "), "   ab   "},
        {CENTER("abcdef", 3), "abc"},     {LEFT("x", -2), ""},
        {ALL("ab", 5), "ababa"},          {ALL("", 3), "   "},         {ALL("-").size() == 255 ? "ok" : "", "ok"},
        {padTo("abc", 5), "abc  "},       {padTo("abcdef", 4), "abcd"},
        {CHR(65), "A"},                   {CHR(0x1E9), "\xE9"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(rows[i].actual, rows[i].expected) << "row " << i;
    // VAL reads the character as unsigned, so 0xE9 gives 233 rather than a negative value.
    EXPECT_EQ(VAL('\xE9'), 0xE9);
    // LEN counts trailing blanks.
    EXPECT_EQ(LEN("ab  "), 4);
}

TEST(Text, ComparisonsIgnoreTrailingBlanksOnly)
{
    struct Row { const char* a; const char* b; int exact, nocase; };
    const Row rows[] = {
        {"abc", "abc   ", 0, 0},   {"", "   ", 0, 0},       {" abc", "abc", -1, -1},
        {"abc", "ABC", 1, 0},      {"\xE9t\xE9", "\xC9T\xC9", 1, 0},
        {"ab", "abc", -1, -1},     {"10", "9", -1, -1},    {"a\xFF", "a", 1, 1},  // 0xFF sorts high
        {"B", "a", -1, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(compareText(r.a, r.b), r.exact) << r.a << " vs " << r.b;
        // Swapping the arguments must flip the sign of the result.
        EXPECT_EQ(compareText(r.b, r.a), -r.exact) << r.b << " vs " << r.a;
        EXPECT_EQ(compareTextNoCase(r.a, r.b), r.nocase) << r.a << " vs " << r.b;
    }
    // A NUL is below the blank that pads the shorter text.
    EXPECT_EQ(compareText(std::string("a\0", 2), "a"), -1);
    // sameText ignores trailing blanks but not case.
    EXPECT_TRUE(sameText("D ", "D"));
    EXPECT_FALSE(sameText("D", "d"));
}

TEST(Text, NumbersToAndFromText)
{
    // Leading blanks are skipped and reading stops at the first character that cannot continue the
    // number. Text with no number reads as 0.
    EXPECT_EQ(textToNumber("  12.50xyz"), Decimal(25) / Decimal(2));
    EXPECT_EQ(textToNumber("abc"), Decimal(0));
    EXPECT_EQ(textToNumber("-7"), Decimal(-7));
    // The trailing zero is dropped, so 12.50 prints as "12.5".
    EXPECT_EQ(numberToText(Decimal(25) / Decimal(2)), "12.5");
    EXPECT_EQ(numberToText(-42LL), "-42");
}
