// Running as a window's own logical thread.
//
// What a user does to a window reaches it from the display's event loop,
// between the logical threads, or from inside whichever thread is running
// when a display callback fires (a window closing on thread 2 moves the
// keyboard out of an entry of thread 3). A control's variable may find its
// storage by thread (a record buffer of a THREAD file, a per-thread
// pointer), and the display reads a list's rows through such variables too.
// So every input to a window, and every read the display makes of its
// values and rows, runs inside an AsWindowThread: for its lifetime the
// window's thread is the current one (THREAD() and its error state), and
// what was current before is put back afterwards.
//
//     AsWindowThread as(window);   // THREAD() is window.thread() here
//     control.d.use->set(text);    // the window's own buffer
//
// Only the thread's number and its error state change: the scheduler still
// runs what it ran (no fiber is entered), so nothing inside may wait for
// input. A window that is not open, or whose thread has ended, changes
// nothing.
#pragma once

namespace platform {

class Window;
struct ErrorState;

class AsWindowThread {
public:
    explicit AsWindowThread(const Window& window);
    ~AsWindowThread();
    AsWindowThread(const AsWindowThread&) = delete;
    AsWindowThread& operator=(const AsWindowThread&) = delete;

private:
    int outerThread_ = 0;               // 0: nothing was changed
    ErrorState* outerErrors_ = nullptr;
};

}  // namespace platform
