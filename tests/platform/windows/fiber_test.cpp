// Fibers: switching, failures kept, and unwinding of a fiber destroyed while suspended.
#include "platform/windows/fiber.h"

#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

TEST(Fiber, ResumeAndSuspendTakeTurns)
{
    std::vector<std::string> log;
    std::unique_ptr<Fiber> f;
    f = std::make_unique<Fiber>([&] {
        log.push_back("in 1");
        f->suspend();
        log.push_back("in 2");
    }, 25000);
    EXPECT_FALSE(f->started());
    f->resume();
    log.push_back("out 1");
    f->resume();
    EXPECT_TRUE(f->finished());
    EXPECT_EQ(log, (std::vector<std::string>{"in 1", "out 1", "in 2"}));
    EXPECT_THROW(f->resume(), std::logic_error);   // nothing left to run
}

TEST(Fiber, AFailureIsKeptNotThrownAcrossTheSwitch)
{
    Fiber f([] { throw std::runtime_error("inside"); }, 0);
    EXPECT_NO_THROW(f.resume());
    ASSERT_TRUE(f.failure());
    EXPECT_THROW(std::rethrow_exception(f.failure()), std::runtime_error);
}

TEST(Fiber, DestroyingASuspendedFiberRunsItsDestructors)
{
    struct Witness {
        bool* flag;
        ~Witness() { *flag = true; }
    };
    bool destroyed = false;
    {
        std::unique_ptr<Fiber> f;
        f = std::make_unique<Fiber>([&] {
            Witness w{&destroyed};
            f->suspend();
            ADD_FAILURE() << "a destroyed fiber never runs on";
        }, 0);
        f->resume();
        EXPECT_FALSE(destroyed);
        f.reset();
    }
    EXPECT_TRUE(destroyed);
}

TEST(Fiber, DeepRecursionFitsTheMinimumStack)
{
    // A window procedure calling Qt and the keyed files needs far more than
    // the 25000 bytes stored programs ask for.
    std::function<int(int)> depth = [&](int n) {
        volatile char pad[512];
        pad[0] = static_cast<char>(n);
        return n == 0 ? pad[0] : depth(n - 1) + 1;
    };
    int got = 0;
    Fiber f([&] { got = depth(1000); }, 25000);
    f.resume();
    EXPECT_EQ(got, 1000);
}

}  // namespace
}  // namespace platform
