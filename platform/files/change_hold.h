// A database held as a writer holds it, while something changes it outside
// SQLite: CREATE puts a new file in its place, REMOVE unlinks it, RENAME
// moves it, COPY writes over it, a conversion renames a new file over it,
// a register's delete unlinks it.
//
// A backup holds every database it copies for reading (database_hold.h:
// its BackupMark on the lock file, then SQLite's SHARED lock), and a write
// waits for that hold through SQLite's locks. A change made beside SQLite
// would not: so it takes SQLite's EXCLUSIVE lock on the file first, through
// the VFS (vfs_file.h), exactly as a writer's commit does. While a backup
// holds the file the lock is refused, and the change waits as a write
// waits (backup_wait.h: told after a second, for as long as the backup
// holds, given up at the notice's Cancel); a backup that comes while the
// change holds the file finds it busy and walks again (backup_walk.h), so
// a held file is never changed during the hold.
//
//   released --take()--> held --release(), or the object's end--> released
//               '-- false: the wait ran out or was given up (32 set)
//
// Nothing is held while the wait goes on: a refused EXCLUSIVE lock is let
// go at once, so that the wait holds off no reader of the file.
#pragma once

#include "platform/files/vfs_file.h"
#include "platform/system/os_lock.h"

#include <string>

namespace platform {

class ChangeHold {
public:
    ChangeHold() = default;
    ~ChangeHold() { release(); }
    ChangeHold(const ChangeHold&) = delete;
    ChangeHold& operator=(const ChangeHold&) = delete;

    // Holds the database at `path` (nothing to hold when no regular file
    // is there), whose lock file is `lockPath`. Waits up to `waitMs` for
    // readers, and for as long as a backup holds it. False, with 32 set,
    // when the wait ran out or its user gave it up (the error then names
    // the backup).
    bool take(const std::string& path, const std::string& lockPath, int waitMs, bool noFollow = false);
    void release();

private:
    enum class Try { Held, Busy, Unlockable };
    Try tryExclusive();

    VfsFile file_;
    OsLockFile lockFile_;   // only asked whether a backup marks the file
    bool held_ = false;
};

// The error of a change given up while a backup held `path`.
std::string heldByBackupText(const std::string& path);

}  // namespace platform
