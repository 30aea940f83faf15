// Scroll-bar steps: worked values of text and number keys.
#include "ui/scroll_steps.h"

#include <gtest/gtest.h>

#include <vector>

using ui::ScrollSteps;
namespace Flags = ui::StepFlags;

namespace {

std::vector<std::string> allText(ScrollSteps& s)
{
    std::vector<std::string> out;
    for (int i = 0; i < 100; ++i) out.push_back(s.nextText());
    return out;
}

struct TextCase {
    const char* name;
    std::string low, high;
    int keyLength, flags, caseFlag;
    std::string prefix;
    long lowNumber, highNumber, step;
    std::string first, second, last;
};

TEST(ScrollSteps, TextStepsFollowTheWorkedValues)
{
    const TextCase cases[] = {
        // One record "ABC" in an 8-character key: the high value is filled up
        // with the alphabet's last letter, ZZZZ = 531440 in base 27.
        {"one short value", "ABC", "ABC", 8, Flags::Letters, 0, "ABC", 0, 531440, 5368, "ABC    ", "ABC GIV",
         "ABCZZZZ"},
        // A shared first letter is the prefix; PPLE = 326921, and the short high
        // value is filled up: XEZZ = 476765.
        {"shared first letter", "Apple", "Axe", 25, Flags::Letters, 0, "A", 326921, 476765, 1513, "APPLE", "APRNF",
         "AXEZZ"},
        // Identical values filling the key: all of it is the prefix.
        {"full identical", "ABCDEFGH", "ABCDEFGH", 8, Flags::Letters, 0, "ABCDEFGH", 0, 0, 0, "ABCDEFGH    ", "ABCDEFGH    ",
         "ABCDEFGH    "},
        // A digit with letters only counts as 0: A1B -> A, 0, B.
        {"digit outside the alphabet", "A1B", "Z", 3, Flags::Letters, 0, "", 1 * 19683 + 0 + 2 * 27, 26 * 19683 + 26 * 729 + 26 * 27 + 26,
         (26 * 20440L - (19683 + 54)) / 99, "A1B ", "", "ZZZZ"},
        // A case flag makes the flags letters only, whatever was asked.
        {"case flag", "ABC", "ABC", 8, Flags::Digits, 1, "ABC", 0, 531440, 5368, "ABC    ", "ABC GIV", "ABCZZZZ"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollSteps s;
        s.initText(c.low, c.high, c.keyLength, c.flags, c.caseFlag);
        EXPECT_EQ(s.prefix(), c.prefix);
        EXPECT_EQ(s.lowNumber(), c.lowNumber);
        EXPECT_EQ(s.highNumber(), c.highNumber);
        EXPECT_EQ(s.stepSize(), c.step);
        auto steps = allText(s);
        EXPECT_EQ(steps[0], c.first);
        if (!c.second.empty()) {
            EXPECT_EQ(steps[1], c.second);
        }
        if (!c.last.empty()) {
            EXPECT_EQ(steps[99], c.last);
        }
        for (std::size_t i = 1; i < steps.size(); ++i)
            EXPECT_LE(steps[i - 1], steps[i]) << "steps run upward at " << i;
        for (auto& st : steps) EXPECT_EQ(st.substr(0, c.prefix.size()), c.prefix);
    }
}

TEST(ScrollSteps, AlphabetsByFlags)
{
    ScrollSteps s;
    s.initText("A", "B", 1, Flags::Letters, 0);
    EXPECT_EQ(s.alphabet(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    s.initText("A", "B", 1, Flags::Letters | Flags::LowerCase, 0);
    EXPECT_EQ(s.alphabet().size(), 52u);
    s.initText("A", "B", 1, Flags::LowerCase, 0);
    EXPECT_EQ(s.alphabet(), "") << "lower case only comes with the letters";
    s.initText("A", "B", 1, Flags::Digits, 0);
    EXPECT_EQ(s.alphabet(), "0123456789");
    s.initText("A", "B", 1, Flags::Punctuation, 0);
    EXPECT_EQ(s.alphabet().size(), 30u);
    EXPECT_EQ(s.alphabet().front(), ' ') << "in character-code order";
    EXPECT_NE(s.alphabet().find('\xA3'), std::string::npos) << "the pound sign";
}

TEST(ScrollSteps, LowerCaseKeptOnlyWithFlagEight)
{
    ScrollSteps s;
    s.initText("Apple", "Axe", 5, Flags::Letters, 0);
    EXPECT_EQ(s.nextText(), "APPLE");
    s.initText("Apple", "Axe", 5, Flags::Letters | Flags::LowerCase, 0);
    EXPECT_EQ(s.nextText(), "Apple");
}

TEST(ScrollSteps, NumberSteps)
{
    ScrollSteps s;
    s.initNumber(1, 100);
    for (int i = 1; i <= 100; ++i) EXPECT_DOUBLE_EQ(s.nextNumber(), i);
    s.initNumber(0, 99);
    for (int i = 0; i < 100; ++i) EXPECT_DOUBLE_EQ(s.nextNumber(), i);
    s.initNumber(5, 5);
    for (int i = 0; i < 100; ++i) EXPECT_DOUBLE_EQ(s.nextNumber(), 5);
}

TEST(ScrollSteps, EachObjectKeepsItsOwnState)
{
    ScrollSteps a, b;
    a.initText("ABC", "ABC", 8, Flags::Letters, 0);
    EXPECT_EQ(a.nextText(), "ABC    ");
    b.initNumber(1, 100);
    b.nextNumber();
    EXPECT_EQ(a.nextText(), "ABC GIV") << "another build in between changes nothing";
}

}  // namespace
