// INI files: reads through SimpleIni, writes as a one-line edit of the file.
//
// SimpleIni parses for GETINI (with multi-keys kept, so the first of two equal
// keys wins, as under Windows). Its own writer re-formats the whole file and
// drops comments after the last key, so PUTINI edits the file's lines itself,
// recognising sections and keys by SimpleIni's rules: a section line is
// "[name]" (blanks around the name ignored), a key line "key=value" (blanks
// around the key ignored), lines beginning with ";" or "#" are comments, and
// a line break is "\r\n", "\n" or "\r".
#define SI_NO_CONVERSION    // values are stored as the bytes given
#define SI_IMPLEMENTATION   // the header's own code, not Debian's shared build
#include <SimpleIni.h>

#include "platform/system/ini.h"

#include "platform/values/errors.h"
#include "platform/system/lease_open.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace fs = std::filesystem;

namespace {

enum class FileState { Missing, Read, Unreadable, Damaged };

struct IniBytes {
    FileState state = FileState::Missing;
    std::string bytes;
    int errnum = 0;
    mode_t mode = 0;
    std::string why;   // Unreadable or Damaged: why, in words
};

// What lies at an INI file's name in place of a file, in words.
std::string whatLiesThere(mode_t mode)
{
    if (S_ISDIR(mode)) return "it is a directory";
    if (S_ISFIFO(mode)) return "it is a named pipe";
    if (S_ISSOCK(mode)) return "it is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
    return "it is not a file";
}

int plainOpen(const char* path, int flags, int mode) { return ::open(path, flags, mode); }

// Where the link `link` leads, in words, once following it found nothing:
// "a link to <target>, which is not there", or, through a chain of links,
// each link on the way up to the one that leads nowhere ("a link to /a,
// which is a link to /b, which is not there"), so the message names the
// link to mend. Targets are shown as the system resolves them.
std::string brokenLinkChain(const fs::path& link)
{
    std::string chain;
    fs::path at = link;
    // As many links as the system itself follows in one name.
    for (int links = 0; links <= 40; ++links) {
        std::error_code ec;
        const fs::path target = fs::read_symlink(at, ec);
        if (ec) return chain + "a link that cannot be read";
        at = (target.is_absolute() ? target : at.parent_path() / target).lexically_normal();
        chain += "a link to " + at.string();
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0) return chain + ", which is not there";
        if (!S_ISLNK(st.st_mode)) return chain + ", which cannot be reached";
        chain += ", which is ";
    }
    return "a link that leads through more than 40 links, or round in a loop";
}

// Why a name that open() found nothing at is there all the same: the file,
// or a directory on its way, is a link that leads nowhere (to a disk not
// mounted today, say). Empty when nothing is there at all.
std::string linkToNothing(const fs::path& path)
{
    // The deepest name on the way that is there decides.
    for (fs::path p = path; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode) || ::stat(p.c_str(), &st) == 0) return {};
            return (p == path ? "it is " : "the directory " + p.string() + " on its way is ") + brokenLinkChain(p);
        }
        if (p == p.parent_path()) break;
    }
    return {};
}

IniBytes readIni(const fs::path& path)
{
    IniBytes out;
    // A FIFO or device under the file's name must not hang us, and a file
    // server's lease on the file is waited for as any open waits for it.
    int fd = openNotWaitingOnPipes(plainOpen, path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fd < 0) {
        out.errnum = errno;
        out.why = std::strerror(out.errnum);
        out.state = FileState::Unreadable;
        if (out.errnum == ENOENT) {
            // Only a name that is not there at all is a missing file.
            out.why = linkToNothing(path);
            if (out.why.empty()) out.state = FileState::Missing;
        }
        return out;
    }
    struct stat info {};
    const bool statFailed = fstat(fd, &info) != 0;
    if (statFailed || !S_ISREG(info.st_mode)) {
        out.errnum = statFailed ? errno : EISDIR;
        out.why = statFailed ? std::string(std::strerror(out.errnum)) : whatLiesThere(info.st_mode);
        out.state = FileState::Unreadable;
        close(fd);
        return out;
    }
    out.mode = info.st_mode & 07777;
    char buffer[16384];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            out.errnum = errno;
            out.why = std::strerror(out.errnum);
            out.state = FileState::Unreadable;
            close(fd);
            return out;
        }
        out.bytes.append(buffer, std::size_t(got));
    }
    close(fd);
    // A NUL ends SimpleIni's parse early and is never text: a damaged file.
    out.state = out.bytes.find('\0') == std::string::npos ? FileState::Read : FileState::Damaged;
    if (out.state == FileState::Damaged) out.why = "it holds bytes that are no text (NUL)";
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool sameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// One line of the file: its text and the line break that ended it (empty
// for a last line without one).
struct Line {
    std::string_view text;
    std::string_view lineBreak;
};

std::vector<Line> splitLines(std::string_view bytes)
{
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back({bytes.substr(start), {}});
            break;
        }
        std::size_t breakLength = bytes.compare(end, 2, "\r\n") == 0 ? 2 : 1;
        lines.push_back({bytes.substr(start, end - start), bytes.substr(end, breakLength)});
        start = end + breakLength;
    }
    return lines;
}

// The section named by a section line, or nothing.
std::optional<std::string_view> sectionOf(std::string_view text)
{
    text = trim(text);
    if (text.empty() || text.front() != '[') return std::nullopt;
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    return trim(text.substr(1, close - 1));
}

// The key of a key line, or nothing.
std::optional<std::string_view> keyOf(std::string_view text)
{
    std::string_view t = trim(text);
    if (t.empty() || t.front() == ';' || t.front() == '#' || t.front() == '[') return std::nullopt;
    std::size_t equals = t.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    return trim(t.substr(0, equals));
}

// The lines of bytes with section/key set to value.
std::string withEntryAfterMark(std::string_view bytes, std::string_view section,
                               std::string_view key, std::string_view value)
{
    std::vector<Line> lines = splitLines(bytes);
    std::string_view newline = bytes.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";

    bool inSection = false;
    std::optional<std::size_t> sectionLine;   // the header of the first matching section
    std::optional<std::size_t> lastContent;   // its last line that is not blank
    std::optional<std::size_t> keyLine;
    std::string_view keyAsWritten;
    for (std::size_t i = 0; i < lines.size() && !keyLine; ++i) {
        if (std::optional<std::string_view> name = sectionOf(lines[i].text)) {
            if (sectionLine) break;   // past the first matching section
            inSection = sameNameNoCase(*name, section);
            if (inSection) sectionLine = lastContent = i;
            continue;
        }
        if (!inSection) continue;
        if (!trim(lines[i].text).empty()) lastContent = i;
        if (std::optional<std::string_view> k = keyOf(lines[i].text); k && sameNameNoCase(*k, key)) {
            keyLine = i;
            keyAsWritten = *k;
        }
    }

    std::string out;
    out.reserve(bytes.size() + section.size() + key.size() + value.size() + 8);
    auto entry = [&](std::string_view k) { return std::string(k) + "=" + std::string(value); };
    if (!sectionLine) {
        out.append(bytes);
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out.append(newline);
        out.append("[").append(section).append("]").append(newline);
        out.append(entry(key)).append(newline);
        return out;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (keyLine && i == *keyLine) {
            out.append(entry(keyAsWritten)).append(lines[i].lineBreak);
            continue;
        }
        out.append(lines[i].text);
        if (!keyLine && i == *lastContent) {
            // A new key goes after the section's last entry, before the blank
            // lines that separate it from the next section.
            out.append(lines[i].lineBreak.empty() ? newline : lines[i].lineBreak);
            out.append(entry(key));
            out.append(lines[i].lineBreak);
            continue;
        }
        out.append(lines[i].lineBreak);
    }
    return out;
}

// The file's bytes with section/key set to value. A UTF-8 byte-order mark
// (which SimpleIni skips) stays in front and is not part of the first line.
std::string withEntry(std::string_view bytes, std::string_view section, std::string_view key,
                      std::string_view value)
{
    constexpr std::string_view mark = "\xEF\xBB\xBF";
    if (!bytes.starts_with(mark)) return withEntryAfterMark(bytes, section, key, value);
    return std::string(mark) + withEntryAfterMark(bytes.substr(mark.size()), section, key, value);
}

bool holdsLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A section, key and value that one line can hold without changing the
// file's structure.
bool writable(std::string_view section, std::string_view key, std::string_view value)
{
    if (section.empty() || key.empty()) return false;
    if (holdsLineBreakOrNul(section) || holdsLineBreakOrNul(key) || holdsLineBreakOrNul(value))
        return false;
    if (section.find(']') != std::string_view::npos) return false;
    if (key.find('=') != std::string_view::npos) return false;
    return key.front() != ';' && key.front() != '#' && key.front() != '[';
}

// Files that hold secrets: readable and writable by their owner only.
bool ownerOnly(const fs::path& path)
{
    const std::string name = path.filename().string();
    return name.size() == TarvelIni.size() && strncasecmp(name.c_str(), TarvelIni.data(), name.size()) == 0;
}

// Writes bytes as the file at path, replacing it in one step; false with
// errno set. The temporary stays locked until it has the file's name, so
// the sweep of temporaries that killed writers left (the first step here)
// never takes one in use.
bool replaceFile(const fs::path& path, const std::string& bytes, std::optional<mode_t> keepMode, bool durable)
{
    removeStaleTemporariesOf(path);
    fs::path temp;
    const int fd = createBeside(path, temp, ownerOnly(path) ? 0600 : 0666);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        ok = put >= 0;
        if (ok) done += std::size_t(put);
    }
    ok = ok && (!keepMode || fchmod(fd, *keepMode) == 0) && (!durable || fsync(fd) == 0);
    int e = errno;
    // A write the file system reports only at a close (a network file
    // system's) is taken from a duplicate: the lock stays with fd.
    const int check = ok ? dup(fd) : -1;
    if (ok && (check < 0 || close(check) != 0)) {
        ok = false;
        e = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) unlink(temp.c_str());
    close(fd);
    errno = e;
    return ok;
}

// Holds an exclusive lock on a directory while INI files in it are changed,
// so that two processes do not both read the old file and each write it back
// without the other's entry.
class DirectoryLock {
public:
    DirectoryLock(const fs::path& directory, bool durable)
        : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), durable_(durable)
    {
        if (fd_ < 0) return;
        while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~DirectoryLock()
    {
        if (fd_ >= 0) {
            if (durable_) fsync(fd_);   // the rename reaches the disk with the lock's release
            close(fd_);
        }
    }
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_;
    bool durable_;
};

}  // namespace

fs::path iniFilePath(std::string_view file)
{
    if (file.find_first_of("\\/") == std::string_view::npos)
        return resolvePath(windowsDirectory() + "/" + std::string(file));
    return resolvePath(file);
}

std::string GETINI(std::string_view section, std::string_view key, std::string_view defaultValue,
                   std::string_view file)
{
    IniBytes ini = readIni(iniFilePath(file));
    if (ini.state != FileState::Read) return std::string(defaultValue);
    CSimpleIniA parser(false, true, false);
    if (parser.LoadData(ini.bytes) < 0) return std::string(defaultValue);
    const char* value = parser.GetValue(std::string(trim(section)).c_str(),
                                        std::string(trim(key)).c_str(), nullptr);
    return value ? std::string(value) : std::string(defaultValue);
}

std::string iniUnreadable(std::string_view file)
{
    const IniBytes ini = readIni(iniFilePath(file));
    return ini.state == FileState::Unreadable || ini.state == FileState::Damaged ? ini.why : std::string();
}

void PUTINI(std::string_view section, std::string_view key, std::string_view value,
            std::string_view file, IniSync sync)
{
    const bool durable = sync == IniSync::Durable;
    section = trim(section);
    key = trim(key);
    if (!writable(section, key, value)) {
        setFileError(EINVAL, "Text not allowed in an INI line");
        return;
    }
    fs::path path = iniFilePath(file);
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        // The link stays; its target gets the new contents.
        fs::path target = fs::canonical(path, ec);
        if (!ec) path = target;
    }
    fs::path directory = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    DirectoryLock lock(directory, durable);
    if (!lock.held()) {
        setErrnoError(errno == ENOENT ? ENOTDIR : errno, path);
        return;
    }
    IniBytes ini = readIni(path);
    if (ini.state == FileState::Unreadable) {
        setErrnoError(ini.errnum, path);
        return;
    }
    if (ini.state == FileState::Damaged) {
        setError(err::InvalidDataFile);
        return;
    }
    std::optional<mode_t> mode;
    if (ini.state == FileState::Read) mode = ini.mode;
    if (ownerOnly(path)) mode = 0600;
    if (!replaceFile(path, withEntry(ini.bytes, section, key, value), mode, durable)) {
        setErrnoError(errno, path);
        return;
    }
    clearError();
}

}  // namespace platform
