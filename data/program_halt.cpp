// The "Halt" box and the end of the program after it.
#include "data/program_halt.h"

#include "platform/system/halt.h"
#include "platform/windows/message_box.h"

namespace data {

namespace {
std::function<void(int)>& endHandler()
{
    static std::function<void(int)> handler;
    return handler;
}
ProgramEnd& whatEnds()
{
    static ProgramEnd ends = ProgramEnd::EndsTheProcess;
    return ends;
}
std::list<std::function<void()>>& tidies()
{
    static std::list<std::function<void()>> registered;
    return registered;
}

// Runs the registered work once per end: a tidy that ends the program
// itself does not start the round again.
void tidyUp()
{
    static bool running = false;
    if (running) return;
    struct Round {
        Round() { running = true; }
        ~Round() { running = false; }
    } round;
    const std::list<std::function<void()>> now = tidies();
    for (auto it = now.rbegin(); it != now.rend(); ++it) (*it)();
}
}  // namespace

AtProgramEnd::AtProgramEnd(std::function<void()> tidy) : at_(tidies().insert(tidies().end(), std::move(tidy))) {}

AtProgramEnd::~AtProgramEnd() { tidies().erase(at_); }

void setProgramEndHandler(std::function<void(int status)> handler, ProgramEnd ends)
{
    endHandler() = std::move(handler);
    whatEnds() = endHandler() ? ends : ProgramEnd::EndsTheProcess;
}

ProgramEnd programEnd() { return whatEnds(); }

void EndProgram(int status)
{
    if (whatEnds() == ProgramEnd::EndsTheProcess) tidyUp();
    if (endHandler()) endHandler()(status);
    // A handler that came back must not let the caller go on as if the
    // program were still running.
    platform::HALT(status);
}

void HaltProgram(const std::string& text)
{
    const char* title = programEnd() == ProgramEnd::EndsTheCall ? RequestGivenUpTitle : "Halt";
    platform::MESSAGE(text, title, platform::Icon::None, platform::Button::OK);
    EndProgram(FatalExitStatus);
}

}  // namespace data
