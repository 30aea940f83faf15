// Opens that wait for a lease, told and given up, but never for a pipe
// (see lease_open.h).
#include "platform/system/lease_open.h"

#include "platform/system/backup_wait.h"
#include "platform/values/logical_thread.h"
#include "platform/system/paths.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Between two tries: most leases are let go within a few milliseconds of
// the break, and a try costs one system call.
constexpr int RoundMs = 10;

// The path of the lease wait given up by this thread's latest open.
thread_local std::string givenUp;

bool refusedByLease() { return errno == EWOULDBLOCK || errno == EAGAIN; }

int failWith(int e)
{
    errno = e;
    return -1;
}

std::string leaseNoticeText(const std::string& path, std::chrono::seconds waited)
{
    return "The file server keeps " + programText(path) + " for another program or station (a lease).|" +
           waitedText(waited) + "|The work goes on by itself when it lets the file go.|Cancel gives up this wait.";
}

// The file under a lease, tried again until it opens: each try breaks the
// lease further (the kernel tells its holder at the first) and opens once
// the holder let go, or the kernel's lease-break time has ended the lease.
int waitOutLease(OpenCall open, const char* path, int flags, int mode)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<WaitNotice> notice;
    bool unshown = false;
    long shownSeconds = -1;
    for (;;) {
        if (notice && notice->cancelled()) {
            givenUp = path;
            return failWith(EWOULDBLOCK);
        }
        const auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
        if (waited >= BackupWait::TellAfter && !unshown && waited.count() != shownSeconds) {
            const std::string text = leaseNoticeText(path, waited);
            if (notice) notice->change(text);
            else notice = putUpWaitNotice(LeaseNoticeTitle, text);
            unshown = notice == nullptr;   // nothing shows notices here: not asked again
            shownSeconds = long(waited.count());
        }
        if (!waitLettingOthersRun(RoundMs)) std::this_thread::sleep_for(std::chrono::milliseconds(RoundMs));
        const int fd = open(path, flags | O_NONBLOCK, mode);
        if (fd >= 0 || !refusedByLease()) return fd;
    }
}

}  // namespace

std::string leaseGivenUpText(const std::string& path)
{
    return "The wait for the file server to let " + programText(path) + " go was cancelled";
}

std::string takeLeaseGivenUp()
{
    std::string path;
    path.swap(givenUp);
    return path;
}

int openNotWaitingOnPipes(OpenCall open, const char* path, int flags, int mode)
{
    if (!givenUp.empty()) {
        // A failed read-write open is tried again for reading only: not a
        // file whose wait its user just gave up.
        if (givenUp == path && (flags & O_ACCMODE) == O_RDONLY) return failWith(EWOULDBLOCK);
        givenUp.clear();
    }
    int fd = open(path, flags | O_NONBLOCK, mode);
    // Only a lease refuses a regular file's open for O_NONBLOCK's sake.
    if (fd < 0 && refusedByLease() && !(flags & O_NONBLOCK)) fd = waitOutLease(open, path, flags, mode);
    if (fd < 0) return -1;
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
