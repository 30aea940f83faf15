// A pack that lasts while a test acts: for as long as a HeldPack lives,
// every long statement (a file's pack, platform/files/sqlite_db.h) stops at
// its first look, inside the statement on its own logical thread, which
// waits there (not ready to run, so the driver settles) until the test
// lets it go or the statement is given up. reached() tells that one has
// come that far: it runs, and waits. Outside a logical thread nothing
// could let it go: it is not held then.
//
//     testsupport::HeldPack held;
//     ... start the pack; run the threads until held.reached() ...
//     held.letGo();
#pragma once

#include "platform/files/sqlite_db.h"
#include "platform/windows/threads.h"

namespace testsupport {

class HeldPack {
public:
    HeldPack()
    {
        gate() = Gate{};
        platform::SqliteDb::setLongStatementHook(&HeldPack::waitAtGate);
    }
    ~HeldPack()
    {
        letGo();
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
    // Holds the next one again.
    void holdAgain() { gate() = Gate{}; }

private:
    struct Gate {
        bool reached = false;
        bool open = false;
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
        rt->waitUntil([givenUp] { return gate().open || (givenUp && *givenUp); });
    }
};

}  // namespace testsupport
