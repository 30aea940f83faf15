// Open-file-description byte locks on a lock file (see os_lock.h).
#include "platform/system/os_lock.h"

#include "platform/system/lease_open.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

OsLockFile::~OsLockFile() { close(); }

int OsLockFile::open(const std::string& path) { return openAs(path, O_CREAT); }
int OsLockFile::openExisting(const std::string& path) { return openAs(path, 0); }

int OsLockFile::openAs(const std::string& path, int createFlag)
{
    close();
    // Never through a link: a lock file has a fixed name in a shared
    // directory, where anyone could plant one (refused as access denied).
    // Nor anything but a regular file: the open never waits on a planted
    // named pipe, and a pipe is then refused as a link is. A file server's
    // lease on the lock file is waited for, told and with a Cancel
    // (lease_open.h), never answered by the read-only open below.
    constexpr int Flags = O_NOFOLLOW | O_CLOEXEC;
    const OpenCall plainOpen = [](const char* p, int flags, int mode) { return ::open(p, flags, mode); };
    fd_ = openNotWaitingOnPipes(plainOpen, path.c_str(), O_RDWR | createFlag | Flags, 0666);
    if (fd_ < 0 && errno != ELOOP) {
        // A read-only directory or file: locks need only a readable descriptor
        // for read locks; write locks then fail as a conflict would.
        fd_ = openNotWaitingOnPipes(plainOpen, path.c_str(), O_RDONLY | Flags, 0);
    }
    if (fd_ < 0) return errno == ELOOP || errno == ENXIO ? EACCES : errno;
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        close();
        return EACCES;
    }
    return 0;
}

void OsLockFile::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool OsLockFile::set(std::uint64_t byte, short type)
{
    if (fd_ < 0) return false;
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(byte);
    fl.l_len = 1;
    fl.l_pid = 0;  // required for OFD locks
    return ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
}

bool OsLockFile::lockRead(std::uint64_t byte) { return set(byte, F_RDLCK); }
bool OsLockFile::lockWrite(std::uint64_t byte) { return set(byte, F_WRLCK); }
void OsLockFile::unlock(std::uint64_t byte) { set(byte, F_UNLCK); }

bool OsLockFile::othersHold(std::uint64_t start, std::uint64_t length, bool write, std::uint64_t* at) const
{
    if (fd_ < 0) return false;
    struct flock fl {};
    fl.l_type = write ? F_WRLCK : F_RDLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(start);
    fl.l_len = off_t(length);
    fl.l_pid = 0;
    if (::fcntl(fd_, F_OFD_GETLK, &fl) != 0 || fl.l_type == F_UNLCK) return false;
    if (at) *at = std::uint64_t(fl.l_start);
    return true;
}

bool backupHolds(const OsLockFile& lockFile) { return lockFile.othersHold(BackupByte, 1, true); }

std::uint64_t tableLockBase(const std::string& table)
{
    if (table.empty()) return 0;
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : table) {
        h ^= (c >= 'a' && c <= 'z') ? c - 32 : c;
        h *= 1099511628211ull;
    }
    return 2 * (1 + h % (std::uint64_t(1) << 30));
}

}  // namespace platform
