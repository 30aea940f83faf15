// The desktop session's end (see session_end.h).
#include "platform/windows/session_end.h"

#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <utility>
#include <vector>

namespace platform {

namespace {

// The telling's thread: a message box and no more.
constexpr int TellingStack = 25000;

SessionEndAnswer*& installedAnswer()
{
    static SessionEndAnswer* answer = nullptr;
    return answer;
}

}  // namespace

SessionEndAnswer::SessionEndAnswer(HeldWork heldWork) : heldWork_(std::move(heldWork)), outer_(installedAnswer())
{
    installedAnswer() = this;
}

SessionEndAnswer::~SessionEndAnswer() { installedAnswer() = outer_; }

bool sessionMayEnd(const std::function<bool()>& mayInteract)
{
    const SessionEndAnswer* answer = installedAnswer();
    std::function<void()> tell = answer && answer->heldWork_ ? answer->heldWork_() : nullptr;
    if (!tell) return true;
    // Leave to interact is asked only now: a manager that gives it waits
    // for the program to be done with the user. The box is told on a
    // thread of its own: a window's thread may be busy with work of its
    // own for as long as that work lasts.
    if (mayInteract())
        if (Runtime* runtime = Runtime::current()) runtime->START(std::move(tell), TellingStack);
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
