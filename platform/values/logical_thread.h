// The number of the logical thread that is running now (1 to 64).
//
// Logical threads are fibers on the one GUI thread (see the scheduler in
// threads.h); per-thread state (record buffers of THREAD files, the error
// state, the open transaction) is looked up by this number. Until a
// scheduler runs, everything runs on thread 1.
#pragma once

#include <functional>

namespace platform {

inline constexpr int MaxLogicalThreads = 64;

// The running logical thread's number, 1 to 64.
int THREAD();
// Called by the scheduler on every switch.
void setCurrentLogicalThread(int number);

// Waiting for something outside the program's control (a lock that another
// connection holds) without stopping the other logical threads: the
// scheduler installs a function that lets the other threads run (sleeping
// up to `milliseconds` when none of them can) and returns true. It returns
// false outside a logical thread or before a scheduler is installed; the
// caller then sleeps itself. A lock held by another logical thread of this
// program can thus be released while its waiter waits.
using WaitHook = bool (*)(int milliseconds);
void setWaitHook(WaitHook hook);
bool waitLettingOthersRun(int milliseconds);
// False on an operating-system thread other than the one the logical
// threads run on (the backup's archive writer): there nothing may switch
// threads or show a window, and a wait sleeps.
bool onLogicalThreads();

// Work that runs by itself beside the windows (a file's compaction) starts
// on a logical thread of its own: the scheduler installs a function that
// starts `body` on a new thread and returns its number. It returns 0
// without a scheduler, off the logical threads, or with every number in
// use; the caller then runs the work itself.
using StartHook = int (*)(std::function<void()> body);
void setStartHook(StartHook hook);
int startLogicalThread(std::function<void()> body);

}  // namespace platform
