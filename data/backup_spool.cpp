// The copies of the held files on this station's disk (see backup_spool.h).
#include "data/backup_spool.h"

#include "data/tar_format.h"
#include "platform/system/paths.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace data {

namespace {

std::int64_t& freeSpaceForTests()
{
    // A value of -1 means statvfs is asked. setFreeSpace changes it for the whole process.
    static std::int64_t bytes = -1;
    return bytes;
}

bool isDirectory(const char* path)
{
    struct stat st {};
    // A null or empty path, such as an unset or empty TMPDIR, counts as no directory, so the
    // fallback is taken.
    return path && *path && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The space free to this user in `directory`; -1 when it cannot be told.
std::int64_t freeSpace(const std::string& directory)
{
    if (freeSpaceForTests() >= 0) return freeSpaceForTests();
    struct statvfs fs {};
    if (::statvfs(directory.c_str(), &fs) != 0) return -1;
    // f_bavail counts the blocks free to an unprivileged user; multiplied by the fragment size it
    // gives bytes.
    return std::int64_t(fs.f_bavail) * std::int64_t(fs.f_frsize);
}

// A size for people: megabytes, rounded up.
std::string megabytes(std::uint64_t bytes) { return std::to_string((bytes + 999999) / 1000000) + " MB"; }

// A file in `directory` that has no name and that only this process can
// open; -1 with errno set.
int unnamedFile(const std::string& directory)
{
    const int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    // Only these errnos are taken to mean the file system has no unnamed files. Any other failure,
    // such as a denied permission, is returned with its errno.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    // No unnamed files here: a unique name, removed at once.
    std::string name = directory + "/.tarvel-backup-copy.XXXXXX";
    const int named = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinked at once, so the file lasts only as long as its descriptor.
    if (named >= 0) ::unlink(name.c_str());
    return named;
}

}  // namespace

BackupSpool::~BackupSpool() { release(); }

BackupSpool::BackupSpool(BackupSpool&& other) noexcept { *this = std::move(other); }

BackupSpool& BackupSpool::operator=(BackupSpool&& other) noexcept
{
    if (this != &other) {
        // The moved-from spool is left with no file and size 0, so its destructor closes nothing.
        release();
        memory_ = std::move(other.memory_);
        fd_ = std::exchange(other.fd_, -1);
        directory_ = std::move(other.directory_);
        size_ = std::exchange(other.size_, 0);
    }
    return *this;
}

void BackupSpool::release()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // Assigning a fresh vector frees the memory, where clear() would keep its capacity.
    memory_ = {};
    size_ = 0;
}

std::string BackupSpool::temporaryDirectory()
{
    const char* tmpdir = std::getenv("TMPDIR");
    if (isDirectory(tmpdir)) return tmpdir;
    return isDirectory("/var/tmp") ? "/var/tmp" : "/tmp";
}

void BackupSpool::setFreeSpace(std::int64_t bytes) { freeSpaceForTests() = bytes; }

bool BackupSpool::prepare(std::uint64_t bytes, std::string& problem)
{
    release();
    directory_.clear();
    // Up to 8 MiB stays in memory; one byte more goes to a file. The reserve spares reallocations
    // while the appends stay within `bytes`.
    if (bytes <= MemoryBytes) {
        memory_.reserve(std::size_t(bytes));
        return true;
    }
    directory_ = temporaryDirectory();
    const std::string shown = platform::programText(directory_);
    const std::int64_t available = freeSpace(directory_);
    // Free space that cannot be told does not refuse the backup; only a known shortfall does.
    if (available >= 0 && std::uint64_t(available) < bytes) {
        problem = "the backup copies the data files to this station's disk while it holds them, and needs " +
                  megabytes(bytes) + " free in " + shown + ", which has " + megabytes(std::uint64_t(available)) +
                  " free: free space there, or start the program with TMPDIR naming a directory with more";
        return false;
    }
    fd_ = unnamedFile(directory_);
    if (fd_ < 0) {
        problem = "the copy of the data files on this station's disk cannot be made in " + shown + ": " +
                  std::strerror(errno) + " (start the program with TMPDIR naming another directory)";
        return false;
    }
    return true;
}

bool BackupSpool::append(const char* bytes, std::size_t n)
{
    if (fd_ < 0) {
        // With null `bytes`, zeros are appended: resize zero-fills in memory, and ftruncate
        // extends the file with zeros without writing them.
        if (bytes) memory_.insert(memory_.end(), bytes, bytes + n);
        else memory_.resize(memory_.size() + n);
    } else if (bytes) {
        if (!writeAllAt(fd_, bytes, n, size_)) return false;
    } else if (::ftruncate(fd_, off_t(size_ + n)) != 0) {
        return false;
    }
    // size_ moves only after success, so a failed append leaves the next copy's offset where it
    // was.
    size_ += n;
    return true;
}

bool BackupSpool::cut(std::uint64_t size)
{
    if (fd_ < 0) memory_.resize(std::size_t(size));
    else if (::ftruncate(fd_, off_t(size)) != 0) return false;
    size_ = size;
    return true;
}

bool BackupSpool::read(char* bytes, std::size_t n, std::uint64_t offset) const
{
    // A read beyond what was appended is refused as EIO instead of returning bytes that were never
    // copied.
    if (offset + n > size_) {
        errno = EIO;
        return false;
    }
    if (fd_ < 0) {
        std::memcpy(bytes, memory_.data() + offset, n);
        return true;
    }
    // A copy that ends early (nothing read, errno untouched) is an error too.
    errno = EIO;
    return readExactlyAt(fd_, bytes, n, offset);
}

std::string BackupSpool::where() const
{
    return fd_ < 0 ? "this station's memory" : "a file of this station's temporary directory " + platform::programText(directory_);
}

}  // namespace data
