// A backup's members and how its copies read them (see backup_members.h).
#include "data/backup_members.h"

#include "platform/files/database_hold.h"
#include "platform/system/paths.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace data {

std::string changedDuringTheBackup(const BackupMember& m)
{
    // A directory member's tar name ends in "/" (the walk lists "sites/a" as "sites/a/"), so the
    // slash is cut before the name is shown.
    const std::string name = m.tar.directory ? m.tar.name.substr(0, m.tar.name.size() - 1) : m.tar.name;
    return platform::programText(name) +
           " in the data directory changed during the backup (it is not what was listed, or it cannot be read): "
           "make the backup again";
}

std::string writtenDuringEveryCopy(const BackupMember& m)
{
    return platform::programText(m.tar.name) + " in the data directory was written during each of " +
           std::to_string(BackupCopies) + " copies of it: make the backup again when it is not in use";
}

std::size_t pull(int fd, std::uint64_t limit, std::vector<char>& buffer, bool& hole)
{
    // Capped at the buffer's size even for a hole run, which needs no buffer, so each call moves
    // at most one buffer's worth. For example, a 1 MB hole with a 256 KiB buffer is reported in
    // four calls.
    limit = std::min<std::uint64_t>(limit, buffer.size());
    hole = false;
    // When the position cannot be told, the hole check is skipped and the bytes are read as they
    // are.
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here >= 0) {
        off_t data = ::lseek(fd, here, SEEK_DATA);
        struct stat st {};
        // ENXIO from SEEK_DATA means no data lies after `here`, so the rest of the file is one
        // hole up to its end. Taking the larger of the size and `here` keeps `data - here` from
        // going negative.
        if (data < 0 && errno == ENXIO && ::fstat(fd, &st) == 0) data = std::max<off_t>(st.st_size, here);
        if (data > here) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(limit, std::uint64_t(data - here)));
            hole = true;
            // Seeking past the run lets the next call start after it. A failed seek returns 0,
            // which the caller takes as a file that cannot be read.
            return ::lseek(fd, here + off_t(n), SEEK_SET) < 0 ? 0 : n;
        }
        // Data here, or a file system that cannot tell: the bytes are read.
        if (::lseek(fd, here, SEEK_SET) < 0) return 0;
    }
    // All or nothing: the whole `limit` when readExactly succeeds, else 0. So a short read is
    // never passed on as part of the copy.
    return readExactly(fd, buffer.data(), std::size_t(limit)) ? std::size_t(limit) : 0;
}

int openListedDirectory(int fd, const BackupMember& m)
{
    // O_NOFOLLOW refuses a link put in the directory's place. The device and inode check catches
    // another directory put under the same name.
    const int sub = ::openat(fd, m.base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    if (sub >= 0 && ::fstat(sub, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == m.device && st.st_ino == m.inode)
        return sub;
    if (sub >= 0) ::close(sub);
    return -1;
}

// The ancestor indexes are gathered by following parent links, then reversed so they run from the
// data directory down. The prefix that chain_ already has open is kept, and the rest is closed
// deepest first. For example, with chain_ [2,5] and a path of [2,7], `same` is 1: 5's descriptor
// is closed and 7 is opened in 2's. A member of the data directory itself has an empty path, so
// every open directory is closed.
int ListedDirectories::of(const BackupMembers& members, int index, int& changed)
{
    std::vector<int> path;
    for (int d = members[std::size_t(index)].parent; d >= 0; d = members[std::size_t(d)].parent) path.push_back(d);
    std::reverse(path.begin(), path.end());
    std::size_t same = 0;
    while (same < chain_.size() && same < path.size() && chain_[same].first == path[same]) ++same;
    while (chain_.size() > same) {
        ::close(chain_.back().second);
        chain_.pop_back();
    }
    for (std::size_t i = same; i < path.size(); ++i) {
        const int sub = openListedDirectory(chain_.empty() ? root_ : chain_.back().second, members[std::size_t(path[i])]);
        // The directories opened so far stay in chain_, so a later call can still reuse its shared
        // prefix.
        if (sub < 0) {
            changed = path[i];
            return -1;
        }
        chain_.emplace_back(path[i], sub);
    }
    return chain_.empty() ? root_ : chain_.back().second;
}

void ListedDirectories::close()
{
    // Only the chain's own descriptors are closed; root_ is the caller's and stays open.
    for (const auto& [index, fd] : chain_) ::close(fd);
    chain_.clear();
}

MemberFile::Opened MemberFile::open(int directory, const BackupMember& m, const platform::DatabaseHold* hold)
{
    close();
    directory_ = directory;
    base_ = m.base;
    hold_ = hold;
    struct stat st {};
    if (hold) {
        // Read through the hold, never through a descriptor of its own
        // (platform/files/database_hold.h).
        if (::fstatat(directory, m.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Opened::Gone : Opened::Changed;
    } else {
        // O_NONBLOCK: a fifo put in the file's place must not hang the backup.
        fd_ = ::openat(directory, m.base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return errno == ENOENT ? Opened::Gone : Opened::Changed;
        if (::fstat(fd_, &st) != 0) return Opened::Changed;
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    }
    // The size must match the listing exactly, because the copy reads exactly tar.size bytes. A
    // file that grew or shrank since the listing is Changed rather than copied short or long.
    if (!S_ISREG(st.st_mode) || st.st_dev != m.device || st.st_ino != m.inode || std::uint64_t(st.st_size) != m.tar.size)
        return Opened::Changed;
    // The stamp taken here is what unchanged() compares against at the end of the copy.
    stamp_ = FileStamp(st);
    left_ = m.tar.size;
    position_ = 0;
    return Opened::Yes;
}

std::size_t MemberFile::read(std::uint64_t limit, std::vector<char>& buffer, bool& hole)
{
    // Capped at what is left, so a read never passes the listed size, and once left_ is 0 it
    // returns 0.
    limit = std::min(limit, left_);
    std::size_t n = 0;
    if (hold_) {
        hole = false;
        n = std::size_t(std::min<std::uint64_t>(limit, buffer.size()));
        // The hold is read at an explicit offset, position_. When it fails, n is 0 and left_ and
        // position_ do not move.
        if (!hold_->read(buffer.data(), int(n), std::int64_t(position_))) n = 0;
    } else {
        n = pull(fd_, limit, buffer, hole);
    }
    // A hole run counts as read: both advance by its length, though nothing went into the buffer.
    left_ -= n;
    position_ += n;
    return n;
}

bool MemberFile::unchanged() const
{
    struct stat st {};
    // Through a hold, the file is looked up again by its name in directory_, so a file put in its
    // place shows a different stamp.
    const bool ok = hold_ ? ::fstatat(directory_, base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 : ::fstat(fd_, &st) == 0;
    return ok && FileStamp(st) == stamp_;
}

void MemberFile::close()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    hold_ = nullptr;
    left_ = position_ = 0;
}

}  // namespace data
