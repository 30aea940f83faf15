// Whole-file replacement (see replacement_file.h).
#include "platform/files/replacement_file.h"

#include "platform/files/file_kind.h"
#include "platform/system/file_modes.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"

#include <cerrno>
#include <optional>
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

ReplacementFile::ReplacementFile(fs::path target, Kind kind) : target_(std::move(target)), kind_(kind) {}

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
    written_ = target_;
    if (kind_ == Kind::UserFile) {
        const OutputFile output = outputFileAt(target_.string());
        notAFile_ = output.problem;
        written_ = output.file;
    } else {
        notAFile_ = notAFileProblem(target_.string());
    }
    if (!notAFile_.empty()) return fail(EEXIST);
    // The permission bits the user gave the file he prints over.
    std::optional<mode_t> keptMode;
    if (struct stat st {}; kind_ == Kind::UserFile && ::stat(written_.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        keptMode = st.st_mode & 0777;
    // A writer killed between naming its file and renaming it leaves the
    // name behind: removed here, unless another writer holds it.
    removeStaleTemporariesOf(written_);
    const mode_t mask = currentFileCreationMask();
    fd_ = createUnnamedIn(directoryOf(written_), 0666 & ~mask);
    if (fd_ < 0) {
        const int e = errno;
        if (e != EOPNOTSUPP && e != EISDIR && e != EINVAL) return fail(e);
        fd_ = createBeside(written_, named_);
        if (fd_ < 0) {
            named_.clear();
            return fail(errno);
        }
    }
    if (keptMode && ::fchmod(fd_, *keptMode) != 0) return fail(errno);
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
    if (named_.empty() && !nameBeside(fd_, written_, named_)) return fail(errno);
    if (::rename(named_.c_str(), written_.c_str()) != 0) return fail(errno);
    named_.clear();
    ::close(fd_);
    fd_ = -1;
    // The rename is done; a directory that cannot be synced does not undo it.
    syncDirectory(directoryOf(written_));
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
