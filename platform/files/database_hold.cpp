// A database held for reading through SQLite's VFS (see database_hold.h).
#include "platform/files/database_hold.h"

#include <sqlcipher/sqlite3.h>

#include <cstring>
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
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) return false;
    storage_ = std::make_unique<char[]>(std::size_t(vfs->szOsFile));
    std::memset(storage_.get(), 0, std::size_t(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(storage_.get());
    // A main database's name ends with two NULs (no URI parameters follow).
    path_ = throughDirectory(directoryFd, name);
    path_.push_back('\0');
    int flags = 0;
    const int rc = vfs->xOpen(vfs, path_.c_str(), file,
                              SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, &flags);
    if (rc != SQLITE_OK) {
        if (file->pMethods) file->pMethods->xClose(file);
        storage_.reset();
        return false;
    }
    file_ = file;
    // Opened, and still the file listed: not one put in its place meanwhile.
    if (!isListed(directoryFd, name, device, inode)) {
        close();
        return false;
    }
    return true;
}

DatabaseHold::Lock DatabaseHold::lockShared()
{
    if (!file_) return Lock::Failed;
    if (held_) return Lock::Taken;
    const int rc = file_->pMethods->xLock(file_, SQLITE_LOCK_SHARED);
    if (rc == SQLITE_OK) {
        held_ = true;
        return Lock::Taken;
    }
    return (rc & 0xFF) == SQLITE_BUSY ? Lock::Busy : Lock::Failed;
}

bool DatabaseHold::writerReserved() const
{
    int reserved = 0;
    // Unknown counts as a writer: its journal is then left alone.
    return !file_ || file_->pMethods->xCheckReservedLock(file_, &reserved) != SQLITE_OK || reserved != 0;
}

std::int64_t DatabaseHold::size() const
{
    sqlite3_int64 bytes = 0;
    return file_ && file_->pMethods->xFileSize(file_, &bytes) == SQLITE_OK ? std::int64_t(bytes) : -1;
}

bool DatabaseHold::read(void* buffer, int n, std::int64_t offset) const
{
    return file_ && file_->pMethods->xRead(file_, buffer, n, offset) == SQLITE_OK;
}

void DatabaseHold::unlock()
{
    if (file_ && held_) file_->pMethods->xUnlock(file_, SQLITE_LOCK_NONE);
    held_ = false;
}

void DatabaseHold::close()
{
    unlock();
    if (file_) file_->pMethods->xClose(file_);
    file_ = nullptr;
    storage_.reset();
    path_.clear();
}

bool BackupMark::take(int directoryFd, const std::string& lockName)
{
    // Never made here: a database without its lock file is not marked.
    return file_.openExisting(throughDirectory(directoryFd, lockName)) == 0 &&
           file_.lockRead(BackupByte);
}

}  // namespace platform
