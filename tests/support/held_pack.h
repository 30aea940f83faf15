// A pack that lasts while a test acts: for as long as a HeldPack lives,
// every long statement (a file's pack, platform/files/sqlite_db.h) stops at
// its first look, inside the statement on its own logical thread, which
// waits there (not ready to run, so the driver settles) until the test
// lets it go or the statement is given up. reached() tells that one has
// come that far: it runs, and waits. Outside a logical thread nothing
// could let it go: it is not held then. Given a state to wait for, the
// pack also goes on by itself once that state holds (a window another
// thread opens while the pack waits, say).
//
//     testsupport::HeldPack held;
//     ... start the pack; run the threads until held.reached() ...
//     held.letGo();
#pragma once

#include "platform/files/sqlite_db.h"
#include "platform/windows/threads.h"

#include <functional>
#include <utility>

namespace testsupport {

class HeldPack {
public:
    explicit HeldPack(std::function<bool()> until = {})
    {
        gate() = Gate{};
        gate().until = std::move(until);
        platform::SqliteDb::setLongStatementHook(&HeldPack::waitAtGate);
    }
    ~HeldPack()
    {
        letGo();
        gate().until = nullptr;   // it may look at what is gone with the test
        platform::SqliteDb::setLongStatementHook(nullptr);
    }
    HeldPack(const HeldPack&) = delete;
    HeldPack& operator=(const HeldPack&) = delete;

    bool reached() const { return gate().reached; }
    void letGo()
    {
        gate().open = true;
        if (platform::Runtime* rt = platform::Runtime::current()) rt->display().wake();
    }
    // Holds the next one again (until the same state, when one was given).
    void holdAgain()
    {
        std::function<bool()> until = std::move(gate().until);
        gate() = Gate{};
        gate().until = std::move(until);
    }

private:
    struct Gate {
        bool reached = false;
        bool open = false;
        std::function<bool()> until;
    };
    static Gate& gate()
    {
        static Gate g;
        return g;
    }
    static void waitAtGate(const bool* givenUp)
    {
        gate().reached = true;
        platform::Runtime* rt = platform::Runtime::current();
        if (!rt || rt->running() == 0) return;
        rt->waitUntil([givenUp] {
            return gate().open || (gate().until && gate().until()) || (givenUp && *givenUp);
        });
    }
};

}  // namespace testsupport
