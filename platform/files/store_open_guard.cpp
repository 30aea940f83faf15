// SQLite's opens, guarded against what is no regular file (see store_open_guard.h).
#include "platform/files/store_open_guard.h"

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The call SQLite's unix VFS made before the guard (its own posixOpen).
using OpenCall = int (*)(const char*, int, int);
OpenCall sqliteOpen = nullptr;

int guardedOpen(const char* path, int flags, int mode)
{
    const int fd = sqliteOpen(path, flags | O_NONBLOCK, mode);
    if (fd < 0) return fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    if (!(flags & O_NONBLOCK)) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
    }
    return fd;
}

bool install()
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs || vfs->iVersion < 3 || !vfs->xGetSystemCall || !vfs->xSetSystemCall) return false;
    sqliteOpen = reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
    if (!sqliteOpen) return false;
    return vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(guardedOpen)) == SQLITE_OK;
}

}  // namespace

bool guardStoreOpens()
{
    static const bool installed = install();
    return installed;
}

}  // namespace platform
