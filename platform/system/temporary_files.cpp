// The program's own temporary files (see temporary_files.h).
#include "platform/system/temporary_files.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t RandomDigits = 24;
constexpr std::string_view Suffix = ".tmp";

bool unnamedFilesUnsupported = false;

bool lowerHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

fs::path directoryOf(const fs::path& target)
{
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// The target's name inside a temporary's name; empty when `name` is none.
//   .gardix.ini.0123456789abcdef01234567.tmp
//    ^target^  ^24 lowercase hex digits^ ^suffix
std::string_view targetOf(std::string_view name)
{
    constexpr std::size_t tail = 1 + RandomDigits + Suffix.size();
    if (name.size() < 1 + 1 + tail || name.front() != '.' || !name.ends_with(Suffix)) return {};
    const std::size_t dot = name.size() - tail;
    if (name[dot] != '.') return {};
    for (char c : name.substr(dot + 1, RandomDigits))
        if (!lowerHex(c)) return {};
    return name.substr(1, dot - 1);
}

// A name nobody can guess for a temporary of `target`; empty with errno set
// when the system gives no random bytes.
fs::path temporaryName(const fs::path& target)
{
    static const char hex[] = "0123456789abcdef";
    unsigned char random[RandomDigits / 2];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return {};
    std::string name = "." + target.filename().string() + ".";
    for (unsigned char c : random) {
        name.push_back(hex[c >> 4]);
        name.push_back(hex[c & 15]);
    }
    return directoryOf(target) / (name + std::string(Suffix));
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when the name `name` in `directoryFd` still leads to the file `fd`.
bool stillNamed(int directoryFd, const char* name, int fd)
{
    struct stat named {}, opened {};
    return ::fstatat(directoryFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
           sameFile(named, opened);
}

// True when another holds a record lock on any byte of `fd`'s file: a POSIX
// lock of another process or an open file description lock (the query for a
// write lock over the whole file reports either). A query that cannot be
// answered counts as held.
bool recordLocked(int fd)
{
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 0;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0) {
        // A kernel without open file description locks: POSIX locks only.
        if (errno != EINVAL) return true;
        probe = {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        if (::fcntl(fd, F_GETLK, &probe) != 0) return true;
    }
    return probe.l_type != F_UNLCK;
}

// Guarantee 1's second way: made under its name, then locked, and kept
// only when the name still leads to it.
int createNamedLocked(const fs::path& target, fs::path& temp, unsigned mode)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = temporaryName(target);
        if (temp.empty()) return -1;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        const bool locked = lockTemporary(fd);
        const int e = errno;
        if (locked && stillNamed(AT_FDCWD, temp.c_str(), fd)) return fd;
        ::close(fd);
        // A sweep came between the name and the lock: it holds the file or
        // has removed it. Any other failure to lock is the caller's.
        if (!locked && e != EWOULDBLOCK) {
            ::unlink(temp.c_str());
            errno = e;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool isTemporaryName(std::string_view name) { return !targetOf(name).empty(); }

bool isTemporaryOf(std::string_view name, std::string_view targetName)
{
    return !targetName.empty() && targetOf(name) == targetName;
}

bool lockTemporary(int fd)
{
    int r;
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    return r == 0;
}

int createUnnamedIn(const fs::path& directory, unsigned mode)
{
    if (unnamedFilesUnsupported) {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_t(mode));
    if (fd < 0 || lockTemporary(fd)) return fd;
    const int e = errno;
    ::close(fd);
    errno = e;
    return -1;
}

bool nameBeside(int fd, const fs::path& target, fs::path& temp)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path name = temporaryName(target);
        if (name.empty()) return false;
        // Through /proc, else (no /proc mounted) by the descriptor itself;
        // linkat never replaces an existing name, so a taken one is retried.
        int linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
        if (linked != 0 && errno == ENOENT) linked = ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH);
        if (linked == 0) {
            temp = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EEXIST;
    return false;
}

int createBeside(const fs::path& target, fs::path& temp, unsigned mode)
{
    const int fd = createUnnamedIn(directoryOf(target), mode);
    if (fd >= 0) {
        if (nameBeside(fd, target, temp)) return fd;
        // No way to name an unnamed file here (no /proc, no right to link
        // by descriptor): the named way below.
        ::close(fd);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return -1;
    }
    return createNamedLocked(target, temp, mode);
}

fs::path temporaryNameBeside(const fs::path& target) { return temporaryName(target); }

void removeStaleTemporaries(int directoryFd, const std::function<bool(std::string_view)>& match)
{
    const int listed = ::dup(directoryFd);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (!dir) {
        if (listed >= 0) ::close(listed);
        return;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir))
        if (isTemporaryName(e->d_name) && match(e->d_name)) names.emplace_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        // The entry itself, never what a link names; only a plain file.
        struct stat seen {}, opened {};
        if (::fstatat(directoryFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) continue;
        const int fd = ::openat(directoryFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        // Nobody's: removed while its lock is held, so no writer can take
        // it up meanwhile, and only when the name still leads to the file
        // that was locked.
        if (::fstat(fd, &opened) == 0 && sameFile(seen, opened) && lockTemporary(fd) && !recordLocked(fd) &&
            stillNamed(directoryFd, name.c_str(), fd))
            ::unlinkat(directoryFd, name.c_str(), 0);
        ::close(fd);
    }
}

void removeStaleTemporariesOf(const fs::path& target)
{
    const int directory = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return;
    const std::string targetName = target.filename().string();
    removeStaleTemporaries(directory, [&](std::string_view name) { return isTemporaryOf(name, targetName); });
    ::close(directory);
}

void setUnnamedFilesUnsupported(bool unsupported) { unnamedFilesUnsupported = unsupported; }

}  // namespace platform
