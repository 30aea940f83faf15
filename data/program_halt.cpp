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
}  // namespace

void setProgramEndHandler(std::function<void(int status)> handler, ProgramEnd ends)
{
    endHandler() = std::move(handler);
    whatEnds() = endHandler() ? ends : ProgramEnd::EndsTheProcess;
}

ProgramEnd programEnd() { return whatEnds(); }

void EndProgram(int status)
{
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
