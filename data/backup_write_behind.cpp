// The archive written out behind the copy (see backup_write_behind.h).
#include "data/backup_write_behind.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace data {

// Calls sync_file_range and retries when a signal interrupts it. If the file system cannot write
// ranges out, supported_ is cleared, so this call and every later one return true at once.
bool BackupWriteBehind::range(std::uint64_t from, std::uint64_t bytes, unsigned how)
{
    if (!supported_ || bytes == 0) return true;
    for (;;) {
        if (::sync_file_range(fd_, off64_t(from), off64_t(bytes), how) == 0) return true;
        if (errno == EINTR) continue;
        if (errno == EINVAL || errno == ESPIPE || errno == ENOSYS || errno == EOPNOTSUPP) {
            supported_ = false;   // the final sync writes everything
            return true;
        }
        return false;
    }
}

bool BackupWriteBehind::advance(std::uint64_t end)
{
    // Starts each whole range the writer has passed. For example, with end at 9 MiB and started_
    // at 0, ranges 0–4 and 4–8 MiB are started and started_ ends at 8 MiB.
    while (end >= started_ + RangeBytes) {
        if (!range(started_, RangeBytes, SYNC_FILE_RANGE_WRITE)) return false;
        started_ += RangeBytes;
    }
    // Waits for the oldest ranges until at most Lag ranges are unwaited. For example, with
    // started_ at 40 MiB and waited_ at 0, ranges 0–4 and 4–8 are waited for.
    while (started_ - waited_ > Lag * RangeBytes) {
        if (!range(waited_, RangeBytes, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER))
            return false;
        waited_ += RangeBytes;
        // The supported_ test skips the flush when range() has just found sync_file_range
        // unsupported.
        if (supported_ && waited_ - flushed_ >= FlushBytes) {
            if (::fdatasync(fd_) != 0) return false;
            flushed_ = waited_;
        }
    }
    return true;
}

bool BackupWriteBehind::drain(std::uint64_t end, bool& done)
{
    done = !supported_ || waited_ >= end;
    if (done) return true;
    // The last range may be partial: with end at 10 MiB and waited_ at 8, two MiB are waited for.
    const std::uint64_t bytes = std::min(RangeBytes, end - waited_);
    if (!range(waited_, bytes, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER))
        return false;
    waited_ += bytes;
    // Keeps started_ from falling below waited_, so the unsigned started_ - waited_ in advance()
    // cannot wrap.
    started_ = std::max(started_, waited_);
    done = waited_ >= end;
    return true;
}

}  // namespace data
