// The archive's writer (see backup_archive_writer.h).
#include "data/backup_archive_writer.h"

#include "data/backup_partials.h"
#include "data/tar_format.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace fs = std::filesystem;

namespace {

bool zeros(const char* bytes, std::size_t n)
{
    return std::all_of(bytes, bytes + n, [](char c) { return c == 0; });
}

// The archive `from` renamed to `to` in the directory, never over a file of
// that name (errno EEXIST then). Where the file system cannot refuse to
// replace in a rename, a link to the new name and the old one removed.
bool nameArchive(int directory, const fs::path& from, const fs::path& to)
{
    if (::renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::linkat(directory, from.c_str(), directory, to.c_str(), 0) != 0) return false;
    ::unlinkat(directory, from.c_str(), 0);
    return true;
}

// The archive's first choice of name: tarvel-backup-<date>-<time>.tar in
// `directory`.
std::string archiveName(const std::string& directory)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    return directory + "/tarvel-backup-" + stamp + ".tar";
}

}  // namespace

BackupArchiveWriter::BackupArchiveWriter(WriteHook hook, StepHook stepHook)
    : hook_(std::move(hook)), stepHook_(std::move(stepHook))
{
}

// Anything still open is closed; what has its name stays (abandoning
// removes it explicitly, backup_archive.cpp).
BackupArchiveWriter::~BackupArchiveWriter() { discard(true); }

bool BackupArchiveWriter::make(const std::string& directory, const std::string& typed, const std::string& data)
{
    if (stepHook_) stepHook_("archive made");
    std::error_code ec, ec2;
    const fs::path target = fs::canonical(directory, ec);
    if (ec || !fs::is_directory(target, ec2)) return fail("the backup directory " + typed + " does not exist");
    if ((target.string() + "/").rfind(data + "/", 0) == 0)
        return fail("the backup directory must not lie inside the data directory");
    const auto cannotMake = [&] {
        return fail("the backup directory " + typed + " cannot be written: " + std::strerror(errno));
    };
    directoryFd_ = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd_ < 0) return cannotMake();
    removePartialArchives(directoryFd_);
    // Locked from before it has its name: no other backup's sweep takes it.
    finalPath_ = archiveName(target.string());
    out_ = platform::createBeside(finalPath_, temp_, 0660);
    struct stat made {};
    if (out_ < 0 || ::fstat(out_, &made) != 0) return cannotMake();
    device_ = made.st_dev;
    inode_ = made.st_ino;
    behind_ = BackupWriteBehind(out_);
    phase_ = Phase::Made;
    return true;
}

void BackupArchiveWriter::begin(BackupMembers members, BackupSpool copies, int root)
{
    members_ = std::move(members);
    spool_ = std::move(copies);
    root_ = root;
    directories_ = std::make_unique<ListedDirectories>(root_);
    std::uint64_t bytes = 2 * TarBlock;   // the end blocks
    for (const BackupMember& m : members_)
        if (!m.skipped) bytes += m.archivedBytes();
    total_ = 2 * bytes;   // written once, read back once
    phase_ = Phase::Writing;
}

bool BackupArchiveWriter::fail(const std::string& why)
{
    problem_ = why;
    return false;
}

bool BackupArchiveWriter::cannotWrite() { return fail(std::string("the archive cannot be written: ") + std::strerror(errno)); }

bool BackupArchiveWriter::advance(std::uint64_t budget)
{
    while (budget > 0) {
        if (stopped_) return fail("the backup was cancelled");
        switch (phase_) {
        case Phase::Writing:
            if (!write(budget)) return false;
            break;
        case Phase::Draining: return drain();
        case Phase::Synced:
            if (!openReadBack()) return false;
            break;
        case Phase::ReadingBack:
            if (!readBack(budget)) return false;
            break;
        case Phase::None:
        case Phase::Made:
        case Phase::Drained:
        case Phase::Complete:
        case Phase::Named:
        case Phase::Finished: return true;
        }
    }
    return true;
}

// Writes bytes at the archive's end; a run of zeros is left as a hole, so
// the archive of a sparse file takes no more room than the file.
bool BackupArchiveWriter::emit(const char* bytes, std::size_t n)
{
    if (stopped_) return fail("the backup was cancelled");
    if (zeros(bytes, n)) return skip(n);
    if (hook_) hook_(n);
    if (!writeAll(out_, bytes, n)) return cannotWrite();
    offset_ += n;
    done_ += n;
    return behind_.advance(offset_) || cannotWrite();
}

// n zeros at the archive's end, as a hole.
bool BackupArchiveWriter::skip(std::uint64_t n)
{
    if (::lseek(out_, off_t(n), SEEK_CUR) < 0) return cannotWrite();
    offset_ += n;
    done_ += n;
    return behind_.advance(offset_) || cannotWrite();
}

bool BackupArchiveWriter::write(std::uint64_t& budget)
{
    if (copying_) return copy(budget);
    while (next_ < members_.size() && members_[next_].skipped) ++next_;
    if (next_ < members_.size()) {
        const std::uint64_t before = done_;
        if (!beginMember()) return false;
        budget -= std::min<std::uint64_t>(budget, done_ - before);
        return true;
    }
    // The end blocks and the archive's length (its end may be a hole).
    const char end[2 * TarBlock] = {};
    if (!emit(end, sizeof end)) return false;
    if (::ftruncate(out_, off_t(offset_)) != 0) return cannotWrite();
    directories_->close();
    phase_ = Phase::Draining;
    return true;
}

bool BackupArchiveWriter::beginMember()
{
    BackupMember& m = members_[next_];
    // A member copied while held is written from its copy: where its file
    // is now does not matter.
    int changed = -1;
    const int dir = m.copiedWhileHeld() ? -1 : directories_->of(members_, int(next_), changed);
    if (changed >= 0) return fail(changedDuringTheBackup(members_[std::size_t(changed)]));
    if (m.tar.directory) {
        const int self = openListedDirectory(dir, m);
        if (self < 0) return fail(changedDuringTheBackup(m));
        ::close(self);
    } else {
        if (!m.copiedWhileHeld() && file_.open(dir, m, nullptr) != MemberFile::Opened::Yes)
            return fail(changedDuringTheBackup(m));
        position_ = 0;
        left_ = m.tar.size;
        checksum_ = BackupChecksum{};
        copying_ = true;
        memberStart_ = offset_;
        doneAtStart_ = done_;
        behindAtStart_ = behind_;
    }
    const std::string headers = tarHeaders(m.tar);
    if (!emit(headers.data(), headers.size())) return false;
    if (m.tar.directory) ++next_;
    return true;
}

bool BackupArchiveWriter::copy(std::uint64_t& budget)
{
    const BackupMember& m = members_[next_];
    while (left_ > 0 && budget > 0) {
        bool hole = false;
        std::size_t n = 0;
        if (m.copiedWhileHeld()) {
            n = std::size_t(std::min<std::uint64_t>({left_, budget, buffer_.size()}));
            if (!spool_.read(buffer_.data(), n, m.copyAt + position_))
                return fail("the copy of " + platform::programText(m.tar.name) + " in " + spool_.where() +
                            " cannot be read: " + std::strerror(errno));
        } else {
            n = file_.read(std::min(left_, budget), buffer_, hole);
            if (n == 0) return fail(changedDuringTheBackup(m));
        }
        if (hole) {
            checksum_.addZeros(n);
            if (!skip(n)) return false;
        } else {
            checksum_.add(buffer_.data(), n);
            if (!emit(buffer_.data(), n)) return false;
        }
        left_ -= n;
        position_ += n;
        budget -= std::min<std::uint64_t>(budget, n);
    }
    return left_ > 0 || endMember();
}

bool BackupArchiveWriter::endMember()
{
    BackupMember& m = members_[next_];
    if (m.copiedWhileHeld()) {
        if (checksum_.value() != m.checksum)
            return fail("the copy of " + platform::programText(m.tar.name) + " in " + spool_.where() +
                        " does not hold what was read from the data directory: make the backup again");
    } else if (!file_.unchanged()) {
        // Written during its copy: the archive is rewound to its header and
        // the file copied again (the next call), a few times at most.
        if (!rewind()) return false;
        if (++copies_ < BackupCopies) return true;
        return fail(writtenDuringEveryCopy(m));
    } else {
        m.checksum = checksum_.value();
    }
    const std::size_t pad = std::size_t(tarPadded(m.tar.size) - m.tar.size);
    const char padding[TarBlock] = {};
    if (pad && !emit(padding, pad)) return false;
    file_.close();
    copying_ = false;
    copies_ = 0;
    ++next_;
    return true;
}

// The archive as it was before the member's header.
bool BackupArchiveWriter::rewind()
{
    file_.close();
    copying_ = false;
    if (::ftruncate(out_, off_t(memberStart_)) != 0 || ::lseek(out_, off_t(memberStart_), SEEK_SET) < 0)
        return cannotWrite();
    offset_ = memberStart_;
    done_ = doneAtStart_;
    behind_ = behindAtStart_;
    return true;
}

// The bytes on disk before the archive is synced: one range written out a
// call (the last ranges are already on their way, so the sync is short).
bool BackupArchiveWriter::drain()
{
    bool drained = false;
    if (!behind_.drain(offset_, drained)) return cannotWrite();
    if (drained) phase_ = Phase::Drained;
    return true;
}

bool BackupArchiveWriter::sync(int fault)
{
    if (stepHook_) stepHook_("archive synced");
    if (fault) errno = fault;
    if (fault || ::fdatasync(out_) != 0) return cannotWrite();
    phase_ = Phase::Synced;
    return true;
}

bool BackupArchiveWriter::name(int fault)
{
    if (stepHook_) stepHook_("archive named");
    // Never over an earlier backup, even one made in the same second. The
    // lock is held until the name is given, so no other backup takes the
    // archive for a killed one's meanwhile.
    const std::string stem = finalPath_.substr(0, finalPath_.size() - 4);
    for (int n = 1;; ++n) {
        const std::string path = n == 1 ? stem + ".tar" : stem + "-" + std::to_string(n) + ".tar";
        if (fault) errno = fault;
        else if (nameArchive(directoryFd_, temp_.filename(), fs::path(path).filename())) {
            finalPath_ = path;
            phase_ = Phase::Named;
            return true;
        }
        if (errno != EEXIST || n > 1000) return fail(std::string("the archive cannot be named: ") + std::strerror(errno));
    }
}

bool BackupArchiveWriter::syncDirectory(int fault)
{
    if (stepHook_) stepHook_("directory synced");
    if (fault) errno = fault;
    if (fault || ::fsync(directoryFd_) != 0)
        return fail(std::string("the backup directory cannot be written to the disk: ") + std::strerror(errno));
    // Cancelled meanwhile: it is removed (discard) while still locked.
    if (stopped_) return fail("the backup was cancelled");
    const bool closed = ::close(out_) == 0;
    out_ = -1;
    if (!closed) return fail(std::string("the archive cannot be written: ") + std::strerror(errno));
    phase_ = Phase::Finished;
    return true;
}

// Read back through its name, which must still be the file written.
bool BackupArchiveWriter::openReadBack()
{
    back_ = ::openat(directoryFd_, temp_.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat written {}, read {};
    if (back_ < 0 || ::fstat(out_, &written) != 0 || ::fstat(back_, &read) != 0 || written.st_dev != read.st_dev ||
        written.st_ino != read.st_ino)
        return fail("the archive cannot be read back");
    ::posix_fadvise(back_, 0, 0, POSIX_FADV_SEQUENTIAL);
    reader_ = std::make_unique<TarReader>(back_);
    next_ = 0;
    phase_ = Phase::ReadingBack;
    return true;
}

bool BackupArchiveWriter::misread(const std::string& why)
{
    return fail("the archive read back does not hold what was written (" + why + ")");
}

// The archive read back as tar reads it: member after member, each with
// the name, type, size and bytes the listing and the copy gave.
bool BackupArchiveWriter::readBack(std::uint64_t& budget)
{
    if (!inMember_) {
        while (next_ < members_.size() && members_[next_].skipped) ++next_;
        TarMember found;
        const TarReader::Result r = reader_->next(found);
        if (r == TarReader::Result::Damaged) return misread(reader_->problem());
        if (r == TarReader::Result::End) {
            if (next_ != members_.size()) return misread("it ends before " + members_[next_].tar.name);
            phase_ = Phase::Complete;
            done_ = total_.load();
            budget = 0;
            return true;
        }
        if (next_ == members_.size()) return misread("it holds more members than were written");
        const TarMember& want = members_[next_].tar;
        if (found.name != want.name || found.directory != want.directory || found.size != want.size)
            return misread(found.name + " where " + want.name + " was written");
        if (want.directory) {
            ++next_;
            return true;
        }
        inMember_ = true;
        left_ = tarPadded(want.size);
        checksum_ = BackupChecksum{};
    }
    const TarMember& want = members_[next_].tar;
    while (left_ > 0 && budget > 0) {
        bool hole = false;
        const std::size_t n = pull(back_, std::min(left_, budget), buffer_, hole);
        if (n == 0) return misread("it ends inside " + want.name);
        const std::uint64_t position = tarPadded(want.size) - left_;
        const std::size_t content = std::size_t(std::min<std::uint64_t>(n, want.size - std::min(want.size, position)));
        if (hole) checksum_.addZeros(content);
        else checksum_.add(buffer_.data(), content);
        left_ -= n;
        budget -= std::min<std::uint64_t>(budget, n);
        done_ += n;
    }
    if (left_ > 0) return true;
    if (checksum_.value() != members_[next_].checksum) return misread("the bytes of " + want.name + " differ");
    inMember_ = false;
    ++next_;
    return true;
}

void BackupArchiveWriter::discard(bool keepNamed)
{
    // The archive goes while its lock is held (but for a finished one,
    // whose call returned after the backup was abandoned): under its
    // temporary name, or under its final one when that is still the file
    // written.
    const bool named = phase_ == Phase::Named || phase_ == Phase::Finished;
    if (stepHook_ && (named ? !keepNamed : !temp_.empty())) stepHook_("archive removed");
    if (named && !keepNamed) {
        const std::string name = fs::path(finalPath_).filename().string();
        struct stat there {};
        if (::fstatat(directoryFd_, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0 && there.st_dev == device_ &&
            there.st_ino == inode_)
            ::unlinkat(directoryFd_, name.c_str(), 0);
    } else if (!named && !temp_.empty()) {
        ::unlinkat(directoryFd_, temp_.filename().c_str(), 0);
    }
    temp_.clear();
    if (phase_ != Phase::Finished) phase_ = Phase::None;
    file_.close();
    if (directories_) directories_->close();
    reader_.reset();
    for (int* fd : {&out_, &back_, &root_, &directoryFd_})
        if (*fd >= 0) ::close(*fd);
    out_ = back_ = root_ = directoryFd_ = -1;
    spool_ = BackupSpool{};
}

}  // namespace data
