// Lock waits inside one program: a write or LOGOUT that waits for another
// logical thread's transaction lets that thread run, so it can commit from
// its own ACCEPT loop and the waiter then goes on (no freeze until the
// timeout).
#include "keyed_test_support.h"

#include "platform/files/transaction.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace platform;
using namespace keyedtest;

namespace {

TEST(CooperativeWaits, AWaiterLetsTheHoldingThreadCommitFromItsAcceptLoop)
{
    for (const bool waiterUsesLogout : {false, true}) {
        SCOPED_TRACE(waiterUsesLogout ? "LOGOUT waits" : "a write waits");
        TempDir dir;
        KeyedFile f(testDeclaration(), dir.file("W.DAT"));
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        setKeyedWriteWait(5000);
        HeadlessDisplay display;
        Runtime runtime(display);
        Driver user(runtime, display);
        int committed = -1, written = -1;
        auto waited = std::chrono::steady_clock::duration{};
        runtime.START([&] {
            Window w(WINDOW("Holder"));
            w.OPEN();
            LOGOUT(5, {&f});
            fill(f, "HOLDER", "", "", 1);
            f.ADD();
            START([&] {
                POST(Event::User, 0, 1);  // the holder commits on this event
                const auto started = std::chrono::steady_clock::now();
                if (waiterUsesLogout) LOGOUT(5, {&f});
                fill(f, "WAITER", "", "", 2);
                f.ADD();
                written = ERRORCODE();
                if (waiterUsesLogout) COMMIT();
                waited = std::chrono::steady_clock::now() - started;
            });
            while (w.ACCEPT())
                if (EVENT() == Event::User) {
                    COMMIT();
                    committed = ERRORCODE();
                    break;
                }
        });
        user.run();
        EXPECT_EQ(committed, 0);
        EXPECT_EQ(written, 0);
        EXPECT_LT(waited, std::chrono::seconds(2));
        EXPECT_EQ(f.RECORDS(), 2);
    }
    setKeyedWriteWait(10000);
}

}  // namespace
