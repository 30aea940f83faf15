// Opens that wait for a lease but never for a pipe (see lease_open.h).
#include "platform/system/lease_open.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int failWith(int e)
{
    errno = e;
    return -1;
}

// The regular file at `path` opened once more, blocking: it waits for the
// lease that refused the non-blocking open to be let go.
int openThroughLease(OpenCall open, const char* path, int flags, int mode)
{
    const int pathOnly = open(path, O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW), 0);
    if (pathOnly < 0) return -1;
    struct stat st {};
    if (::fstat(pathOnly, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(pathOnly);
        return failWith(EACCES);
    }
    // The same inode through the process's own name for the descriptor:
    // nothing put at `path` since can take its place.
    const std::string same = "/proc/self/fd/" + std::to_string(pathOnly);
    const int reopenFlags = flags & ~(O_NONBLOCK | O_CREAT | O_EXCL | O_NOFOLLOW);
    int fd = open(same.c_str(), reopenFlags, mode);
    if (fd < 0 && errno == ENOENT) {
        // No /proc: by its name, kept only when it is still that file.
        fd = open(path, reopenFlags | (flags & O_NOFOLLOW), mode);
        struct stat now {};
        if (fd >= 0 && (::fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino)) {
            ::close(fd);
            fd = failWith(EACCES);
        }
    }
    const int e = errno;
    ::close(pathOnly);
    errno = e;
    return fd;
}

}  // namespace

int openNotWaitingOnPipes(OpenCall open, const char* path, int flags, int mode)
{
    int fd = open(path, flags | O_NONBLOCK, mode);
    if (fd < 0) {
        // Only a lease refuses a regular file's open for O_NONBLOCK's sake.
        if ((errno == EWOULDBLOCK || errno == EAGAIN) && !(flags & O_NONBLOCK))
            return openThroughLease(open, path, flags, mode);
        return -1;
    }
    if (!(flags & O_NONBLOCK)) {
        const int now = ::fcntl(fd, F_GETFL);
        if (now < 0 || ::fcntl(fd, F_SETFL, now & ~O_NONBLOCK) != 0) {
            const int e = errno;
            ::close(fd);
            return failWith(e);
        }
    }
    return fd;
}

}  // namespace platform
