// The running logical thread's number; the scheduler sets it on each switch.
#include "platform/values/logical_thread.h"

#include <thread>

namespace platform {

namespace {
int running = 1;
WaitHook waitHook = nullptr;
StartHook startHook = nullptr;
// The operating-system thread the logical threads run on: the one that
// installed the hook.
std::thread::id logicalThreadsRunOn;
}

int THREAD() { return running; }
void setCurrentLogicalThread(int number) { running = number; }

void setWaitHook(WaitHook hook)
{
    waitHook = hook;
    logicalThreadsRunOn = hook ? std::this_thread::get_id() : std::thread::id();
}

bool onLogicalThreads() { return !waitHook || std::this_thread::get_id() == logicalThreadsRunOn; }

bool waitLettingOthersRun(int milliseconds) { return waitHook && onLogicalThreads() && waitHook(milliseconds); }

void setStartHook(StartHook hook) { startHook = hook; }

int startLogicalThread(std::function<void()> body)
{
    return startHook && onLogicalThreads() ? startHook(std::move(body)) : 0;
}

}  // namespace platform
