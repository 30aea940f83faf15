// The backup archive of the data directory (see backup_archive.h).
#include "data/backup_archive.h"

#include "data/backup_checksum.h"
#include "data/backup_partials.h"
#include "data/backup_write_behind.h"
#include "data/tar_format.h"
#include "platform/files/database_hold.h"
#include "platform/files/transaction.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"
#include "platform/values/logical_thread.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <map>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace data {

namespace fs = std::filesystem;

namespace {

// The bytes moved by one read or write: large enough that the calls cost
// little beside the copy, small enough to stay in the processor's cache
// between the read, the checksum and the write.
constexpr std::size_t Chunk = 256 << 10;

// How long the backup tries to hold every database at once while writers
// keep committing, and how often a file written during its copy is copied
// again before the backup is refused.
constexpr auto HoldingTime = std::chrono::seconds(30);
constexpr int Copies = 4;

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

// What a file is to the backup (see backup_archive.h): how it is read,
// and when it is left out.
enum class Kind {
    Plain,          // read through a descriptor of its own
    Database,       // held, and read through its hold
    Journal,        // "<database>-journal": left out while a writer has it
    SuperJournal,   // beside the anchor: left out when it went meanwhile
};

// What tells a file written since: its size, and its modification and
// change times to the nanosecond.
struct Stamp {
    off_t size = -1;
    timespec modified{}, changed{};
    Stamp() = default;
    explicit Stamp(const struct stat& st) : size(st.st_size), modified(st.st_mtim), changed(st.st_ctim) {}
    bool operator==(const Stamp& o) const
    {
        return size == o.size && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// One entry of the data directory as the listing saw it.
struct Entry {
    TarMember tar;
    std::string base;    // its own name in its directory
    int parent = -1;     // the index of its directory's entry; -1: the data directory
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t checksum = 0;   // of the bytes copied into the archive
    Kind kind = Kind::Plain;
    int hold = -1;       // a database's hold (State::holds)
    int database = -1;   // a journal's database entry
    bool skipped = false;   // left out of the archive
};

bool isSuperJournal(const std::string& name)
{
    return name.starts_with(std::string(platform::TransactionAnchorName) + "-mj");
}

// A journal or a super-journal: writers make and remove them.
bool comesAndGoes(const std::string& name) { return name.ends_with("-journal") || isSuperJournal(name); }

// The descriptors a backup may need (one per held database and its mark):
// the soft limit raised to the hard one.
void allowManyDescriptors()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

bool zeros(const char* bytes, std::size_t n)
{
    return std::all_of(bytes, bytes + n, [](char c) { return c == 0; });
}

}  // namespace

// The steps of a backup:
//
//   start():  Holding  -> each database marked and held, and every member
//                         listed with device, inode, type, size, in one walk
//                         (the program's own temporaries left out);
//                         a writer committing: every hold let go, and the
//                         next step (or start itself) walks again;
//                         the partial archives of killed backups removed;
//                         the temporary archive made locked, then named
//                                                       "archive made"
//   step():   Holding  -> (while a writer commits) the walk again, after a
//                         pause that lets the writer finish
//             Writing  -> each member opened relative to its directory's
//                         descriptor, checked against the listing, copied
//                         and its checksum taken in the same pass; the
//                         archive written out to disk behind the copy; a
//                         file written during its copy copied again; the
//                         holds let go once the last member is written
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
    enum class Phase { Holding, Writing, Syncing, ReadingBack, Complete };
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
    // The holds of the databases, and their marks by relative path (kept
    // from one walk to the next, so writers that wait see them throughout).
    std::vector<std::unique_ptr<platform::DatabaseHold>> holds;
    std::map<std::string, platform::BackupMark> marks;
    bool busy = false;           // the walk met a writer's commit
    std::chrono::steady_clock::time_point holdUntil;
    // The member being copied: read so far, its stamp when its copy began,
    // and the archive as it was before its header (to copy it again).
    bool copying = false;
    std::uint64_t position = 0;
    Stamp stamp;
    int copies = 0;
    std::uint64_t memberStart = 0, doneAtStart = 0;
    BackupWriteBehind behindAtStart;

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
        // From the start: the duplicate shares the position an earlier walk left.
        ::rewinddir(dir);
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        std::map<std::string, int> here;   // this directory's files: their entries
        for (const std::string& name : names) {
            const std::string rel = relative + name;
            struct stat st {};
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT && comesAndGoes(name)) continue;
                return fail(platform::programText(rel) + " cannot be read: " + std::strerror(errno));
            }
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
                if (!classify(fd, names, here, m)) return false;
                here[name] = int(members.size());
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

    // What the file `m` is (backup_archive.h). A database is marked and
    // held, and `m` takes its size and time as held. False when it cannot be
    // held: at all (problem set), or not now (busy: a writer commits).
    bool classify(int fd, const std::vector<std::string>& names, const std::map<std::string, int>& here, Entry& m)
    {
        const std::string& name = m.base;
        const bool anchor = name == platform::TransactionAnchorName;
        if (anchor || std::binary_search(names.begin(), names.end(), name + ".lck")) {
            m.kind = Kind::Database;
            if (!anchor) {
                auto [mark, made] = marks.try_emplace(m.tar.name);
                if (made && !mark->second.take(fd, name + ".lck")) marks.erase(mark);
            }
            auto hold = std::make_unique<platform::DatabaseHold>();
            struct stat st {};
            if (!hold->open(fd, name, m.device, m.inode)) {
                // Put in another's place since the walk read it: walk again.
                if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != m.inode ||
                    st.st_dev != m.device)
                    return busy = true, false;
                return fail(platform::programText(m.tar.name) + " cannot be read: " + std::strerror(errno));
            }
            switch (hold->lockShared()) {
            case platform::DatabaseHold::Lock::Taken: break;
            case platform::DatabaseHold::Lock::Busy: return busy = true, false;
            case platform::DatabaseHold::Lock::Failed:
                return fail(platform::programText(m.tar.name) + " cannot be held for reading");
            }
            // As held, no writer changes it any more.
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != m.inode ||
                st.st_dev != m.device || hold->size() != st.st_size)
                return busy = true, false;
            m.tar.size = std::uint64_t(st.st_size);
            m.tar.modified = st.st_mtime;
            m.hold = int(holds.size());
            holds.push_back(std::move(hold));
        } else if (name.ends_with("-journal")) {
            const auto d = here.find(name.substr(0, name.size() - 8));
            if (d != here.end() && members[std::size_t(d->second)].kind == Kind::Database) {
                m.kind = Kind::Journal;
                m.database = d->second;
            }
        } else if (isSuperJournal(name)) {
            m.kind = Kind::SuperJournal;
        }
        return true;
    }

    // Every database held and every entry listed, in one walk (path order:
    // each directory's names sorted, depth first). A writer that is
    // committing refuses a hold: every hold is let go, so that its commit
    // can end, and the next step walks again (phase Holding), until
    // HoldingTime has passed.
    bool holdAndList()
    {
        busy = false;
        members.clear();
        total = 0;
        if (list(root, -1, "")) {
            total = 2 * (total + 2 * TarBlock);   // written once, read back once
            phase = Phase::Writing;
            return true;
        }
        holds.clear();
        members.clear();
        total = 0;
        if (!busy) return false;
        if (std::chrono::steady_clock::now() >= holdUntil)
            return fail("the data files are being written without a pause, so they cannot be held at one moment "
                        "for the backup: make it again when the stations are less busy");
        phase = Phase::Holding;
        return true;
    }

    bool holdAgain(std::uint64_t& budget)
    {
        budget = 0;
        // The writer's commit ends meanwhile.
        if (!platform::waitLettingOthersRun(2)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return holdAndList();
    }

    void letGo()
    {
        holds.clear();
        marks.clear();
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
            if (m.kind == Kind::Journal && journalInUse(m)) return leaveOut();
            struct stat st {};
            if (m.kind == Kind::Database) {
                if (::fstatat(dir, m.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return changed(m);
            } else {
                // O_NONBLOCK: a fifo put in the file's place must not hang the backup.
                in = ::openat(dir, m.base.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (in < 0 && errno == ENOENT && m.kind != Kind::Plain) return leaveOut();
                if (in < 0 || ::fstat(in, &st) != 0) return changed(m);
                ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
            }
            if (!S_ISREG(st.st_mode) || st.st_dev != m.device || st.st_ino != m.inode ||
                std::uint64_t(st.st_size) != m.tar.size)
                return changed(m);
            stamp = Stamp(st);
            left = m.tar.size;
            position = 0;
            checksum = BackupChecksum{};
            copying = true;
            memberStart = offset;
            doneAtStart = done;
            behindAtStart = behind;
        }
        const std::string headers = tarHeaders(m.tar);
        if (!emit(headers.data(), headers.size())) return false;
        if (m.tar.directory) ++next;
        return true;
    }

    // A journal a writer is writing: its database's writer holds RESERVED.
    bool journalInUse(const Entry& m) { return holds[std::size_t(members[std::size_t(m.database)].hold)]->writerReserved(); }

    // The member's file as it is now (its stamp); false when it cannot be told.
    bool stampNow(const Entry& m, Stamp& now)
    {
        struct stat st {};
        const bool ok = m.kind == Kind::Database ? ::fstatat(chain.empty() ? root : chain.back().second,
                                                             m.base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0
                                                 : ::fstat(in, &st) == 0;
        now = Stamp(st);
        return ok;
    }

    void endCopy()
    {
        if (in >= 0) ::close(in);
        in = -1;
        copying = false;
        copies = 0;
    }

    // The archive as it was before the member's header.
    bool rewind()
    {
        if (in >= 0) ::close(in);
        in = -1;
        copying = false;
        if (::ftruncate(out, off_t(memberStart)) != 0 || ::lseek(out, off_t(memberStart), SEEK_SET) < 0)
            return cannotWrite();
        offset = memberStart;
        done = doneAtStart;
        behind = behindAtStart;
        return true;
    }

    // The member is not in the archive (a journal a writer has, or one
    // that went): the read-back passes over it.
    bool leaveOut()
    {
        Entry& m = members[next];
        m.skipped = true;
        total -= std::min(total, 2 * (tarHeaders(m.tar).size() + tarPadded(m.tar.size)));
        endCopy();
        ++next;
        return true;
    }

    // Up to `limit` next bytes of the member: from its hold, or through its
    // descriptor (`hole` as pull()).
    std::size_t read(const Entry& m, std::uint64_t limit, bool& hole)
    {
        if (m.kind != Kind::Database) return pull(in, limit, buffer, hole);
        hole = false;
        const std::size_t n = std::size_t(std::min<std::uint64_t>(limit, buffer.size()));
        return holds[std::size_t(m.hold)]->read(buffer.data(), int(n), std::int64_t(position)) ? n : 0;
    }

    bool copy(std::uint64_t& budget)
    {
        Entry& m = members[next];
        while (left > 0 && budget > 0) {
            bool hole = false;
            const std::size_t n = read(m, std::min(left, budget), hole);
            if (n == 0) return changed(m);
            if (hole) {
                checksum.addZeros(n);
                if (!skip(n)) return false;
            } else {
                checksum.add(buffer.data(), n);
                if (!emit(buffer.data(), n)) return false;
            }
            left -= n;
            position += n;
            budget -= std::min<std::uint64_t>(budget, n);
        }
        if (left > 0) return true;
        // Written during its copy: the archive is rewound to its header and
        // the file copied again (the next step), a few times at most.
        Stamp now;
        if (!stampNow(m, now)) return changed(m);
        if (!(now == stamp)) {
            if (!rewind()) return false;
            if (++copies < Copies) return true;
            return fail(platform::programText(m.tar.name) + " in the data directory was written during each of " +
                        std::to_string(Copies) + " copies of it: make the backup again when it is not in use");
        }
        // A writer took the journal meanwhile: it is the writer's, not one to
        // restore.
        if (m.kind == Kind::Journal && journalInUse(m)) return rewind() && leaveOut();
        const std::size_t pad = std::size_t(tarPadded(m.tar.size) - m.tar.size);
        const char padding[TarBlock] = {};
        if (pad && !emit(padding, pad)) return false;
        m.checksum = checksum.value();
        endCopy();
        ++next;
        return true;
    }

    bool write(std::uint64_t& budget)
    {
        if (copying) return copy(budget);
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
        // Every byte is in the archive: the writers go on.
        letGo();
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
            while (next < members.size() && members[next].skipped) ++next;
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
    allowManyDescriptors();
    s_->holdUntil = std::chrono::steady_clock::now() + HoldingTime;
    if (!s_->holdAndList()) {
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
    return true;
}

bool BackupArchive::step(std::uint64_t bytes)
{
    State& s = *s_;
    if (s.out < 0) return s.fail(s.problem.empty() ? "no backup started" : s.problem);
    while (bytes > 0 && s.phase != State::Phase::Complete) {
        const bool ok = s.phase == State::Phase::Holding   ? s.holdAgain(bytes)
                        : s.phase == State::Phase::Writing ? s.write(bytes)
                        : s.phase == State::Phase::Syncing ? s.sync(bytes)
                                                           : s.readBack(bytes);
        if (!ok) {
            abandon();
            return false;
        }
    }
    return true;
}

bool BackupArchive::held() const { return s_->phase == State::Phase::Writing && s_->out >= 0; }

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
    s.letGo();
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
