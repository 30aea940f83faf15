// The archive written out to disk behind the backup's copy, so that its
// final sync finds almost nothing left and no wait holds the backup's
// window long.
//
// The file is cut into ranges of RangeBytes from its start:
//   1. once the writer has passed a range's end, the range's writing out
//      is started, without waiting;
//   2. once the writer is Lag ranges further on, that range is waited for;
//   3. every FlushBytes waited for, fdatasync() takes what the disk holds
//      in its own cache (a volatile write cache, or a virtual disk's host)
//      onto the medium.
// So at most Lag ranges are on their way to the disk at any time, the copy
// goes at the disk's pace instead of filling memory with what the final
// sync must then write in one go, each wait is for about one range, and no
// flush of the disk's cache has more than FlushBytes of the archive to
// take (one flush of a whole 2 GiB archive holds its caller a second).
// drain() writes out and waits for the rest, one range a call, before the
// caller's fdatasync(). On a file system that cannot write ranges out
// (sync_file_range() not supported) every call does nothing and the final
// sync does it all.
#pragma once

#include <cstdint>

namespace data {

class BackupWriteBehind {
public:
    static constexpr std::uint64_t RangeBytes = 4 << 20;
    static constexpr std::uint64_t Lag = 8;
    static constexpr std::uint64_t FlushBytes = 32 << 20;

    BackupWriteBehind() = default;
    explicit BackupWriteBehind(int fd) : fd_(fd) {}
    // The file has been written up to `end`: ranges started and waited for
    // as above. False, with errno set, when the disk reported an error.
    bool advance(std::uint64_t end);
    // One more range up to `end` written out and waited for; `done` once
    // nothing up to `end` is left. False, with errno, on an error.
    bool drain(std::uint64_t end, bool& done);

private:
    bool range(std::uint64_t from, std::uint64_t bytes, unsigned how);
    int fd_ = -1;
    bool supported_ = true;
    std::uint64_t started_ = 0;   // ranges below this have been started
    std::uint64_t waited_ = 0;    // and below this are on the disk
    std::uint64_t flushed_ = 0;   // and below this past the disk's cache
};

}  // namespace data
