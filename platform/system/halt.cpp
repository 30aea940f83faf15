// HALT: flush what is buffered, then end the process with the status.
//
// std::exit would run static destructors while logical threads are suspended
// in the middle of their work and while the display back end still holds its
// windows; ending with _Exit after the flush avoids that.
#include "platform/system/halt.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace platform {

void HALT(int status)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}

}  // namespace platform
