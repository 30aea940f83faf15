// Tests of the compact text members of large queues: a short text holds
// what fits and refuses the rest without cutting it; a shared text keeps one
// copy of each text for all its holders.
#include "platform/values/entry_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace platform {
namespace {

TEST(ShortText, HoldsUpToItsSizeAndRefusesLongerTextWhole)
{
    ShortText<8> no;
    EXPECT_TRUE(no.empty());
    no = "A0000001";
    EXPECT_EQ(no, "A0000001");
    EXPECT_EQ(no.size(), 8u);
    // A text longer than fits is refused and the value is kept as it was.
    EXPECT_THROW(no = "A00000012", std::length_error);
    EXPECT_EQ(no, "A0000001");
    no = "";
    EXPECT_TRUE(no.empty());
    // Blanks and bytes past 127 are kept as they are.
    no = "\xE9 t ";
    EXPECT_EQ(no.view(), std::string_view("\xE9 t ", 4));
    EXPECT_EQ(sizeof(ShortText<23>), 24u) << "the text and its length, nothing more";
}

TEST(ShortText, ReadsAsTextAndJoinsOtherText)
{
    ShortText<8> no;
    ShortText<1> ind;
    no = "9";
    ind = "T";
    EXPECT_EQ(no + ind, "9T");
    EXPECT_EQ(no + "/" + ind, "9/T");
    EXPECT_EQ("#" + no, "#9");
    const std::string copy = no;
    EXPECT_EQ(copy, "9");
    EXPECT_FALSE(no == ind);
}

TEST(SharedText, EqualTextsShareOneCopy)
{
    SharedText a, b, c;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(&a.str(), &SharedText().str()) << "every empty text is the one empty text";
    a = "GROUP 01 FORKLIFTS";
    b = std::string("GROUP 01 ") + "FORKLIFTS";
    c = "GROUP 01 FORKLIFTS ";
    EXPECT_EQ(&a.str(), &b.str());
    EXPECT_TRUE(a == b);
    // Kept byte for byte: a trailing blank makes another text.
    EXPECT_FALSE(a == c);
    EXPECT_EQ(c.view(), "GROUP 01 FORKLIFTS ");
    // A holder keeps its text while others change theirs.
    b = "GROUP 02";
    EXPECT_EQ(a, "GROUP 01 FORKLIFTS");
    EXPECT_EQ(b + "!", "GROUP 02!");
}

}  // namespace
}  // namespace platform
