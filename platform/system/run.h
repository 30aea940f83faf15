// Starting other programs and opening addresses, never through a shell.
//
// A program gets its arguments as a list (posix_spawn): no text is ever read
// by a shell, so blanks, ";", "$(...)" or quotes in an argument reach the
// program unchanged. A program named without a directory is looked for in
// the program's own directory and then in the absolute directories of PATH
// (never in the current directory, which may be a shared data directory: an
// empty or relative PATH entry is skipped); a name with a directory
// is found without regard to case (paths.h).
//
// Results, as the runtime gives them: waiting, the program's exit status
// (128 + the signal number when a signal ended it); not waiting, 0 once it
// has started; a program that cannot be started gives RunFailed (-4) and the
// error state says why (2 not found, 5 access denied, 90 other). A started
// program clears the error state. Programs not waited for are reaped in the
// background, so none is left as a zombie.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RunMode { NoWait, Wait };

inline constexpr int RunFailed = -4;

int runProgram(std::string_view program, const std::vector<std::string>& arguments,
               RunMode mode = RunMode::NoWait);

// Runs a command line as stored programs write it: the words separated by
// blanks, double quotes grouping a word with blanks ("" inside quotes is one
// quote), backslashes kept as they are. The first word is the program.
// Nothing else in the text has a meaning.
int RUN(std::string_view commandLine, RunMode mode = RunMode::NoWait);
std::vector<std::string> splitCommandLine(std::string_view commandLine);

// The result of the last RUN or runProgram.
int RUNCODE();

// Runs a program (found as runProgram finds it) with its arguments, waits
// for it and returns what it wrote to its standard output (the first
// `limit` bytes); nothing when it could not start or ended with a status
// other than 0 (the error state says why).
std::optional<std::string> programOutput(std::string_view program, const std::vector<std::string>& arguments,
                                         std::size_t limit = 4096);

// Opens an address with the desktop's program for it (xdg-open), without
// waiting, as "Start <address>" does: an http or https address, an address
// beginning with "www." (opened as http://), a "mailto:" address, or a local
// file that exists (a file: URL or a path, relative to the current
// directory). Any other scheme is refused with error 5; a missing local file
// gives 2. Returns true when the opener was started; an opener that ends
// at once with a failure (nothing to open the address with) is an error
// (90), so the caller can say the address was not opened.
bool openAddress(std::string_view address);

}  // namespace platform
