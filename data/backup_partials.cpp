// Partial archives of killed backups (see backup_partials.h).
#include "data/backup_partials.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace data {

namespace {

bool allOf(std::string_view text, bool (*good)(char))
{
    for (char c : text)
        if (!good(c)) return false;
    return true;
}

bool digit(char c) { return c >= '0' && c <= '9'; }
bool lowerHex(char c) { return digit(c) || (c >= 'a' && c <= 'f'); }

bool sameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

}  // namespace

bool isPartialArchiveName(std::string_view name)
{
    //  .tarvel-backup-20260101-093000.tar.0123456789abcdef01234567.tmp
    //  0              15       24     31   35                      59
    constexpr std::string_view head = ".tarvel-backup-";
    if (name.size() != 63 || name.substr(0, head.size()) != head) return false;
    return allOf(name.substr(15, 8), digit) && name[23] == '-' && allOf(name.substr(24, 6), digit) &&
           name.substr(30, 5) == ".tar." && allOf(name.substr(35, 24), lowerHex) && name.substr(59) == ".tmp";
}

bool lockPartialArchive(int fd)
{
    int r;
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return r == 0;
}

void removePartialArchives(int directoryFd)
{
    const int listed = ::dup(directoryFd);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (isPartialArchiveName(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        // The entry itself, never what a link names; only a plain file.
        struct stat seen {}, opened {}, still {};
        if (::fstatat(directoryFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) continue;
        const int fd = ::openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Unlocked: no backup is writing it. Removed while the lock is held,
        // so no backup can take it up meanwhile, and only when the name
        // still leads to the file that was locked.
        if (::fstat(fd, &opened) == 0 && sameEntry(seen, opened) && lockPartialArchive(fd) &&
            ::fstatat(directoryFd, name.c_str(), &still, AT_SYMLINK_NOFOLLOW) == 0 && sameEntry(opened, still))
            ::unlinkat(directoryFd, name.c_str(), 0);
        ::close(fd);
    }
}

}  // namespace data
