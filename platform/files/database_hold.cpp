// A database held for reading through SQLite's VFS (see database_hold.h).
#include "platform/files/database_hold.h"

#include <sqlcipher/sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

// The name a descriptor-relative open takes: the directory's descriptor as
// the process sees it, then the name. The VFS opens it without following a
// link at the last step (it always adds O_NOFOLLOW).
std::string throughDirectory(int directoryFd, const std::string& name)
{
    return "/proc/self/fd/" + std::to_string(directoryFd) + "/" + name;
}

bool isListed(int directoryFd, const std::string& name, dev_t device, ino_t inode)
{
    struct stat st {};
    return ::fstatat(directoryFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == device && st.st_ino == inode;
}

}  // namespace

DatabaseHold::~DatabaseHold() { close(); }

bool DatabaseHold::open(int directoryFd, const std::string& name, dev_t device, ino_t inode)
{
    close();
    if (!isListed(directoryFd, name, device, inode)) return false;
    if (!file_.open(throughDirectory(directoryFd, name), true)) return false;
    // Opened, and still the file listed: not one put in its place meanwhile.
    if (!isListed(directoryFd, name, device, inode)) {
        close();
        return false;
    }
    return true;
}

DatabaseHold::Lock DatabaseHold::lockShared()
{
    sqlite3_file* file = file_.file();
    if (!file) return Lock::Failed;
    if (held_) return Lock::Taken;
    const int rc = file->pMethods->xLock(file, SQLITE_LOCK_SHARED);
    if (rc == SQLITE_OK) {
        held_ = true;
        return Lock::Taken;
    }
    return (rc & 0xFF) == SQLITE_BUSY ? Lock::Busy : Lock::Failed;
}

bool DatabaseHold::writerReserved() const
{
    int reserved = 0;
    sqlite3_file* file = file_.file();
    // Unknown counts as a writer: its journal is then left alone.
    return !file || file->pMethods->xCheckReservedLock(file, &reserved) != SQLITE_OK || reserved != 0;
}

void DatabaseHold::unlock()
{
    if (sqlite3_file* file = file_.file(); file && held_) file->pMethods->xUnlock(file, SQLITE_LOCK_NONE);
    held_ = false;
}

void DatabaseHold::close()
{
    unlock();
    file_.close();
}

bool BackupMark::take(int directoryFd, const std::string& lockName)
{
    // Never made here: a database without its lock file is not marked.
    return file_.openExisting(throughDirectory(directoryFd, lockName)) == 0 &&
           file_.lockRead(BackupByte);
}

}  // namespace platform
