// Fibers on Boost.Context: one protected stack each (a guard page turns an
// overflow into a crash at once instead of silent corruption).
#include "platform/fiber.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <algorithm>
#include <stdexcept>

namespace ctx = boost::context;

namespace platform {

struct Fiber::Impl {
    std::function<void()> body;
    ctx::fiber self;      // the fiber to resume; empty while it runs
    ctx::fiber caller;    // inside the fiber: where suspend() returns to
    bool started = false;
    bool finished = false;
    bool running = false;
    std::exception_ptr failure;
};

Fiber::Fiber(std::function<void()> body, std::size_t stackBytes) : impl_(std::make_unique<Impl>())
{
    impl_->body = std::move(body);
    Impl* impl = impl_.get();
    std::size_t size = std::max(stackBytes, MinStack);
    impl_->self = ctx::fiber(std::allocator_arg, ctx::protected_fixedsize_stack(size),
        [impl](ctx::fiber&& caller) {
            impl->caller = std::move(caller);
            try {
                impl->body();
            } catch (const ctx::detail::forced_unwind&) {
                throw;   // the fiber is being destroyed: let Boost finish the unwind
            } catch (...) {
                impl->failure = std::current_exception();
            }
            impl->finished = true;
            return std::move(impl->caller);
        });
}

Fiber::~Fiber() = default;   // a suspended fiber's stack is unwound by ctx::fiber

void Fiber::resume()
{
    if (impl_->finished || impl_->running) throw std::logic_error("resume of a fiber that cannot run");
    impl_->started = true;
    impl_->running = true;
    impl_->self = std::move(impl_->self).resume();
    impl_->running = false;
}

void Fiber::suspend()
{
    if (!impl_->running) throw std::logic_error("suspend outside the fiber");
    impl_->caller = std::move(impl_->caller).resume();
}

bool Fiber::started() const { return impl_->started; }
bool Fiber::finished() const { return impl_->finished; }
std::exception_ptr Fiber::failure() const { return impl_->failure; }

}  // namespace platform
