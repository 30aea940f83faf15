// The running logical thread's number; the scheduler sets it on each switch.
#include "platform/values/logical_thread.h"

namespace platform {

namespace {
int running = 1;
WaitHook waitHook = nullptr;
}

int THREAD() { return running; }
void setCurrentLogicalThread(int number) { running = number; }

void setWaitHook(WaitHook hook) { waitHook = hook; }
bool waitLettingOthersRun(int milliseconds) { return waitHook && waitHook(milliseconds); }

}  // namespace platform
