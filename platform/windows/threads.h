// Logical threads and the scheduler that runs them.
//
// A logical thread is a fiber on the one GUI thread, numbered 1 to 64 (the
// lowest free number, given by START). Threads switch only where one waits:
// in ACCEPT for its window's next event, for the answer of a message box or
// popup menu, or in YIELD. So the process-wide variables of the program are
// never seen half-changed, and a test runs the same way every time.
//
// The Runtime is the scheduler. pump() resumes every thread that can go on,
// in number order, until all of them wait; a back end calls it when input
// arrived (Display::wake). A thread started by START first runs when its
// starter waits, so the starter may still set up what the new thread reads.
//
// While a Runtime exists it is the wait hook of logical_thread.h: a thread
// that waits for a lock held outside (another connection to a keyed file,
// perhaps another logical thread's transaction) yields, so the others run
// and the back end keeps taking input until the wait ends, and so does a
// long statement between its time slices. It is its start hook too (work
// that runs by itself, a file's compaction, gets a thread of its own), and
// it shows the notices of waits that a backup makes long (wait_notice.h).
//
// On every switch the scheduler installs the running thread's number
// (setCurrentLogicalThread) and its own error state (setCurrentErrorState);
// between threads (in pump's caller) the number is 1 and the process's own
// error state is current. Input to a window and the display's reads of it
// run as the window's thread wherever they come from (window_thread.h).
//
// Per-thread storage (PerThread<T>) gives each thread its own T, fresh for
// each thread that takes a number: record buffers of THREAD files use it.
#pragma once

#include "platform/windows/display.h"
#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Window;
class Fiber;

// The last key of a thread (KEYCODE, KEYCHAR).
struct KeyState {
    int code = 0;
    char character = 0;
};

class Runtime {
public:
    explicit Runtime(Display& display);
    // Ends every thread still running (their stacks unwind: windows close).
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime in use (at most one at a time); nullptr when none.
    static Runtime* current();
    Display& display() { return display_; }

    // Starts procedure on a new logical thread; returns its number, or 0
    // when all 64 numbers are in use.
    int START(std::function<void()> procedure, int stackBytes = 0);
    template <class F, class A, class... More>
    int START(F procedure, int stackBytes, A arg, More... more)
    {
        return START(std::function<void()>([=] { procedure(arg, more...); }), stackBytes);
    }

    // Runs every thread that can go on until all wait or have ended. A
    // procedure's uncaught exception is rethrown here, after its thread ended.
    void pump();
    // True when some thread could run now.
    bool ready() const;
    // True when thread `number` could run now.
    bool canRun(int number) const;
    // True when thread number exists (started and not ended).
    bool alive(int number) const;
    int threadCount() const;
    // The running logical thread's number; 0 outside every thread.
    int running() const { return running_; }

    // Inside a logical thread: waits until ready() holds, letting the other
    // threads run. Outside one it throws std::logic_error (nothing could
    // ever answer).
    void waitUntil(std::function<bool()> ready);
    // Lets every other thread that can run go first.
    void YIELD();
    // The running thread waits for something outside the program (a lock
    // that another connection holds) for about `milliseconds`: the others
    // run meanwhile, and it sleeps first while none of them has work (a
    // thread that can run and is not itself in such a wait), so no number
    // of waits at once spins. 0: a turn given to the others, no wait (a
    // long statement between its time slices). The wait hook of
    // logical_thread.h.
    void letOthersRun(int milliseconds);
    // True when a thread other than the running one could run now and is
    // not in letOthersRun's wait.
    bool othersHaveWork() const;

    // Windows, by thread. The top window of a thread takes its input.
    Window* topWindow(int thread) const;
    std::vector<Window*> openWindows() const;   // in the order they opened
    // POST to a thread's top window; ignored when the thread has none.
    void POST(int event, int feq, int thread);
    // Closes a thread whole, its windows top first: the top window hears
    // CloseWindow, and as each closes the one beneath it hears it next,
    // until none is left or one refuses (CYCLE) and stays open with those
    // beneath it. A thread without a window ignores it.
    void closeThread(int thread);
    // A window of the thread refused to close: the closing ends there.
    void closeRefused(int thread);

    KeyState& keys();   // the running thread's (or the process's) last key
    KeyState& keysOf(int thread);   // a given thread's (the process's when it has none)
    // A thread's error state; nullptr (the process's own) when it has none.
    ErrorState* errorsOf(int thread);
    // Set when thread 1 has ended: the program is over.
    bool finished() const { return finished_; }

    // Called by Window::OPEN and Window::CLOSE.
    void windowOpened(Window& w);
    void windowClosed(Window& w);

private:
    struct Thread;
    void switchTo(Thread& t);
    void endThread(int number);

    Display& display_;
    std::array<std::unique_ptr<Thread>, MaxLogicalThreads + 1> threads_;
    std::vector<Window*> windows_;
    KeyState rootKeys_;
    int running_ = 0;
    bool finished_ = false;
    std::exception_ptr failure_;
};

// Free forms of the runtime's statements, for the runtime in use.
int START(std::function<void()> procedure, int stackBytes = 0);
void YIELD();

// Storage with one T per logical thread. A thread that takes a number gets
// a fresh T (built on first use); the T of an ended thread is dropped.
class PerThreadBase {
public:
    PerThreadBase();
    virtual ~PerThreadBase();
    PerThreadBase(const PerThreadBase&) = delete;
    PerThreadBase& operator=(const PerThreadBase&) = delete;
    virtual void reset(int thread) = 0;
    // Called by the scheduler when a number is taken or given back.
    static void resetAll(int thread);
};

template <class T>
class PerThread final : public PerThreadBase {
public:
    T& get() { return get(THREAD()); }
    T& get(int thread)
    {
        auto& slot = slots_[static_cast<std::size_t>(thread)];
        if (!slot) slot = std::make_unique<T>();
        return *slot;
    }
    void reset(int thread) override { slots_[static_cast<std::size_t>(thread)].reset(); }
private:
    std::array<std::unique_ptr<T>, MaxLogicalThreads + 1> slots_;
};

// What a procedure keeps while it runs, found from its routines by the
// running logical thread: each thread sees its own, and a procedure run
// again inside itself on the same thread hides the outer one until it
// returns. A window's controls never look it up per call: they bind to
// what get() gave as they were declared.
//
//     PerThreadCurrent<FormState> current;
//     void Form() { FormState mine; PerThreadCurrent<FormState>::Scope s(current, mine); ... }
//     void routine() { current.get()->... }
template <class T>
class PerThreadCurrent {
public:
    // The running thread's; nullptr outside every Scope of that thread.
    T* get() { return slots_.get(); }

    class Scope {
    public:
        Scope(PerThreadCurrent& current, T& value) : slot_(current.slots_.get()), outer_(slot_) { slot_ = &value; }
        ~Scope() { slot_ = outer_; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    private:
        T*& slot_;
        T* outer_;
    };

private:
    PerThread<T*> slots_;
};

}  // namespace platform
