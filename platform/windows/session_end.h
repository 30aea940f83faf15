// The desktop session's end, as a display back end hands it to the program.
//
// A desktop's session manager ends a session in two steps, and a back end
// passes each on as it comes:
//
//   asked  "may the session end?" (the save before a shutdown): answered
//          at once, between the logical threads, by sessionMayEnd(). The
//          program's answer says whether it holds work that the end would
//          give up (a typed change, a print going out); only then is the
//          manager asked for leave to tell the user, and with that leave
//          the program tells what it held when asked, on a logical thread
//          started for it: told at once, whatever the program's other
//          threads are doing (Main's own may be running a recalculation in
//          its window). Holding work, the program refuses the end either
//          way.
//   ends   the session ends (the manager's "die"): endSession(). Each
//          window's hook sees it first (message_hook.h: as its close);
//          then the program ends as by its frame's File > Exit, without
//          the frame's own questions: the frame hears CloseDown and asks
//          the other windows in turn (accept.cpp), and any of them may keep
//          the program open (a form asked about its change, a print's
//          progress window). No window takes it as its close box, which
//          would give up a print. Before a frame is open, each window hears
//          CloseDown itself.
//
// The program installs its answer (SessionEndAnswer) while it can give
// one; without one nothing is held and the session may end.
#pragma once

#include <functional>

namespace platform {

// The program's answer to the session manager's question, installed for as
// long as this object lives (the latest one answers).
class SessionEndAnswer {
public:
    // What the program holds that ending now would give up, as the way to
    // tell it to the user; empty when it holds nothing. Asked between the
    // logical threads, so it reads only what windows hold; the telling it
    // gives runs later, on a logical thread of its own, and tells what was
    // held when asked.
    using HeldWork = std::function<std::function<void()>()>;
    explicit SessionEndAnswer(HeldWork heldWork);
    ~SessionEndAnswer();
    SessionEndAnswer(const SessionEndAnswer&) = delete;
    SessionEndAnswer& operator=(const SessionEndAnswer&) = delete;

private:
    friend bool sessionMayEnd(const std::function<bool()>& mayInteract);
    HeldWork heldWork_;
    SessionEndAnswer* outer_;
};

// The session manager asks whether the session may end. mayInteract asks
// it for leave to tell the user (asked only when the program holds work).
// False when the session must not end now: the program holds work, told to
// the user (on a logical thread of its own) when leave was given.
bool sessionMayEnd(const std::function<bool()>& mayInteract);

// The session ends: delivered to the open windows of the runtime in use.
void endSession();

}  // namespace platform
