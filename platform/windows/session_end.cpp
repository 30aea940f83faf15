// The desktop session's end (see session_end.h).
#include "platform/windows/session_end.h"

#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <utility>
#include <vector>

namespace platform {

namespace {

SessionEndAnswer*& installedAnswer()
{
    static SessionEndAnswer* answer = nullptr;
    return answer;
}

}  // namespace

SessionEndAnswer::SessionEndAnswer(std::function<bool()> holdsWork, std::function<void()> tellHeldWork)
    : holdsWork_(std::move(holdsWork)), tellHeldWork_(std::move(tellHeldWork)), outer_(installedAnswer())
{
    installedAnswer() = this;
}

SessionEndAnswer::~SessionEndAnswer() { installedAnswer() = outer_; }

bool sessionMayEnd(const std::function<bool()>& mayInteract)
{
    const SessionEndAnswer* answer = installedAnswer();
    if (!answer || !answer->holdsWork_ || !answer->holdsWork_()) return true;
    // Leave to interact is asked only now: a manager that gives it waits
    // for the program to be done with the user.
    if (mayInteract() && answer->tellHeldWork_) answer->tellHeldWork_();
    return false;
}

void endSession()
{
    Runtime* runtime = Runtime::current();
    if (!runtime) return;
    const std::vector<Window*> open = runtime->openWindows();
    const Window* frame = nullptr;
    for (const Window* w : open)
        if (w->data().kind == WindowKind::Application) frame = w;
    for (Window* w : open) {
        WindowInput input(*w);
        // The program ends through its frame, which asks the others in turn.
        if (input.endSession() && (!frame || w == frame)) input.raise(Event::CloseDown);
    }
}

}  // namespace platform
