// The scheduler of logical threads.
#include "platform/windows/threads.h"

#include "platform/system/paths.h"

#include "platform/windows/event.h"
#include "platform/windows/fiber.h"
#include "platform/windows/wait_notice.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace platform {

namespace {
Runtime* g_current = nullptr;
constexpr auto PumpSlice = std::chrono::milliseconds(50);

// The wait hook (logical_thread.h).
bool letOthersRunWhileWaiting(int milliseconds)
{
    Runtime* rt = Runtime::current();
    if (!rt || rt->running() == 0) return false;
    rt->letOthersRun(milliseconds);
    return true;
}

// The start hook: work that runs by itself gets a thread of its own.
int startWork(std::function<void()> body)
{
    Runtime* rt = Runtime::current();
    return rt ? rt->START(std::move(body)) : 0;
}

std::vector<PerThreadBase*>& perThreadRegistry()
{
    static std::vector<PerThreadBase*> registry;
    return registry;
}
}  // namespace

struct Runtime::Thread {
    int number = 0;
    std::unique_ptr<Fiber> fiber;
    std::function<bool()> wakeWhen;   // empty: ready (not started, or yielded)
    ErrorState errors;
    KeyState keys;
    std::vector<Window*> windows;     // open windows, innermost last
    bool closingWhole = false;        // closeThread: each window beneath hears CloseWindow next
    bool waitingOutside = false;      // in letOthersRun's wait: ready, but with nothing to do
};

Runtime::Runtime(Display& display) : display_(display)
{
    if (g_current) throw std::logic_error("a second Runtime while one is in use");
    g_current = this;
    setWaitHook(letOthersRunWhileWaiting);
    setStartHook(startWork);
    installWaitNotices();
}

Runtime::~Runtime()
{
    // Unwind the threads, highest number first (the latest started), each
    // with its own number and error state in place for its destructors.
    for (int n = MaxLogicalThreads; n >= 1; --n) {
        if (!threads_[static_cast<std::size_t>(n)]) continue;
        setCurrentLogicalThread(n);
        setCurrentErrorState(&threads_[static_cast<std::size_t>(n)]->errors);
        running_ = n;
        threads_[static_cast<std::size_t>(n)]->fiber.reset();
        running_ = 0;
        endThread(n);
    }
    setCurrentLogicalThread(1);
    setCurrentErrorState(nullptr);
    setWaitHook(nullptr);
    setStartHook(nullptr);
    removeWaitNotices();
    g_current = nullptr;
}

Runtime* Runtime::current() { return g_current; }

int Runtime::START(std::function<void()> procedure, int stackBytes)
{
    int number = 0;
    for (int n = 1; n <= MaxLogicalThreads; ++n)
        if (!threads_[static_cast<std::size_t>(n)]) { number = n; break; }
    if (number == 0) return 0;
    auto t = std::make_unique<Thread>();
    t->number = number;
    t->fiber = std::make_unique<Fiber>(std::move(procedure), static_cast<std::size_t>(std::max(stackBytes, 0)));
    threads_[static_cast<std::size_t>(number)] = std::move(t);
    PerThreadBase::resetAll(number);
    inheritCurrentDirectory(number);
    display_.threadStarted(number, running_);
    display_.wake();
    return number;
}

bool Runtime::alive(int number) const
{
    return number >= 1 && number <= MaxLogicalThreads && threads_[static_cast<std::size_t>(number)] != nullptr;
}

int Runtime::threadCount() const
{
    return static_cast<int>(std::count_if(threads_.begin(), threads_.end(), [](auto& t) { return t != nullptr; }));
}

bool Runtime::ready() const
{
    for (auto& t : threads_)
        if (t && (!t->wakeWhen || t->wakeWhen())) return true;
    return false;
}

bool Runtime::othersHaveWork() const
{
    for (auto& t : threads_)
        if (t && t->number != running_ && !t->waitingOutside && (!t->wakeWhen || t->wakeWhen())) return true;
    return false;
}

bool Runtime::canRun(int number) const
{
    if (!alive(number)) return false;
    const Thread& t = *threads_[static_cast<std::size_t>(number)];
    return !t.wakeWhen || t.wakeWhen();
}

void Runtime::switchTo(Thread& t)
{
    int previous = running_;
    running_ = t.number;
    setCurrentLogicalThread(t.number);
    setCurrentErrorState(&t.errors);
    t.wakeWhen = nullptr;
    t.fiber->resume();
    running_ = previous;
    setCurrentLogicalThread(previous ? previous : 1);
    setCurrentErrorState(nullptr);
    if (t.fiber->finished()) {
        if (auto f = t.fiber->failure(); f && !failure_) failure_ = f;
        endThread(t.number);
    }
}

void Runtime::pump()
{
    if (running_ != 0) throw std::logic_error("pump from inside a logical thread");
    // Threads that only YIELD would keep the back end from its input for
    // ever: after a time slice pump returns and asks to be called again.
    auto start = std::chrono::steady_clock::now();
    for (bool ran = true; ran;) {
        if (std::chrono::steady_clock::now() - start > PumpSlice) {
            display_.wake();
            break;
        }
        ran = false;
        for (int n = 1; n <= MaxLogicalThreads; ++n) {
            Thread* t = threads_[static_cast<std::size_t>(n)].get();
            if (!t || (t->wakeWhen && !t->wakeWhen())) continue;
            switchTo(*t);
            ran = true;
        }
    }
    if (failure_) {
        auto f = failure_;
        failure_ = nullptr;
        std::rethrow_exception(f);
    }
}

void Runtime::endThread(int number)
{
    auto& slot = threads_[static_cast<std::size_t>(number)];
    if (!slot) return;
    // Windows a procedure left open close with its thread.
    auto windows = slot->windows;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) (*it)->CLOSE();
    slot.reset();
    PerThreadBase::resetAll(number);
    if (number == 1) finished_ = true;
}

void Runtime::waitUntil(std::function<bool()> ready)
{
    if (ready()) return;
    if (running_ == 0) throw std::logic_error("waiting for input outside a logical thread: START the procedure");
    Thread& t = *threads_[static_cast<std::size_t>(running_)];
    t.wakeWhen = std::move(ready);
    t.fiber->suspend();
}

void Runtime::YIELD()
{
    if (running_ == 0) return;
    Thread& t = *threads_[static_cast<std::size_t>(running_)];
    // Ready at once: pump goes on to the higher numbers first and comes
    // round again.
    t.wakeWhen = nullptr;
    t.fiber->suspend();
}

void Runtime::letOthersRun(int milliseconds)
{
    if (running_ == 0) return;
    Thread& t = *threads_[static_cast<std::size_t>(running_)];
    if (milliseconds > 0) {
        // A wait: asleep first while no other thread has work, so that any
        // number of threads waiting at once never spin; and no work for
        // the others while it is suspended.
        if (!othersHaveWork()) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        t.waitingOutside = true;
    }
    YIELD();
    t.waitingOutside = false;
}

Window* Runtime::topWindow(int thread) const
{
    if (!alive(thread)) return nullptr;
    auto& ws = threads_[static_cast<std::size_t>(thread)]->windows;
    return ws.empty() ? nullptr : ws.back();
}

std::vector<Window*> Runtime::openWindows() const { return windows_; }

void Runtime::POST(int event, int feq, int thread)
{
    if (Window* w = topWindow(thread)) w->POST(event, feq);
}

void Runtime::closeThread(int thread)
{
    Window* top = topWindow(thread);
    if (!top) return;
    threads_[static_cast<std::size_t>(thread)]->closingWhole = true;
    top->POST(Event::CloseWindow);
}

void Runtime::closeRefused(int thread)
{
    if (alive(thread)) threads_[static_cast<std::size_t>(thread)]->closingWhole = false;
}

KeyState& Runtime::keys()
{
    if (running_ == 0) return rootKeys_;
    return threads_[static_cast<std::size_t>(running_)]->keys;
}

KeyState& Runtime::keysOf(int thread)
{
    if (!alive(thread)) return rootKeys_;
    return threads_[static_cast<std::size_t>(thread)]->keys;
}

ErrorState* Runtime::errorsOf(int thread)
{
    if (!alive(thread)) return nullptr;
    return &threads_[static_cast<std::size_t>(thread)]->errors;
}

void Runtime::windowOpened(Window& w)
{
    windows_.push_back(&w);
    if (!alive(w.thread())) return;
    auto& ws = threads_[static_cast<std::size_t>(w.thread())]->windows;
    if (!ws.empty()) ws.back()->holdInput(true);
    ws.push_back(&w);
}

void Runtime::windowClosed(Window& w)
{
    std::erase(windows_, &w);
    if (!alive(w.thread())) return;
    Thread& t = *threads_[static_cast<std::size_t>(w.thread())];
    auto& ws = t.windows;
    bool wasTop = !ws.empty() && ws.back() == &w;
    std::erase(ws, &w);
    if (wasTop && !ws.empty()) ws.back()->holdInput(false);
    // A thread being closed whole: the window beneath is asked next.
    if (t.closingWhole && ws.empty()) t.closingWhole = false;
    if (t.closingWhole && wasTop) ws.back()->POST(Event::CloseWindow);
}

int START(std::function<void()> procedure, int stackBytes)
{
    Runtime* rt = Runtime::current();
    if (!rt) throw std::logic_error("START without a Runtime");
    return rt->START(std::move(procedure), stackBytes);
}

void YIELD()
{
    if (Runtime* rt = Runtime::current()) rt->YIELD();
}

PerThreadBase::PerThreadBase() { perThreadRegistry().push_back(this); }
PerThreadBase::~PerThreadBase() { std::erase(perThreadRegistry(), this); }
void PerThreadBase::resetAll(int thread)
{
    for (auto* p : perThreadRegistry()) p->reset(thread);
}

}  // namespace platform
