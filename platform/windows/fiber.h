// A stackful fiber (Boost.Context) that runs a body on a stack of its own.
//
// resume() runs the fiber until it calls suspend() or its body returns;
// suspend() returns to the caller of resume(). Only the GUI thread switches
// fibers, so no locking is needed. An exception that leaves the body is
// kept (failure()) instead of crossing the switch. Destroying a suspended
// fiber unwinds its stack, running the destructors of everything on it.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

namespace platform {

class Fiber {
public:
    // Stacks smaller than MinStack are raised to it: the sizes stored
    // programs ask for fit their runtime, not C++.
    static constexpr std::size_t MinStack = 1024 * 1024;

    Fiber(std::function<void()> body, std::size_t stackBytes);
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    void resume();
    void suspend();
    bool started() const;
    bool finished() const;
    std::exception_ptr failure() const;

    struct Impl;   // the Boost.Context state, in fiber.cpp

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
