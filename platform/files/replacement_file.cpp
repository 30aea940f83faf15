// Whole-file replacement (see replacement_file.h).
#include "platform/files/replacement_file.h"

#include "platform/files/file_kind.h"
#include "platform/system/file_modes.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

fs::path directoryOf(const fs::path& target)
{
    return target.parent_path().empty() ? fs::path(".") : target.parent_path();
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
    notAFile_ = notAFileProblem(target_.string());
    if (!notAFile_.empty()) return fail(EEXIST);
    // A writer killed between naming its file and renaming it leaves the
    // name behind: removed here, unless another writer holds it.
    removeStaleTemporariesOf(target_);
    const mode_t mask = currentFileCreationMask();
    fd_ = createUnnamedIn(directoryOf(target_), 0666 & ~mask);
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
    // The unnamed file gets a name nobody can guess beside the target; it
    // stays locked, so no other writer's sweep takes it before the rename.
    if (named_.empty() && !nameBeside(fd_, target_, named_)) return fail(errno);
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
