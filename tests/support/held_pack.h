// A pack that lasts while a test acts: for as long as a HeldPack lives,
// every statement run aside (a file's pack, platform/files/sqlite_db.h)
// stops on its own thread before it begins, until the test lets it go or
// the statement is given up. reached() tells that one has come that far:
// it runs, and waits.
//
//     testsupport::HeldPack held;
//     ... start the pack; wait until held.reached() ...
//     held.letGo();
#pragma once

#include "platform/files/sqlite_db.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testsupport {

class HeldPack {
public:
    HeldPack()
    {
        {
            std::lock_guard lock(gate().mutex);
            gate().open = false;
            gate().reached = false;
        }
        platform::SqliteDb::setAsideHook(&HeldPack::waitAtGate);
    }
    ~HeldPack()
    {
        letGo();
        platform::SqliteDb::setAsideHook(nullptr);
    }
    HeldPack(const HeldPack&) = delete;
    HeldPack& operator=(const HeldPack&) = delete;

    bool reached() const
    {
        std::lock_guard lock(gate().mutex);
        return gate().reached;
    }
    // Waits (on the test's thread, nothing else running) until one has
    // come to the gate; for a pack that runs without the logical threads.
    void waitUntilReached() const
    {
        std::unique_lock lock(gate().mutex);
        gate().changed.wait(lock, [] { return gate().reached; });
    }
    void letGo()
    {
        std::lock_guard lock(gate().mutex);
        gate().open = true;
        gate().changed.notify_all();
    }
    // Holds the next one again.
    void holdAgain()
    {
        std::lock_guard lock(gate().mutex);
        gate().open = false;
        gate().reached = false;
    }

private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false;
        bool open = true;
    };
    static Gate& gate()
    {
        static Gate g;
        return g;
    }
    static void waitAtGate(const std::atomic<bool>& givenUp)
    {
        Gate& g = gate();
        std::unique_lock lock(g.mutex);
        g.reached = true;
        g.changed.notify_all();
        // Nothing tells this thread of the statement given up: it looks.
        while (!g.open && !givenUp) g.changed.wait_for(lock, std::chrono::milliseconds(1));
    }
};

}  // namespace testsupport
