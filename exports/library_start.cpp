// What the library sets up as it is loaded, before any member runs.
#include "data/owner_passwords_refused.h"
#include "data/program_halt.h"

#include "platform/windows/message_box.h"

#include <stdexcept>

namespace {

// The security code ends the program after some fatal messages (a missing
// or damaged table), and Abort in a stop box (the upgrade's) ends it too.
// Loaded into a host, neither ends the host: the end unwinds to the member,
// which answers its failure result.
struct ProgramEndsAsAFailure {
    ProgramEndsAsAFailure()
    {
        data::setProgramEndHandler([](int) { throw std::runtime_error("the security code ended its run"); },
                                   data::ProgramEnd::EndsTheCall);
        platform::setHaltHandler([](int) { throw std::runtime_error("a stop box's Abort ended the call"); });
        // A table the owner passwords open no page of is told as that, at
        // whichever open meets it first.
        data::refuseOwnerPasswordsAtEveryOpen();
    }
} programEndsAsAFailure;

}  // namespace
