// Ending the program after a fatal message: the "Halt" box, then the end.
//
// Guarantees: the box shows the given text with an OK button before
// anything ends; the program then ends with a failure status (1), so a
// caller or script sees that it did not finish normally. The box is titled
// "Halt" where the end ends the process; where it only ends a host's call
// (ProgramEnd::EndsTheCall) it is titled RequestGivenUpTitle, since the
// host goes on. Tests install an end handler that throws instead of ending
// the process; whatever the handler does, HaltProgram never returns.
#pragma once

#include <functional>
#include <list>
#include <string>

namespace data {

// The status a fatal end of the program exits with.
inline constexpr int FatalExitStatus = 1;

// The title of the last box of a fatal end, where it ends only a host's call.
inline constexpr const char* RequestGivenUpTitle = "Request Given Up";

// Shows `text` in the "Halt" box and ends the program with FatalExitStatus.
[[noreturn]] void HaltProgram(const std::string& text);

// Ends the program without a box: status 0 for a normal end, FatalExitStatus
// after a failure the user was told of.
[[noreturn]] void EndProgram(int status);

// What the program's end ends: the process (the program, and tests that
// stand for it), or only the call that reached it (the security code loaded
// into a host as a library: the member answers its failure result and the
// host goes on), so that no box tells a host's user the application ends.
enum class ProgramEnd { EndsTheProcess, EndsTheCall };

// Work that must be done however the program ends while it is registered
// (a key rebuild's request cleared, the running user's entry withdrawn):
// EndProgram runs each, newest first, before the end handler, whatever
// ended the program (a normal end, a fatal box, a refusal), but not where
// the end only ends a host's call, since the host and its user go on. A
// registration lasts as long as its object.
class AtProgramEnd {
public:
    explicit AtProgramEnd(std::function<void()> tidy);
    ~AtProgramEnd();
    AtProgramEnd(const AtProgramEnd&) = delete;
    AtProgramEnd& operator=(const AtProgramEnd&) = delete;

private:
    std::list<std::function<void()>>::iterator at_;
};

// What ends the program (after the box, or at EndProgram); the default ends the process
// (platform HALT). nullptr restores the default.
void setProgramEndHandler(std::function<void(int status)> handler,
                          ProgramEnd ends = ProgramEnd::EndsTheProcess);
ProgramEnd programEnd();

}  // namespace data
