// The backup archive of the data directory (see backup_archive.h).
#include "data/backup_archive.h"

#include "data/tar_format.h"
#include "platform/system/paths.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t Chunk = 1 << 20;
using Digest = std::array<unsigned char, crypto_generichash_BYTES>;

// The digest of a member's bytes, taken block by block (64 KiB from the
// member's start): a block of zeros adds the one byte 0, any other adds 1
// and its bytes. The same bytes give the same digest however they arrive,
// read or known to be a hole, so a sparse file's holes are never read.
class ContentDigest {
public:
    static constexpr std::size_t BlockSize = 64 << 10;
    ContentDigest() { crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES); }
    void add(const char* bytes, std::size_t n)
    {
        while (n > 0) {
            const std::size_t take = std::min(n, BlockSize - filled_);
            std::memcpy(block_.data() + filled_, bytes, take);
            filled_ += take;
            bytes += take;
            n -= take;
            if (filled_ == BlockSize) flush();
        }
    }
    void addZeros(std::uint64_t n)
    {
        while (n > 0) {
            if (filled_ == 0 && n >= BlockSize) {
                tag(0);
                n -= BlockSize;
                continue;
            }
            const std::size_t take = std::size_t(std::min<std::uint64_t>(n, BlockSize - filled_));
            std::memset(block_.data() + filled_, 0, take);
            filled_ += take;
            n -= take;
            if (filled_ == BlockSize) flush();
        }
    }
    Digest final()
    {
        if (filled_ > 0) flush();
        Digest d{};
        crypto_generichash_final(&state_, d.data(), d.size());
        return d;
    }

private:
    void tag(unsigned char t) { crypto_generichash_update(&state_, &t, 1); }
    void flush()
    {
        if (std::all_of(block_.begin(), block_.begin() + std::ptrdiff_t(filled_), [](char c) { return c == 0; })) {
            tag(0);
        } else {
            tag(1);
            crypto_generichash_update(&state_, reinterpret_cast<unsigned char*>(block_.data()), filled_);
        }
        filled_ = 0;
    }
    crypto_generichash_state state_{};
    std::vector<char> block_ = std::vector<char>(BlockSize);
    std::size_t filled_ = 0;
};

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
    Digest digest{};     // of the bytes copied into the archive (ContentDigest)
};

bool zeros(const char* bytes, std::size_t n)
{
    return std::all_of(bytes, bytes + n, [](char c) { return c == 0; });
}

}  // namespace

// The steps of a backup:
//
//   start():  Listing  -> the members, each with device, inode, type, size
//   step():   Writing  -> each member opened relative to its directory's
//                         descriptor, checked against the listing, copied
//             ReadingBack -> the archive parsed as tar does, every member's
//                         name, type, size and bytes compared with the listing
//             Complete
//   finish(): the archive takes its final name
struct BackupArchive::State {
    enum class Phase { Writing, ReadingBack, Complete };
    std::string data, target, problem, finalPath;
    fs::path temp;
    std::vector<Entry> members;
    Phase phase = Phase::Writing;
    std::size_t next = 0;        // the member to write, or to read back, next
    int root = -1;               // the data directory
    std::vector<std::pair<int, int>> chain;   // open directories: entry index, descriptor
    int out = -1, in = -1;       // the archive; the file being copied
    std::uint64_t offset = 0;    // the archive's length so far
    std::uint64_t left = 0;      // bytes of the current file still to copy
    std::unique_ptr<ContentDigest> hash;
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
        return true;
    }

    // n zeros at the archive's end, as a hole.
    bool skip(std::uint64_t n)
    {
        if (::lseek(out, off_t(n), SEEK_CUR) < 0) return cannotWrite();
        offset += n;
        done += n;
        return true;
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
            hash = std::make_unique<ContentDigest>();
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
                hash->addZeros(n);
                if (!skip(n)) return false;
            } else {
                hash->add(buffer.data(), n);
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
        m.digest = hash->final();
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
        // The end blocks, the archive's length (its end may be a hole) and
        // the bytes on disk before it is read back.
        const char end[2 * TarBlock] = {};
        if (!emit(end, sizeof end)) return false;
        if (::ftruncate(out, off_t(offset)) != 0 || ::fsync(out) != 0) return cannotWrite();
        closeChain(0);
        back = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (back < 0) return fail("the archive cannot be read back");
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
            hash = std::make_unique<ContentDigest>();
        }
        const TarMember& want = members[next].tar;
        while (left > 0 && budget > 0) {
            bool hole = false;
            const std::size_t n = pull(back, std::min(left, budget), buffer, hole);
            if (n == 0) return misread("it ends inside " + want.name);
            const std::uint64_t position = tarPadded(want.size) - left;
            const std::size_t content = std::size_t(std::min<std::uint64_t>(n, want.size - std::min(want.size, position)));
            if (hole) hash->addZeros(content);
            else hash->add(buffer.data(), content);
            left -= n;
            budget -= std::min<std::uint64_t>(budget, n);
            done += n;
        }
        if (left > 0) return true;
        const Digest digest = hash->final();
        if (digest != members[next].digest) return misread("the bytes of " + want.name + " differ");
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
    if (sodium_init() < 0) return s_->fail("no hash available");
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
    s_->out = platform::createBeside(s_->finalPath, s_->temp, 0660);
    if (s_->out < 0) {
        const std::string why = std::strerror(errno);
        abandon();
        return s_->fail("the backup directory " + backupDirectory + " cannot be written: " + why);
    }
    // Written once, read back once.
    s_->total = 2 * (s_->total + 2 * TarBlock);
    return true;
}

bool BackupArchive::step(std::uint64_t bytes)
{
    State& s = *s_;
    if (s.out < 0) return s.fail(s.problem.empty() ? "no backup started" : s.problem);
    while (bytes > 0 && s.phase != State::Phase::Complete) {
        const bool ok = s.phase == State::Phase::Writing ? s.write(bytes) : s.readBack(bytes);
        if (!ok) {
            abandon();
            return false;
        }
    }
    return true;
}

bool BackupArchive::written() const { return s_->phase == State::Phase::Complete; }

int BackupArchive::percent() const
{
    return s_->total ? int(std::min<std::uint64_t>(s_->done * 100 / s_->total, 100)) : 0;
}

bool BackupArchive::finish()
{
    State& s = *s_;
    if (s.phase != State::Phase::Complete) return s.fail("the archive is not complete");
    const bool closed = ::close(s.out) == 0;
    s.out = -1;
    if (!closed) return s.fail("the archive cannot be written");
    // Never over an earlier backup, even one made in the same second.
    const std::string stem = s.finalPath.substr(0, s.finalPath.size() - 4);
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + ".tar" : stem + "-" + std::to_string(n) + ".tar";
        if (::link(s.temp.c_str(), name.c_str()) == 0) {
            ::unlink(s.temp.c_str());
            s.temp.clear();
            s.finalPath = name;
            abandon();
            return true;
        }
        if (errno != EEXIST || n > 1000) return s.fail(std::string("the archive cannot be named: ") + std::strerror(errno));
    }
}

void BackupArchive::abandon()
{
    State& s = *s_;
    for (int* fd : {&s.in, &s.out, &s.back, &s.root})
        if (*fd >= 0) ::close(*fd);
    s.in = s.out = s.back = s.root = -1;
    s.closeChain(0);
    s.reader.reset();
    if (!s.temp.empty()) ::unlink(s.temp.c_str());
    s.temp.clear();
}

const std::string& BackupArchive::problem() const { return s_->problem; }
const std::string& BackupArchive::archivePath() const { return s_->finalPath; }

}  // namespace data
