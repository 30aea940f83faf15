// The number of the logical thread that is running now (1 to 64).
//
// Logical threads are fibers on the one GUI thread (see the scheduler in
// threads.h); per-thread state (record buffers of THREAD files, the error
// state, the open transaction) is looked up by this number. Until a
// scheduler runs, everything runs on thread 1.
#pragma once

namespace platform {

inline constexpr int MaxLogicalThreads = 64;

// The running logical thread's number, 1 to 64.
int THREAD();
// Called by the scheduler on every switch.
void setCurrentLogicalThread(int number);

}  // namespace platform
