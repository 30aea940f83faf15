// The DDE server stand-in: a non-blocking listening Unix-domain socket.
#include "platform/system/dde_server.h"

#include "platform/values/errors.h"
#include "platform/system/paths.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Zeroes the whole address first, then copies the path with its terminating NUL; returns false
// when the path and its NUL do not fit in sun_path.
bool fillAddress(sockaddr_un& address, const std::string& path)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when a server answers at address (another running copy).
bool somebodyListens(const sockaddr_un& address)
{
    // connect succeeds only while some process listens on the socket; a file left with no listener
    // is refused, so this gives false.
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    bool answered = connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return answered;
}

bool isSocketFile(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

}  // namespace

DdeServer::DdeServer(std::string_view name, std::string_view directory)
{
    std::string dir = directory.empty() ? windowsDirectory() : std::string(directory);
    if (!insideDirectory(dir, name)) {
        setError(err::AccessDenied);
        return;
    }
    std::string path = resolvePath(dir + "/" + std::string(name)).string();
    sockaddr_un address;
    if (!fillAddress(address, path)) {
        setFileError(ENAMETOOLONG, std::strerror(ENAMETOOLONG));
        return;
    }
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        setErrnoError(errno);
        return;
    }
    // bind fails on a name already taken, so a socket file that nobody answers on is removed
    // first; a live one means another copy holds the name.
    if (isSocketFile(path)) {
        if (somebodyListens(address)) {
            close(fd);
            setError(err::FileLocked);
            return;
        }
        unlink(path.c_str());   // left by a copy that ended without closing it
    }
    // Only the owner may connect (the mode is set right after the bind).
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(fd, 8) != 0) {
        // errno is kept before close, which may change it.
        int e = errno;
        close(fd);
        setErrnoError(e, path);
        return;
    }
    fd_ = fd;
    path_ = path;
    clearError();
}

// Only an open server removes the file, so a copy that found the name taken never unlinks the
// other copy's socket.
DdeServer::~DdeServer()
{
    if (fd_ < 0) return;
    close(fd_);
    unlink(path_.c_str());
}

int DdeServer::poll()
{
    if (fd_ < 0) return 0;
    int accepted = 0;
    for (;;) {
        // The socket is non-blocking, so accept fails once the queue is empty: three waiting
        // clients give three accepts, then a failure, and poll returns 3.
        int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR) continue;
            return accepted;   // EAGAIN: nobody waiting
        }
        close(client);
        ++accepted;
    }
}

}  // namespace platform
