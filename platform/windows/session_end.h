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
//          the program tells what it holds. Holding work, the program
//          refuses the end either way.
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
    // holdsWork: true when the program holds work that ending now would
    // give up; asked between the logical threads, so it reads only what
    // windows hold. tellHeldWork: tells the user what is held; it runs
    // between the threads too, so it posts to a window that shows it when
    // the threads run again.
    SessionEndAnswer(std::function<bool()> holdsWork, std::function<void()> tellHeldWork);
    ~SessionEndAnswer();
    SessionEndAnswer(const SessionEndAnswer&) = delete;
    SessionEndAnswer& operator=(const SessionEndAnswer&) = delete;

private:
    friend bool sessionMayEnd(const std::function<bool()>& mayInteract);
    std::function<bool()> holdsWork_;
    std::function<void()> tellHeldWork_;
    SessionEndAnswer* outer_;
};

// The session manager asks whether the session may end. mayInteract asks
// it for leave to tell the user (asked only when the program holds work).
// False when the session must not end now: the program holds work, told to
// the user when leave was given.
bool sessionMayEnd(const std::function<bool()>& mayInteract);

// The session ends: delivered to the open windows of the runtime in use.
void endSession();

}  // namespace platform
