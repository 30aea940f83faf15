// The program's command line, as the libraries read it.
//
// The program stores its arguments once at start-up (setCommandLine). A
// switch such as "/QV7SILENT" or "/GarDbg" is on when a word of the command
// line begins with the switch's text, compared without regard to case; so a
// longer switch also turns on the shorter ones it begins with ("/debugqv7f"
// turns on "/debugqv7"). Words are the program's arguments as the operating
// system passed them; the program name is not a word that switches test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Stores the arguments of main(); argv[0] is the program name.
void setCommandLine(int argc, const char* const argv[]);
void setCommandLine(std::vector<std::string> words);

// True when a command-line word begins with the switch's text (any case).
// An empty switch is never on.
bool COMMAND(std::string_view switchText);

// The command-line tail: the arguments after the program name, separated by
// single blanks, cut to the runtime's 80 characters.
inline constexpr std::size_t CommandTailLength = 80;
std::string commandTail();

// Argument n (1 is the first after the program name), blank when missing;
// 0 gives the program name as the command line gave it.
std::string commandParameter(int n);

}  // namespace platform
