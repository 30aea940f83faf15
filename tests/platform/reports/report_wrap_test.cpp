// Word wrap of memo boxes: line ends, breaks at blanks, long words, blanks.
#include "platform/reports/report_wrap.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ReportWrap, BreaksAtLineEndsAndAtTheLastBlankThatFits) {
    const FontStyle f{10, false, false};
    const double w = textWidthMm("the quick brown", f) + 0.01;   // exactly that line fits
    struct Case {
        const char* text;
        double width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", w, {}},
        {"     ", w, {}},
        {"one\r\ntwo\nthree\rfour", w, {"one", "two", "three", "four"}},
        {"one\r\n\r\nthree\r\n\r\n", w, {"one", "", "three"}},
        {"the quick brown fox jumps", w, {"the quick brown", "fox jumps"}},
        {"the quick   brown    fox", w, {"the quick", "brown    fox"}},   // inner blanks kept
        {"trailing blanks   \r\nkept apart", w, {"trailing blanks", "kept apart"}},
        // A word wider than the box breaks between characters; any width
        // gives at least one character a line.
        {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", textWidthMm("WWWWWWWWWW", f) + 0.01,
         {"WWWWWWWWWW", "WWWWWWWWWW", "WWWWWWWWWW"}},
        {"abc", 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wrapText(c.text, c.width, f), c.lines) << "text: " << c.text;
    }
}

TEST(ReportWrap, NoLineIsWiderThanTheBox) {
    const FontStyle f{8, true, false};
    std::string text;
    for (int i = 0; i < 200; ++i) text += (i % 7 ? "word " : "Asset-register-entry ");
    for (double width : {20.0, 55.0, 188.0}) {
        auto lines = wrapText(text, width, f);
        ASSERT_FALSE(lines.empty());
        for (const std::string& line : lines) EXPECT_LE(textWidthMm(line, f), width + 1e-9) << line;
    }
}
