// Whole-file replacement (see replacement_file.h).
#include "platform/files/replacement_file.h"

#include "platform/system/file_modes.h"
#include "platform/system/paths.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path directoryOf(const fs::path& target)
{
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// The temporary names of a target: "." + its name + "." + 24 hex digits +
// ".tmp", the pattern the platform's exclusive creation uses too.
bool isTemporaryOf(const std::string& name, const std::string& target)
{
    const std::string head = "." + target + ".";
    if (name.size() != head.size() + 24 + 4 || name.compare(0, head.size(), head) != 0) return false;
    if (name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    for (std::size_t i = head.size(); i < head.size() + 24; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

fs::path temporaryName(const fs::path& target)
{
    static const char hex[] = "0123456789abcdef";
    unsigned char random[12];
    if (::getrandom(random, sizeof random, 0) != ssize_t(sizeof random)) return {};
    std::string name = "." + target.filename().string() + ".";
    for (unsigned char c : random) {
        name.push_back(hex[c >> 4]);
        name.push_back(hex[c & 15]);
    }
    return directoryOf(target) / (name + ".tmp");
}

// A writer killed between naming its file and renaming it leaves the name
// behind: the next write of the same target removes such leftovers.
void removeLeftTemporaries(const fs::path& target)
{
    std::error_code ec;
    const std::string targetName = target.filename().string();
    for (const fs::directory_entry& e : fs::directory_iterator(directoryOf(target), ec))
        if (isTemporaryOf(e.path().filename().string(), targetName)) fs::remove(e.path(), ec);
}

void syncDirectory(const fs::path& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

ReplacementFile::ReplacementFile(fs::path target) : target_(std::move(target)) {}

ReplacementFile::~ReplacementFile() { abandon(); }

bool ReplacementFile::fail(int e)
{
    error_ = e ? e : EIO;
    abandon();
    return false;
}

bool ReplacementFile::begin()
{
    abandon();
    error_ = 0;
    removeLeftTemporaries(target_);
    const mode_t mask = currentFileCreationMask();
    fd_ = ::open(directoryOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666 & ~mask);
    if (fd_ >= 0) return true;
    const int e = errno;
    if (e != EOPNOTSUPP && e != EISDIR && e != EINVAL) return fail(e);
    fd_ = createBeside(target_, named_);
    if (fd_ < 0) {
        named_.clear();
        return fail(errno);
    }
    return true;
}

bool ReplacementFile::write(std::string_view bytes)
{
    if (fd_ < 0) return fail(EBADF);
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (n == 0) return fail(ENOSPC);
        bytes.remove_prefix(std::size_t(n));
    }
    return true;
}

bool ReplacementFile::commit()
{
    if (fd_ < 0) return fail(EBADF);
    if (::fsync(fd_) != 0) return fail(errno);
    if (named_.empty()) {
        // Give the unnamed file a name nobody can guess, beside the target;
        // linkat never replaces an existing name, so a taken one is retried.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        fs::path name;
        int linked = -1;
        for (int attempt = 0; attempt < 8 && linked != 0; ++attempt) {
            name = temporaryName(target_);
            if (name.empty()) return fail(errno);
            linked = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW);
            if (linked != 0 && errno != EEXIST) return fail(errno);
        }
        if (linked != 0) return fail(EEXIST);
        named_ = name;
    }
    if (::rename(named_.c_str(), target_.c_str()) != 0) return fail(errno);
    named_.clear();
    ::close(fd_);
    fd_ = -1;
    // The rename is done; a directory that cannot be synced does not undo it.
    syncDirectory(directoryOf(target_));
    return true;
}

void ReplacementFile::abandon()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!named_.empty()) ::unlink(named_.c_str());
    named_.clear();
}

}  // namespace platform
