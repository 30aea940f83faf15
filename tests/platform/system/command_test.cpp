// The command line: switch tests by word prefix without regard to case, the
// tail cut to 80 characters, and the numbered parameters.
#include "platform/system/command.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(Command, SwitchIsOnWhenAWordBeginsWithItInAnyCase)
{
    setCommandLine({"/usr/bin/tarvel", "/debugqv7f", "/QV7SILENT", "/gardbg", "AL=12345678901", "data"});
    const struct {
        const char* sw;
        bool on;
    } cases[] = {
        {"/debugqv7f", true},
        {"/DEBUGQV7", true},    // a longer switch turns on the shorter ones
        {"/debugqv7fd", false},  // but not the longer ones
        {"/debugqv7u", false},
        {"/QV7SILENT", true},
        {"/qv7silent", true},
        {"/GarDbg", true},
        {"/debuggardix", false},
        {"/LoadFast", false},
        {"AL=", true},
        {"data", true},
        {"/usr/bin/tarvel", false},   // the program name is not a switch word
        {"ebugqv7", false},            // only the beginning of a word counts
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sw);
        EXPECT_EQ(COMMAND(c.sw), c.on);
    }
}

TEST(Command, TailAndParameters)
{
    setCommandLine({"tarvel", "one", "two words", "three", "four"});
    EXPECT_EQ(commandTail(), "one two words three four");
    EXPECT_EQ(commandParameter(0), "tarvel");
    EXPECT_EQ(commandParameter(1), "one");
    EXPECT_EQ(commandParameter(2), "two words");
    EXPECT_EQ(commandParameter(3), "three");
    EXPECT_EQ(commandParameter(5), "");
    EXPECT_EQ(commandParameter(-1), "");

    setCommandLine({"tarvel", std::string(70, 'x'), "AL=-1234567890"});
    EXPECT_EQ(commandTail().size(), CommandTailLength);
    EXPECT_EQ(commandTail(), std::string(70, 'x') + " AL=-12345");

    setCommandLine({"tarvel"});
    EXPECT_EQ(commandTail(), "");
    EXPECT_FALSE(COMMAND("/x"));
}

TEST(Command, ArgumentsFromMainAreConvertedToTheProgramsText)
{
    const char* argv[] = {"tarvel", "/Caf\xc3\xa9", "AL=1"};   // UTF-8 from the system
    setCommandLine(3, argv);
    EXPECT_EQ(commandParameter(1), "/Caf\xe9");
    EXPECT_TRUE(COMMAND("/CAF\xc9"));   // upper-case through the code page's map
    EXPECT_EQ(commandTail(), "/Caf\xe9 AL=1");
}

}  // namespace
