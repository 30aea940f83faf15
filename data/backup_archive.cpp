// The backup archive of the data directory (see backup_archive.h).
#include "data/backup_archive.h"

#include "data/backup_checksum.h"
#include "data/backup_partials.h"
#include "data/backup_write_behind.h"
#include "data/tar_format.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace fs = std::filesystem;

namespace {

// The bytes moved by one read or write: large enough that the calls cost
// little beside the copy, small enough to stay in the processor's cache
// between the read, the checksum and the write.
constexpr std::size_t Chunk = 256 << 10;

std::function<void(std::string_view)>& durabilityProbe()
{
    static std::function<void(std::string_view)> probe;
    return probe;
}

void tell(std::string_view step)
{
    if (durabilityProbe()) durabilityProbe()(step);
}

std::pair<std::string, int>& durabilityFault()
{
    static std::pair<std::string, int> fault;
    return fault;
}

// True, with errno set, when a test makes the step fail.
bool refused(std::string_view step)
{
    if (durabilityFault().first.empty() || durabilityFault().first != step) return false;
    errno = durabilityFault().second;
    return true;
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

// Up to `limit` next bytes of fd: a run inside a hole (zeros, skipped
// without reading: `hole` set) or bytes read into `buffer`. 0 when the file
// ends or cannot be read.
std::size_t pull(int fd, std::uint64_t limit, std::vector<char>& buffer, bool& hole)
{
    limit = std::min<std::uint64_t>(limit, buffer.size());
    hole = false;
    const off_t here = ::lseek(fd, 0, SEEK_CUR);
    if (here >= 0) {
        off_t data = ::lseek(fd, here, SEEK_DATA);
        struct stat st {};
        if (data < 0 && errno == ENXIO && ::fstat(fd, &st) == 0) data = std::max<off_t>(st.st_size, here);
        if (data > here) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>(limit, std::uint64_t(data - here)));
            hole = true;
            return ::lseek(fd, here + off_t(n), SEEK_SET) < 0 ? 0 : n;
        }
        // Data here, or a file system that cannot tell: the bytes are read.
        if (::lseek(fd, here, SEEK_SET) < 0) return 0;
    }
    return readExactly(fd, buffer.data(), std::size_t(limit)) ? std::size_t(limit) : 0;
}

// One entry of the data directory as the listing saw it.
struct Entry {
    TarMember tar;
    std::string base;    // its own name in its directory
    int parent = -1;     // the index of its directory's entry; -1: the data directory
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t checksum = 0;   // of the bytes copied into the archive
};

bool zeros(const char* bytes, std::size_t n)
{
    return std::all_of(bytes, bytes + n, [](char c) { return c == 0; });
}

}  // namespace

// The steps of a backup:
//
//   start():  Listing  -> the members, each with device, inode, type, size
//                         (the program's own temporaries left out);
//                         the partial archives of killed backups removed;
//                         the temporary archive made locked, then named
//                                                       "archive made"
//   step():   Writing  -> each member opened relative to its directory's
//                         descriptor, checked against the listing, copied
//                         and its checksum taken in the same pass; the
//                         archive written out to disk behind the copy
//             Syncing  -> what is left written out, a range a step, then
//                         fdatasync()                   "archive synced"
//             ReadingBack -> the archive parsed as tar does, every member's
//                         name, type, size and checksum compared with the
//                         listing and the copy
//             Complete
//   finish(): the archive takes its final name          "archive named"
//             the backup directory synced               "directory synced"
//             (the caller may now record the backup)
struct BackupArchive::State {
    enum class Phase { Writing, Syncing, ReadingBack, Complete };
    std::string data, target, problem, finalPath;
    fs::path temp;
    bool named = false;          // the archive has its final name
    int targetFd = -1;           // the backup directory
    std::vector<Entry> members;
    Phase phase = Phase::Writing;
    std::size_t next = 0;        // the member to write, or to read back, next
    int root = -1;               // the data directory
    std::vector<std::pair<int, int>> chain;   // open directories: entry index, descriptor
    int out = -1, in = -1;       // the archive; the file being copied
    std::uint64_t offset = 0;    // the archive's length so far
    std::uint64_t left = 0;      // bytes of the current file still to copy
    BackupChecksum checksum;     // of the member being copied, or read back
    BackupWriteBehind behind;
    std::uint64_t total = 0, done = 0;
    int back = -1;               // the archive, read back
    bool inMember = false;       // reading a member's bytes back
    std::unique_ptr<TarReader> reader;
    std::vector<char> buffer = std::vector<char>(Chunk);

    bool fail(const std::string& why)
    {
        problem = why;
        return false;
    }

    bool changed(const Entry& e)
    {
        const std::string name = e.tar.directory ? e.tar.name.substr(0, e.tar.name.size() - 1) : e.tar.name;
        return fail(platform::programText(name) +
                    " in the data directory changed during the backup (it is not what was listed, or it cannot be "
                    "read): make the backup again");
    }

    bool cannotWrite() { return fail(std::string("the archive cannot be written: ") + std::strerror(errno)); }

    // Every entry below the directory `fd` (entry `parent`), depth first;
    // false on an entry that is neither a file nor a directory.
    bool list(int fd, int parent, const std::string& relative)
    {
        const int listed = ::dup(fd);
        DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!dir) {
            if (listed >= 0) ::close(listed);
            return fail(platform::programText(relative.empty() ? data : relative) +
                        " cannot be read: " + std::strerror(errno));
        }
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string rel = relative + name;
            struct stat st {};
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return fail(platform::programText(rel) + " cannot be read: " + std::strerror(errno));
            // The program's own temporaries (an INI file's write that a kill
            // cut short) are never the data itself.
            if (S_ISREG(st.st_mode) && platform::isTemporaryName(name)) continue;
            Entry m;
            m.base = name;
            m.parent = parent;
            m.device = st.st_dev;
            m.inode = st.st_ino;
            m.tar.modified = st.st_mtime;
            if (S_ISDIR(st.st_mode)) {
                m.tar.name = rel + "/";
                m.tar.directory = true;
                members.push_back(m);
                total += tarHeaders(m.tar).size();
                const int index = int(members.size() - 1);
                const int sub = openDirectory(fd, index);
                if (sub < 0) return changed(members[std::size_t(index)]);
                const bool ok = list(sub, index, rel + "/");
                ::close(sub);
                if (!ok) return false;
            } else if (S_ISREG(st.st_mode)) {
                m.tar.name = rel;
                m.tar.size = std::uint64_t(st.st_size);
                members.push_back(m);
                total += tarHeaders(m.tar).size() + tarPadded(m.tar.size);
            } else {
                return fail(platform::programText(rel) + " in the data directory is " +
                            (S_ISLNK(st.st_mode) ? "a symbolic link" : "neither a file nor a directory") +
                            ": remove it before a backup");
            }
        }
        return true;
    }

    // The directory of entry `index`, opened in `fd` without following a
    // link and checked to be the one listed; -1 otherwise.
    int openDirectory(int fd, int index)
    {
        const Entry& e = members[std::size_t(index)];
        const int sub = ::openat(fd, e.base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (sub >= 0 && ::fstat(sub, &st) == 0 && S_ISDIR(st.st_mode) && st.st_dev == e.device && st.st_ino == e.inode)
            return sub;
        if (sub >= 0) ::close(sub);
        return -1;
    }

    void closeChain(std::size_t keep)
    {
        while (chain.size() > keep) {
            ::close(chain.back().second);
            chain.pop_back();
        }
    }

    // The descriptor of entry `index`'s directory, every directory on the way
    // opened from the one before and checked against the listing; -1 when
    // one of them changed.
    int directoryOf(int index)
    {
        std::vector<int> path;
        for (int d = members[std::size_t(index)].parent; d >= 0; d = members[std::size_t(d)].parent) path.push_back(d);
        std::reverse(path.begin(), path.end());
        std::size_t same = 0;
        while (same < chain.size() && same < path.size() && chain[same].first == path[same]) ++same;
        closeChain(same);
        for (std::size_t i = same; i < path.size(); ++i) {
            const int sub = openDirectory(chain.empty() ? root : chain.back().second, path[i]);
            if (sub < 0) {
                changed(members[std::size_t(path[i])]);
                return -1;
            }
            chain.emplace_back(path[i], sub);
        }
        return chain.empty() ? root : chain.back().second;
    }

    // Writes bytes at the archive's end; a run of zeros is left as a hole,
    // so the archive of a sparse file takes no more room than the file.
    bool emit(const char* bytes, std::size_t n)
    {
        if (zeros(bytes, n)) return skip(n);
        if (!writeAll(out, bytes, n)) return cannotWrite();
        offset += n;
        done += n;
        return behind.advance(offset) || cannotWrite();
    }

    // n zeros at the archive's end, as a hole.
    bool skip(std::uint64_t n)
    {
        if (::lseek(out, off_t(n), SEEK_CUR) < 0) return cannotWrite();
        offset += n;
        done += n;
        return behind.advance(offset) || cannotWrite();
    }

    bool beginMember()
    {
        Entry& m = members[next];
        const int dir = directoryOf(int(next));
        if (dir < 0) return false;
        if (m.tar.directory) {
            const int self = openDirectory(dir, int(next));
            if (self < 0) return changed(m);
            ::close(self);
        } else {
            // O_NONBLOCK: a fifo put in the file's place must not hang the backup.
            in = ::openat(dir, m.base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            struct stat st {};
            if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != m.device ||
                st.st_ino != m.inode || std::uint64_t(st.st_size) != m.tar.size)
                return changed(m);
            left = m.tar.size;
            checksum = BackupChecksum{};
            ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
        }
        const std::string headers = tarHeaders(m.tar);
        if (!emit(headers.data(), headers.size())) return false;
        if (m.tar.directory) ++next;
        return true;
    }

    bool copy(std::uint64_t& budget)
    {
        Entry& m = members[next];
        while (left > 0 && budget > 0) {
            bool hole = false;
            const std::size_t n = pull(in, std::min(left, budget), buffer, hole);
            if (n == 0) return changed(m);
            if (hole) {
                checksum.addZeros(n);
                if (!skip(n)) return false;
            } else {
                checksum.add(buffer.data(), n);
                if (!emit(buffer.data(), n)) return false;
            }
            left -= n;
            budget -= std::min<std::uint64_t>(budget, n);
        }
        if (left > 0) return true;
        struct stat st {};
        if (::fstat(in, &st) != 0 || std::uint64_t(st.st_size) != m.tar.size) return changed(m);
        const std::size_t pad = std::size_t(tarPadded(m.tar.size) - m.tar.size);
        const char padding[TarBlock] = {};
        if (pad && !emit(padding, pad)) return false;
        m.checksum = checksum.value();
        ::close(in);
        in = -1;
        ++next;
        return true;
    }

    bool write(std::uint64_t& budget)
    {
        if (in >= 0) return copy(budget);
        if (next < members.size()) {
            const std::uint64_t before = done;
            if (!beginMember()) return false;
            budget -= std::min<std::uint64_t>(budget, done - before);
            return true;
        }
        // The end blocks and the archive's length (its end may be a hole).
        const char end[2 * TarBlock] = {};
        if (!emit(end, sizeof end)) return false;
        if (::ftruncate(out, off_t(offset)) != 0) return cannotWrite();
        closeChain(0);
        phase = Phase::Syncing;
        return true;
    }

    // The bytes on disk before the archive is read back: one range written
    // out a step, then the sync of what is left (the last ranges are already
    // on their way, so it is short).
    bool sync(std::uint64_t& budget)
    {
        budget = 0;
        bool drained = false;
        if (!behind.drain(offset, drained)) return cannotWrite();
        if (!drained) return true;
        if (refused("archive synced") || ::fdatasync(out) != 0) return cannotWrite();
        tell("archive synced");
        // Read back through its name, which must still be the file written.
        back = ::openat(targetFd, temp.filename().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat written {}, read {};
        if (back < 0 || ::fstat(out, &written) != 0 || ::fstat(back, &read) != 0 || written.st_dev != read.st_dev ||
            written.st_ino != read.st_ino)
            return fail("the archive cannot be read back");
        ::posix_fadvise(back, 0, 0, POSIX_FADV_SEQUENTIAL);
        reader = std::make_unique<TarReader>(back);
        next = 0;
        phase = Phase::ReadingBack;
        return true;
    }

    bool misread(const std::string& why)
    {
        return fail("the archive read back does not hold what was written (" + why + ")");
    }

    // The archive read back as tar reads it: member after member, each
    // with the name, type, size and bytes the listing and the copy gave.
    bool readBack(std::uint64_t& budget)
    {
        if (!inMember) {
            TarMember found;
            const TarReader::Result r = reader->next(found);
            if (r == TarReader::Result::Damaged) return misread(reader->problem());
            if (r == TarReader::Result::End) {
                if (next != members.size()) return misread("it ends before " + members[next].tar.name);
                phase = Phase::Complete;
                done = total;
                return true;
            }
            if (next == members.size()) return misread("it holds more members than were written");
            const TarMember& want = members[next].tar;
            if (found.name != want.name || found.directory != want.directory || found.size != want.size)
                return misread(found.name + " where " + want.name + " was written");
            if (want.directory) {
                ++next;
                return true;
            }
            inMember = true;
            left = tarPadded(want.size);
            checksum = BackupChecksum{};
        }
        const TarMember& want = members[next].tar;
        while (left > 0 && budget > 0) {
            bool hole = false;
            const std::size_t n = pull(back, std::min(left, budget), buffer, hole);
            if (n == 0) return misread("it ends inside " + want.name);
            const std::uint64_t position = tarPadded(want.size) - left;
            const std::size_t content = std::size_t(std::min<std::uint64_t>(n, want.size - std::min(want.size, position)));
            if (hole) checksum.addZeros(content);
            else checksum.add(buffer.data(), content);
            left -= n;
            budget -= std::min<std::uint64_t>(budget, n);
            done += n;
        }
        if (left > 0) return true;
        if (checksum.value() != members[next].checksum) return misread("the bytes of " + want.name + " differ");
        inMember = false;
        ++next;
        return true;
    }
};

BackupArchive::BackupArchive() : s_(std::make_unique<State>()) {}
BackupArchive::~BackupArchive() { abandon(); }

bool BackupArchive::start(const std::string& dataDirectory, const std::string& backupDirectory)
{
    abandon();
    *s_ = State{};
    std::error_code ec, ec2;
    const fs::path data = fs::canonical(platform::resolvePath(dataDirectory), ec);
    if (ec || !fs::is_directory(data)) return s_->fail("the data directory " + dataDirectory + " does not exist");
    const fs::path target = fs::canonical(platform::resolvePath(backupDirectory), ec2);
    if (ec2 || !fs::is_directory(target))
        return s_->fail("the backup directory " + backupDirectory + " does not exist");
    const std::string targetText = target.string() + "/", dataText = data.string() + "/";
    if (targetText.rfind(dataText, 0) == 0)
        return s_->fail("the backup directory must not lie inside the data directory");
    s_->data = data.string();
    s_->target = target.string();
    s_->root = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (s_->root < 0) return s_->fail("the data directory " + dataDirectory + " cannot be read");
    if (!s_->list(s_->root, -1, "")) {
        abandon();
        return false;
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    s_->finalPath = s_->target + "/tarvel-backup-" + stamp + ".tar";
    s_->targetFd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s_->targetFd >= 0) removePartialArchives(s_->targetFd);
    // Locked from before it has its name: no other backup's sweep takes it.
    s_->out = s_->targetFd < 0 ? -1 : platform::createBeside(s_->finalPath, s_->temp, 0660);
    if (s_->out < 0) {
        const std::string why = std::strerror(errno);
        abandon();
        return s_->fail("the backup directory " + backupDirectory + " cannot be written: " + why);
    }
    tell("archive made");
    s_->behind = BackupWriteBehind(s_->out);
    // Written once, read back once.
    s_->total = 2 * (s_->total + 2 * TarBlock);
    return true;
}

bool BackupArchive::step(std::uint64_t bytes)
{
    State& s = *s_;
    if (s.out < 0) return s.fail(s.problem.empty() ? "no backup started" : s.problem);
    while (bytes > 0 && s.phase != State::Phase::Complete) {
        const bool ok = s.phase == State::Phase::Writing   ? s.write(bytes)
                        : s.phase == State::Phase::Syncing ? s.sync(bytes)
                                                           : s.readBack(bytes);
        if (!ok) {
            abandon();
            return false;
        }
    }
    return true;
}

bool BackupArchive::written() const { return s_->phase == State::Phase::Complete; }
bool BackupArchive::named() const { return s_->named; }

int BackupArchive::percent() const
{
    return s_->total ? int(std::min<std::uint64_t>(s_->done * 100 / s_->total, 100)) : 0;
}

bool BackupArchive::finish()
{
    State& s = *s_;
    if (s.phase != State::Phase::Complete) return s.fail("the archive is not complete");
    // Never over an earlier backup, even one made in the same second. The
    // lock is held until the name is given, so no other backup takes the
    // archive for a killed one's meanwhile.
    const std::string stem = s.finalPath.substr(0, s.finalPath.size() - 4);
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + ".tar" : stem + "-" + std::to_string(n) + ".tar";
        if (!refused("archive named") && nameArchive(s.targetFd, s.temp.filename(), fs::path(name).filename())) {
            s.temp.clear();
            s.finalPath = name;
            s.named = true;
            break;
        }
        if (errno != EEXIST || n > 1000) {
            // Nothing stays: the temporary goes.
            const std::string why = std::strerror(errno);
            abandon();
            return s.fail("the archive cannot be named: " + why);
        }
    }
    tell("archive named");
    if (refused("directory synced") || ::fsync(s.targetFd) != 0)
        return s.fail(std::string("the backup directory cannot be written to the disk: ") + std::strerror(errno));
    tell("directory synced");
    const bool closed = ::close(s.out) == 0;
    s.out = -1;
    if (!closed) return s.fail(std::string("the archive cannot be written: ") + std::strerror(errno));
    abandon();
    return true;
}

void BackupArchive::abandon()
{
    State& s = *s_;
    // The temporary goes while its lock is held.
    if (!s.temp.empty()) ::unlink(s.temp.c_str());
    s.temp.clear();
    for (int* fd : {&s.in, &s.out, &s.back, &s.root, &s.targetFd})
        if (*fd >= 0) ::close(*fd);
    s.in = s.out = s.back = s.root = s.targetFd = -1;
    s.closeChain(0);
    s.reader.reset();
}

const std::string& BackupArchive::problem() const { return s_->problem; }
const std::string& BackupArchive::archivePath() const { return s_->finalPath; }

void BackupArchive::setDurabilityProbe(std::function<void(std::string_view)> probe)
{
    durabilityProbe() = std::move(probe);
}

void BackupArchive::setDurabilityFault(std::string_view step, int errnum)
{
    durabilityFault() = {std::string(step), errnum};
}

}  // namespace data
