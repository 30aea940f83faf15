// The backup archive of the data directory (see backup_archive.h).
#include "data/backup_archive.h"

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

constexpr std::size_t Block = 512;

struct Member {
    std::string name;   // relative, '/' separated; a directory ends with '/'
    bool directory = false;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
};

void octal(char* field, std::size_t width, std::uint64_t value)
{
    // width - 1 digits and a NUL
    std::memset(field, '0', width - 1);
    field[width - 1] = '\0';
    for (std::size_t i = width - 1; i-- > 0 && value;) {
        field[i] = char('0' + (value & 7));
        value >>= 3;
    }
}

// The ustar header of a member; false when its name does not fit.
bool header(const Member& m, std::array<char, Block>& h)
{
    h.fill('\0');
    std::string name = m.name, prefix;
    if (name.size() > 100) {
        const std::size_t cut = name.rfind('/', name.size() - (m.directory ? 2 : 1));
        if (cut == std::string::npos || cut > 155 || name.size() - cut - 1 > 100) return false;
        prefix = name.substr(0, cut);
        name = name.substr(cut + 1);
    }
    std::memcpy(h.data(), name.data(), name.size());
    octal(h.data() + 100, 8, m.directory ? 0770 : 0660);
    octal(h.data() + 108, 8, 0);
    octal(h.data() + 116, 8, 0);
    octal(h.data() + 124, 12, m.directory ? 0 : m.size);
    octal(h.data() + 136, 12, std::uint64_t(std::max<std::int64_t>(m.modified, 0)));
    h[156] = m.directory ? '5' : '0';
    std::memcpy(h.data() + 257, "ustar", 6);
    std::memcpy(h.data() + 263, "00", 2);
    std::memcpy(h.data() + 345, prefix.data(), prefix.size());
    std::memset(h.data() + 148, ' ', 8);
    unsigned sum = 0;
    for (char c : h) sum += static_cast<unsigned char>(c);
    octal(h.data() + 148, 7, sum);
    h[155] = ' ';
    return true;
}

bool writeAll(int fd, const char* bytes, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= std::size_t(done);
    }
    return true;
}

bool readAll(int fd, char* bytes, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::read(fd, bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= std::size_t(done);
    }
    return true;
}

std::uint64_t padded(std::uint64_t size) { return (size + Block - 1) / Block * Block; }

}  // namespace

struct BackupArchive::State {
    std::string data, target, problem, finalPath;
    fs::path temp;
    std::vector<Member> members;
    std::size_t next = 0;        // the member to write next
    int out = -1, in = -1;       // the archive; the file being copied
    std::uint64_t left = 0;      // bytes of the current file still to copy
    crypto_hash_sha256_state hash{};
    std::uint64_t total = 0, done = 0;
    bool complete = false;

    bool fail(const std::string& why)
    {
        problem = why;
        return false;
    }

    // Every entry below `relative`, depth first; false on an entry that is
    // neither a file nor a directory.
    bool list(const std::string& relative)
    {
        const std::string path = data + (relative.empty() ? "" : "/" + relative);
        DIR* dir = ::opendir(path.c_str());
        if (!dir) return fail(platform::programText(path) + " cannot be read: " + std::strerror(errno));
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string rel = relative.empty() ? name : relative + "/" + name;
            struct stat st {};
            if (::lstat((data + "/" + rel).c_str(), &st) != 0)
                return fail(platform::programText(rel) + " cannot be read: " + std::strerror(errno));
            Member m;
            m.modified = st.st_mtime;
            if (S_ISDIR(st.st_mode)) {
                m.name = rel + "/";
                m.directory = true;
                members.push_back(m);
                total += Block;
                if (!list(rel)) return false;
            } else if (S_ISREG(st.st_mode)) {
                m.name = rel;
                m.size = std::uint64_t(st.st_size);
                members.push_back(m);
                total += Block + padded(m.size);
            } else {
                return fail(platform::programText(rel) + " in the data directory is " +
                            (S_ISLNK(st.st_mode) ? "a symbolic link" : "neither a file nor a directory") +
                            ": remove it before a backup");
            }
        }
        return true;
    }

    bool beginMember()
    {
        Member& m = members[next];
        std::array<char, Block> h;
        if (!header(m, h)) return fail(platform::programText(m.name) + ": the name is too long for the archive");
        if (!m.directory) {
            in = ::open((data + "/" + m.name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
            struct stat st {};
            if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || std::uint64_t(st.st_size) != m.size)
                return fail(platform::programText(m.name) + " changed or cannot be read");
            left = m.size;
            crypto_hash_sha256_init(&hash);
        }
        if (!writeAll(out, h.data(), Block)) return fail(std::string("the archive cannot be written: ") + std::strerror(errno));
        done += Block;
        if (m.directory) ++next;
        return true;
    }

    bool copy(std::uint64_t& budget)
    {
        char buffer[65536];
        while (left > 0 && budget > 0) {
            const std::size_t n = std::size_t(std::min<std::uint64_t>({left, sizeof buffer, budget}));
            if (!readAll(in, buffer, n)) return fail(platform::programText(members[next].name) + " changed or cannot be read");
            if (!writeAll(out, buffer, n)) return fail(std::string("the archive cannot be written: ") + std::strerror(errno));
            crypto_hash_sha256_update(&hash, reinterpret_cast<unsigned char*>(buffer), n);
            left -= n;
            budget -= std::min<std::uint64_t>(budget, n);
            done += n;
        }
        if (left > 0) return true;
        Member& m = members[next];
        const std::size_t pad = std::size_t(padded(m.size) - m.size);
        const char zeros[Block] = {};
        if (pad && !writeAll(out, zeros, pad)) return fail(std::string("the archive cannot be written: ") + std::strerror(errno));
        done += pad;
        crypto_hash_sha256_final(&hash, m.digest.data());
        ::close(in);
        in = -1;
        ++next;
        return true;
    }

    // The archive read back: every member where it was written, whole.
    bool readBack()
    {
        const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return fail("the archive cannot be read back");
        std::array<char, Block> h, want;
        char buffer[65536];
        bool ok = true;
        for (const Member& m : members) {
            if (!header(m, want) || !readAll(fd, h.data(), Block) || h != want) {
                ok = false;
                break;
            }
            if (m.directory) continue;
            crypto_hash_sha256_state check;
            crypto_hash_sha256_init(&check);
            for (std::uint64_t left = padded(m.size), content = m.size; left > 0 && ok;) {
                const std::size_t n = std::size_t(std::min<std::uint64_t>(left, sizeof buffer));
                ok = readAll(fd, buffer, n);
                const std::size_t used = std::size_t(std::min<std::uint64_t>(content, n));
                crypto_hash_sha256_update(&check, reinterpret_cast<unsigned char*>(buffer), used);
                content -= used;
                left -= n;
            }
            std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
            crypto_hash_sha256_final(&check, digest.data());
            if (!ok || digest != m.digest) {
                ok = false;
                break;
            }
        }
        char end[2 * Block];
        ok = ok && readAll(fd, end, sizeof end) &&
             std::all_of(end, end + sizeof end, [](char c) { return c == 0; }) && ::read(fd, end, 1) == 0;
        ::close(fd);
        return ok || fail("the archive read back does not hold what was written");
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
    if (!s_->list("")) return false;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    s_->finalPath = s_->target + "/tarvel-backup-" + stamp + ".tar";
    s_->out = platform::createBeside(s_->finalPath, s_->temp, 0660);
    if (s_->out < 0) return s_->fail("the backup directory " + backupDirectory + " cannot be written: " + std::strerror(errno));
    s_->total += 2 * Block;
    return true;
}

bool BackupArchive::step(std::uint64_t bytes)
{
    State& s = *s_;
    if (s.out < 0) return s.fail(s.problem.empty() ? "no backup started" : s.problem);
    while (bytes > 0 && !s.complete) {
        if (s.in >= 0) {
            if (!s.copy(bytes)) return false;
        } else if (s.next < s.members.size()) {
            if (!s.beginMember()) return false;
            bytes -= std::min<std::uint64_t>(bytes, Block);
        } else {
            const char end[2 * Block] = {};
            if (!writeAll(s.out, end, sizeof end)) return s.fail("the archive cannot be written");
            s.done += sizeof end;
            s.complete = true;
        }
    }
    return true;
}

bool BackupArchive::written() const { return s_->complete; }

int BackupArchive::percent() const
{
    return s_->total ? int(s_->done * 100 / s_->total) : 0;
}

bool BackupArchive::finish()
{
    State& s = *s_;
    if (!s.complete) return s.fail("the archive is not complete");
    const bool synced = ::fsync(s.out) == 0;
    const bool closed = ::close(s.out) == 0;
    s.out = -1;
    if (!synced || !closed) return s.fail("the archive cannot be written");
    if (!s.readBack()) return false;
    // Never over an earlier backup, even one made in the same second.
    const std::string stem = s.finalPath.substr(0, s.finalPath.size() - 4);
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + ".tar" : stem + "-" + std::to_string(n) + ".tar";
        if (::link(s.temp.c_str(), name.c_str()) == 0) {
            ::unlink(s.temp.c_str());
            s.temp.clear();
            s.finalPath = name;
            return true;
        }
        if (errno != EEXIST || n > 1000) return s.fail(std::string("the archive cannot be named: ") + std::strerror(errno));
    }
}

void BackupArchive::abandon()
{
    State& s = *s_;
    if (s.in >= 0) ::close(s.in);
    if (s.out >= 0) ::close(s.out);
    s.in = s.out = -1;
    if (!s.temp.empty()) ::unlink(s.temp.c_str());
    s.temp.clear();
}

const std::string& BackupArchive::problem() const { return s_->problem; }
const std::string& BackupArchive::archivePath() const { return s_->finalPath; }

}  // namespace data
