// The running logical thread's number; the scheduler sets it on each switch.
#include "platform/values/logical_thread.h"

namespace platform {

namespace {
int running = 1;
}

int THREAD() { return running; }
void setCurrentLogicalThread(int number) { running = number; }

}  // namespace platform
