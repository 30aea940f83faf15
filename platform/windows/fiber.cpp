// Fibers on Boost.Context: one protected stack each (a guard page turns an
// overflow into a crash at once instead of silent corruption).
//
// Under AddressSanitizer every switch is announced to it
// (__sanitizer_start_switch_fiber / __sanitizer_finish_switch_fiber), so it
// follows each fiber's stack instead of reporting a switch as an overflow;
// and each stack is a root of its leak checker while it exists: what a
// suspended fiber holds is in use, also when the process ends by exit()
// with the fiber never resumed.
#include "platform/windows/fiber.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <algorithm>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#include <unistd.h>
#define TARVEL_FIBER_ASAN 1
#endif

namespace ctx = boost::context;

namespace platform {

struct Fiber::Impl {
    std::function<void()> body;
    ctx::fiber self;      // the fiber to resume; empty while it runs
    ctx::fiber caller;    // inside the fiber: where suspend() returns to
    bool started = false;
    bool finished = false;
    bool running = false;
    bool entered = false;             // the body has begun
    std::exception_ptr failure;
    const void* stackBottom = nullptr;    // this fiber's stack, for the sanitizer
    std::size_t stackSize = 0;
    const void* callerBottom = nullptr;   // the stack that resumed it
    std::size_t callerSize = 0;

    // Sanitizer announcements; nothing in normal builds.
    void leaving([[maybe_unused]] void** fake, [[maybe_unused]] const void* bottom, [[maybe_unused]] std::size_t size)
    {
#ifdef TARVEL_FIBER_ASAN
        __sanitizer_start_switch_fiber(fake, bottom, size);
#endif
    }
    void arrived([[maybe_unused]] void* fake, [[maybe_unused]] const void** bottom, [[maybe_unused]] std::size_t* size)
    {
#ifdef TARVEL_FIBER_ASAN
        __sanitizer_finish_switch_fiber(fake, bottom, size);
#endif
    }
};

namespace {
// A protected stack that records where it lies, and that the sanitizer sees
// clean each time (a fiber ended by unwinding leaves the marks of its last
// frames, and the next fiber may get the same pages).
class TrackedStack {
public:
    TrackedStack(std::size_t size, Fiber::Impl* impl) : inner_(size), impl_(impl) {}
    ctx::stack_context allocate()
    {
        ctx::stack_context sc = inner_.allocate();
        unpoison(sc);
        impl_->stackBottom = static_cast<char*>(sc.sp) - sc.size;
        impl_->stackSize = sc.size;
        root(sc, true);
        return sc;
    }
    void deallocate(ctx::stack_context& sc) noexcept
    {
        root(sc, false);
        unpoison(sc);
        inner_.deallocate(sc);
    }
private:
    // The stack above its guard page, as a root of the leak checker.
    static void root([[maybe_unused]] ctx::stack_context& sc, [[maybe_unused]] bool on)
    {
#ifdef TARVEL_FIBER_ASAN
        const std::size_t guard = std::size_t(::sysconf(_SC_PAGESIZE));
        char* from = static_cast<char*>(sc.sp) - sc.size + guard;
        if (on) __lsan_register_root_region(from, sc.size - guard);
        else __lsan_unregister_root_region(from, sc.size - guard);
#endif
    }
    static void unpoison([[maybe_unused]] ctx::stack_context& sc)
    {
#ifdef TARVEL_FIBER_ASAN
        ASAN_UNPOISON_MEMORY_REGION(static_cast<char*>(sc.sp) - sc.size, sc.size);
#endif
    }
    ctx::protected_fixedsize_stack inner_;
    Fiber::Impl* impl_;
};
}  // namespace

Fiber::Fiber(std::function<void()> body, std::size_t stackBytes) : impl_(std::make_unique<Impl>())
{
    impl_->body = std::move(body);
    Impl* impl = impl_.get();
    std::size_t size = std::max(stackBytes, MinStack);
    impl_->self = ctx::fiber(std::allocator_arg, TrackedStack(size, impl),
        [impl](ctx::fiber&& caller) {
            impl->arrived(nullptr, &impl->callerBottom, &impl->callerSize);
            impl->entered = true;
            impl->caller = std::move(caller);
            try {
                impl->body();
            } catch (const ctx::detail::forced_unwind&) {
                throw;   // the fiber is being destroyed: let Boost finish the unwind
            } catch (...) {
                impl->failure = std::current_exception();
            }
            impl->finished = true;
            impl->leaving(nullptr, impl->callerBottom, impl->callerSize);   // this stack is done
            return std::move(impl->caller);
        });
}

Fiber::~Fiber()
{
    // A suspended fiber is unwound by ctx::fiber's destructor, which runs
    // on the fiber's stack for a moment.
    if (impl_->self) {
        void* fake = nullptr;
        if (impl_->entered) impl_->leaving(&fake, impl_->stackBottom, impl_->stackSize);
        impl_->self = ctx::fiber();
        if (impl_->entered) impl_->arrived(fake, nullptr, nullptr);
    }
}

void Fiber::resume()
{
    if (impl_->finished || impl_->running) throw std::logic_error("resume of a fiber that cannot run");
    impl_->started = true;
    impl_->running = true;
    void* fake = nullptr;
    impl_->leaving(&fake, impl_->stackBottom, impl_->stackSize);
    impl_->self = std::move(impl_->self).resume();
    impl_->arrived(fake, nullptr, nullptr);
    impl_->running = false;
}

void Fiber::suspend()
{
    if (!impl_->running) throw std::logic_error("suspend outside the fiber");
    void* fake = nullptr;
    impl_->leaving(&fake, impl_->callerBottom, impl_->callerSize);
    try {
        impl_->caller = std::move(impl_->caller).resume();
    } catch (const ctx::detail::forced_unwind&) {
        // Destroyed while suspended: back on this stack to unwind it, then
        // gone for good to whoever destroys it.
        impl_->arrived(fake, &impl_->callerBottom, &impl_->callerSize);
        impl_->leaving(nullptr, impl_->callerBottom, impl_->callerSize);
        throw;
    }
    impl_->arrived(fake, &impl_->callerBottom, &impl_->callerSize);
}

bool Fiber::started() const { return impl_->started; }
bool Fiber::finished() const { return impl_->finished; }
std::exception_ptr Fiber::failure() const { return impl_->failure; }

}  // namespace platform
