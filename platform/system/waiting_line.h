// A waiting line for a file that several stations want at once: each waiter
// gets its turn in the order it came.
//
// A database's lock is taken by whoever asks first after it is freed; a
// station that polls for it can be overtaken again and again by others and
// give up after its whole wait while they go on. Stations that mean to wait
// for a file therefore first take a place in its line, on the file's lock
// file (os_lock.h): a write lock on one byte above every place taken so
// far. A station's turn comes when no place below its own is taken any
// more; it keeps its place until it has finished with the file (then the
// next one's turn comes), or leaves when its time runs out.
//
//   outside --join--> in line --turn came--> at the front --leave--> outside
//                        '------- time ran out: leave ------------'
//
// Places are operating-system locks of the line's own open file
// description: they vanish with a crashed process (no stale place blocks the
// line), work across machines wherever the shared directory's locks do, and
// two waiters inside one program queue as two stations do. Places start
// again from the bottom whenever the line is empty. Waiting lets the
// program's other logical threads run (logical_thread.h). Where the lock
// file cannot be written (a read-only directory), there is no line: join
// succeeds at once and the turn is there at once, as before lines. A wait
// never runs out while a backup holds the file, and one that a backup makes
// long is told on the screen and may be given up (backup_wait.h).
#pragma once

#include "platform/system/backup_wait.h"
#include "platform/system/os_lock.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

class WaitingLine {
public:
    WaitingLine() = default;
    ~WaitingLine();
    WaitingLine(const WaitingLine&) = delete;
    WaitingLine& operator=(const WaitingLine&) = delete;

    // Takes a place at the end of the line of the lock file `lockPath`. The
    // lock file stays open from one join to the next of the same line.
    void join(const std::string& lockPath);
    // Waits until every place before this one is gone; false when `deadline`
    // came first or the user gave the wait up (the place is kept: leave()
    // gives it up). A deadline that comes while a backup holds the file
    // (backupHolds, os_lock.h) moves on by the wait's length: those before
    // wait for the backup, and so does this one, for as long as the backup
    // takes. The rounds go through `wait` when given (a longer wait that this
    // one is part of, told as one), else through a BackupWait of its own.
    bool waitForTurn(std::chrono::steady_clock::time_point& deadline, BackupWait* wait = nullptr);
    bool waitForTurn(std::chrono::steady_clock::time_point&& deadline, BackupWait* wait = nullptr)
    {
        return waitForTurn(deadline, wait);
    }
    void leave();

    bool inLine() const { return placed_; }
    std::uint64_t place() const { return place_; }

private:
    OsLockFile file_;
    std::string path_;
    std::uint64_t place_ = 0;
    bool placed_ = false;
};

}  // namespace platform
