// Running as a window's own logical thread (window_thread.h).
#include "platform/windows/window_thread.h"

#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

namespace platform {

// Returning early leaves outerThread_ at 0, which the destructor reads as nothing to restore. The
// outer thread and its error state are both saved before either is switched, so the destructor can
// put both back.
AsWindowThread::AsWindowThread(const Window& window)
{
    Runtime* rt = Runtime::current();
    const int thread = window.thread();
    if (!rt || !window.isOpen() || !rt->alive(thread)) return;
    outerThread_ = THREAD();
    outerErrors_ = &currentErrorState();
    setCurrentLogicalThread(thread);
    setCurrentErrorState(rt->errorsOf(thread));
}

AsWindowThread::~AsWindowThread()
{
    if (outerThread_ == 0) return;
    setCurrentLogicalThread(outerThread_);
    setCurrentErrorState(outerErrors_);
}

}  // namespace platform
