// SQLite's opens, guarded against what is no regular file (see store_open_guard.h).
#include "platform/files/store_open_guard.h"

#include "platform/system/lease_open.h"

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// The call SQLite's unix VFS made before the guard (its own posixOpen).
OpenCall sqliteOpen = nullptr;

// What the store may open: a regular file, a directory (SQLite opens one to
// sync it), and the engine's own devices: its randomness, and what fills a
// standard descriptor a process started without. A pipe, a socket or a
// block device where a database, a journal or a lock belongs is refused,
// and so is any other character device put there.
bool kept(const char* path, const struct stat& st)
{
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return true;
    return S_ISCHR(st.st_mode) && (std::strcmp(path, "/dev/urandom") == 0 || std::strcmp(path, "/dev/null") == 0);
}

int guardedOpen(const char* path, int flags, int mode)
{
    const int fd = openNotWaitingOnPipes(sqliteOpen, path, flags, mode);
    if (fd < 0) return fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !kept(path, st)) {
        ::close(fd);
        errno = EACCES;
        return -1;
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
