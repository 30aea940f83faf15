// File names made from data: what no name may hold is replaced, the rest
// reads as the text did.
#include "platform/system/writable_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each row pairs a text with the name it must give: slashes and backslashes become dashes, NUL,
// CR, LF and tab each become a blank, outer blanks and leading dots go, and other bytes, quotes
// and symbols stay as they are.
TEST(WritableFileName, ReplacesWhatNoNameMayHoldAndKeepsTheRest)
{
    const struct {
        std::string text;
        std::string name;
    } cases[] = {
        {"Monthly Book Depreciation Report for year ending 31/03/2027",
         "Monthly Book Depreciation Report for year ending 31-03-2027"},
        {"Replacement/Insurance Report", "Replacement-Insurance Report"},
        {"A\\B", "A-B"},
        {std::string("Nul\0here", 8), "Nul here"},
        {"Two\r\nlines\tand a tab", "Two  lines and a tab"},
        {"  Book Value Report  ", "Book Value Report"},
        {"..hidden", "hidden"},
        {". .", "report"},
        {"..", "report"},
        {"", "report"},
        {"Caf\xE9 & \"Co\": 50% * ?", "Caf\xE9 & \"Co\": 50% * ?"},
        {std::string(100, 'x'), std::string(platform::MaxWritableName, 'x')},
        {std::string(79, 'x') + " y", std::string(79, 'x')},
    };
    // The second argument is the name used when nothing writable is left, as the rows "..", ". ."
    // and "" show; the input text is printed with any failure.
    for (const auto& c : cases) EXPECT_EQ(platform::writableFileName(c.text, "report"), c.name) << c.text;
}

}  // namespace
