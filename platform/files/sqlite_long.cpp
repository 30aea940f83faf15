// The statement that runs long by itself (see sqlite_db.h): it lets the
// other logical threads run once every time slice, from two places.
//
//  1. SQLite's progress handler, every LongLooksEvery steps of its virtual
//     machine. It also ends a statement given up (SQLITE_INTERRUPT).
//  2. Its reads and writes of its files, for what it does without a step
//     of the virtual machine: a VACUUM's last part copies every page into
//     the file and commits them, as one call. SQLite's unix VFS makes its
//     file calls through a table of system calls that can be replaced; the
//     replacements of the positioned calls (pread, pwrite: the only ones
//     it reads and writes database and journal pages with) look first.
//
// Invariants:
//  1. A look is made only for the logical thread whose long statement it
//     is: the statement each logical thread runs is kept by the thread's
//     number, so a file call of another logical thread (any connection's,
//     while the long statement waits for a lock or lets the others run)
//     never looks, and never with another thread's statement. An
//     operating-system thread other than the logical threads' (the
//     backup's archive writer) has a table of its own, empty.
//  2. No look lets the others run while SQLite holds a lock of its own that
//     another logical thread could ask for: around a page's read or write
//     SQLite holds only its connection's lock, which the statement keeps
//     (every other use of the connection waits for it). SQLite's plain
//     read and write calls are not replaced: it uses them for the
//     randomness it reads from /dev/urandom the first time a process asks
//     (holding its static PRNG mutex, which a journal's header of another
//     thread would ask for too), never for a page.
//  3. The connection stays the statement's while it lets the others run.
//
// A statement given up in its last part goes on to its end: all of it or
// none of it is stored, and its caller is told which.
#include "platform/files/sqlite_db.h"

#include "platform/values/logical_thread.h"
#include "platform/values/time_slice.h"

#include <sqlcipher/sqlite3.h>

#include <array>

#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

// How many virtual-machine steps a long statement takes between looks at
// its clock and at whether it was given up; with a test's hook, more
// often, so that a small file's statement comes to it too.
constexpr int LongLooksEvery = 1000, LongLooksEveryHooked = 10;

SqliteDb::LongStatementHook longHook = nullptr;

// The connection whose long statement each logical thread runs now, by
// the thread's number (invariant 1): that thread's file calls look. Not a
// PerThreadCurrent: its slots are every operating-system thread's, and a
// look empties its own thread's slot while it runs.
thread_local std::array<SqliteDb*, MaxLogicalThreads + 1> runningLong{};

SqliteDb*& runningLongHere() { return runningLong[std::size_t(THREAD())]; }

// SQLite's own positioned calls, replaced by ones that look first.
using PreadCall = ssize_t (*)(int, void*, size_t, off_t);
using Pread64Call = ssize_t (*)(int, void*, size_t, off64_t);
using PwriteCall = ssize_t (*)(int, const void*, size_t, off_t);
using Pwrite64Call = ssize_t (*)(int, const void*, size_t, off64_t);
PreadCall sqlitePread = nullptr;
Pread64Call sqlitePread64 = nullptr;
PwriteCall sqlitePwrite = nullptr;
Pwrite64Call sqlitePwrite64 = nullptr;

void lookFromAFileCall()
{
    if (SqliteDb* running = runningLongHere()) running->lookBetweenSlices();
}

ssize_t lookingPread(int fd, void* b, size_t n, off_t at) { return lookFromAFileCall(), sqlitePread(fd, b, n, at); }
ssize_t lookingPread64(int fd, void* b, size_t n, off64_t at)
{
    return lookFromAFileCall(), sqlitePread64(fd, b, n, at);
}
ssize_t lookingPwrite(int fd, const void* b, size_t n, off_t at)
{
    return lookFromAFileCall(), sqlitePwrite(fd, b, n, at);
}
ssize_t lookingPwrite64(int fd, const void* b, size_t n, off64_t at)
{
    return lookFromAFileCall(), sqlitePwrite64(fd, b, n, at);
}

// Replaces the call `name` by `looking`, keeping SQLite's in `own`; a call
// the VFS does not make stays as it is.
template <class Call>
void replace(sqlite3_vfs* vfs, const char* name, Call& own, Call looking)
{
    own = reinterpret_cast<Call>(vfs->xGetSystemCall(vfs, name));
    if (own && vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(looking)) != SQLITE_OK)
        own = nullptr;
}

bool lookFromFileCalls()
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall) return false;
    replace(vfs, "pread", sqlitePread, lookingPread);
    replace(vfs, "pread64", sqlitePread64, lookingPread64);
    replace(vfs, "pwrite", sqlitePwrite, lookingPwrite);
    replace(vfs, "pwrite64", sqlitePwrite64, lookingPwrite64);
    return true;
}

}  // namespace

struct SqliteDb::LongRun {
    const bool* givenUp = nullptr;
    TimeSlice slice;
    bool looked = false;   // the test hook has run
};

void SqliteDb::setLongStatementHook(LongStatementHook hook) { longHook = hook; }

bool SqliteDb::givenUp() const { return long_ && long_->givenUp && *long_->givenUp; }

int SqliteDb::execLong(std::string_view sql, const bool* givenUp)
{
    static const bool fileCallsLook = lookFromFileCalls();
    (void)fileCallsLook;
    waitForConnection();
    if (!db_) return SQLITE_MISUSE;
    if (givenUp && *givenUp) return SQLITE_INTERRUPT;
    LongRun run;
    run.givenUp = givenUp;
    long_ = &run;
    // This thread's statement until it ends, however it ends.
    struct Running {
        SqliteDb*& slot;
        SqliteDb* const outer;
        Running(SqliteDb*& s, SqliteDb* db) : slot(s), outer(s) { slot = db; }
        ~Running() { slot = outer; }
    } running(runningLongHere(), this);
    sqlite3_progress_handler(db_, longHook ? LongLooksEveryHooked : LongLooksEvery, &SqliteDb::onProgress, this);
    const int rc = exec(sql);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
    long_ = nullptr;
    return rc;
}

int SqliteDb::onProgress(void* self)
{
    auto* db = static_cast<SqliteDb*>(self);
    db->lookBetweenSlices();
    return db->givenUp() ? 1 : 0;
}

void SqliteDb::lookBetweenSlices()
{
    LongRun& run = *long_;
    // The connection stays the statement's while the others run; the
    // look's own file calls (the test hook's) make no look of their own.
    const int before = waitingThread_;
    waitingThread_ = THREAD();
    SqliteDb*& slot = runningLongHere();
    slot = nullptr;
    if (!run.looked) {
        run.looked = true;
        if (longHook) longHook(run.givenUp);
    }
    if (!run.slice.more()) {
        waitLettingOthersRun(0);
        run.slice = TimeSlice();
    }
    slot = this;
    waitingThread_ = before;
}

}  // namespace platform
