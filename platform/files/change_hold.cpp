// A database held as a writer holds it while it is changed beside SQLite
// (see change_hold.h).
#include "platform/files/change_hold.h"

#include "platform/system/backup_wait.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <sys/stat.h>

namespace platform {

ChangeHold::Try ChangeHold::tryExclusive()
{
    sqlite3_file* f = file_.file();
    int rc = f->pMethods->xLock(f, SQLITE_LOCK_SHARED);
    if (rc == SQLITE_OK) rc = f->pMethods->xLock(f, SQLITE_LOCK_EXCLUSIVE);
    if (rc == SQLITE_OK) return Try::Held;
    // Nothing is kept while waiting: a PENDING lock would hold off readers.
    f->pMethods->xUnlock(f, SQLITE_LOCK_NONE);
    return (rc & 0xFF) == SQLITE_BUSY ? Try::Busy : Try::Unlockable;
}

bool ChangeHold::take(const std::string& path, const std::string& lockPath, int waitMs, bool noFollow)
{
    release();
    struct stat st {};
    const int found = noFollow ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
    if (found != 0 || !S_ISREG(st.st_mode)) return true;   // nothing there to hold
    lockFile_.openExisting(lockPath);
    const auto backupHoldsIt = [this] { return lockFile_.isOpen() && backupHolds(lockFile_); };
    // A file this user may only read cannot be locked for writing: then the
    // change waits only while a backup marks it.
    bool lockable = file_.open(path, noFollow, true);
    const auto busy = [&] {
        if (lockable) switch (tryExclusive()) {
            case Try::Held: held_ = true; return false;
            case Try::Busy: return true;
            case Try::Unlockable: lockable = false; file_.close(); break;
            }
        return backupHoldsIt();
    };
    const auto length = std::chrono::milliseconds(waitMs);
    auto until = std::chrono::steady_clock::now() + length;
    BackupWait wait;
    if (wait.waitWhile(busy, until, length, backupHoldsIt, std::chrono::milliseconds(1))) return true;
    const bool byBackup = wait.givenUp() || backupHoldsIt();
    release();
    setError(err::FileLocked, byBackup ? heldByBackupText(path) : std::string());
    return false;
}

void ChangeHold::release()
{
    if (held_) file_.file()->pMethods->xUnlock(file_.file(), SQLITE_LOCK_NONE);
    held_ = false;
    file_.close();
    lockFile_.close();
}

std::string heldByBackupText(const std::string& path)
{
    return "A backup holds " + programText(path) + ": it was left unchanged";
}

}  // namespace platform
