// Paths, directories and files: the stored programs' backslash paths resolved
// against the disk without regard to case, and the directory and file verbs
// with the runtime's error codes.
//
// Every verb resolves its paths with resolvePath first, so a name given in
// any letter case finds the existing file; every verb either clears the
// error state (success) or sets it through setErrnoError.
#include "platform/system/paths.h"

#include "platform/values/logical_thread.h"

#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <array>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The operating system's errors that have a runtime code of their own.
struct ErrnoCode {
    int errnum;
    int code;
};
constexpr ErrnoCode errnoCodes[] = {
    {ENOTDIR, err::PathNotFound},
    {EACCES, err::AccessDenied},
    {EPERM, err::AccessDenied},
    {EROFS, err::AccessDenied},
    {EEXIST, err::AccessDenied},      // the new name is taken
    {ENOTEMPTY, err::AccessDenied},   // removing a directory that holds files
    {EISDIR, err::AccessDenied},      // a file verb on a directory
    {EBUSY, err::AccessDenied},
    {ETXTBSY, err::AccessDenied},
};

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The names of a path, each with its trailing blanks dropped; empty names
// (doubled or trailing separators) are left out.
struct SplitPath {
    bool absolute = false;
    std::vector<std::string> names;   // Windows-1252
};

SplitPath splitPath(std::string_view path)
{
    SplitPath out;
    out.absolute = !path.empty() && isSeparator(path.front());
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !isSeparator(path[end])) ++end;
        std::string name = CLIP(path.substr(start, end - start));
        if (!name.empty()) out.names.push_back(std::move(name));
        start = end + 1;
    }
    return out;
}

bool sameNameNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperChar(a[i]) != upperChar(b[i])) return false;
    return true;
}

bool entryExists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// The name in directory that matches wanted (Windows-1252) without regard to
// case: the exact spelling when it exists, else the first match in byte
// order, else nothing.
std::optional<std::string> findNameNoCase(const fs::path& directory, const std::string& wanted)
{
    std::string wantedUtf8 = toUtf8(wanted);
    if (entryExists(directory / wantedUtf8)) return wantedUtf8;
    std::error_code ec;
    fs::directory_iterator it(directory, ec);
    if (ec) return std::nullopt;
    std::optional<std::string> best;
    for (const fs::directory_entry& entry : it) {
        std::string onDisk = entry.path().filename().string();
        if (!sameNameNoCase(fromUtf8(onDisk), wanted)) continue;
        if (!best || onDisk < *best) best = onDisk;
    }
    return best;
}

fs::path parentOf(const fs::path& p)
{
    fs::path parent = p.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

bool isDirectory(const fs::path& p)
{
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Ends a verb: clears the error state on success, else maps errno.
void finish(int result, const fs::path& path)
{
    if (result == 0)
        clearError();
    else
        setErrnoError(errno, path);
}

std::string homeDirectory()
{
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

// Copies the open file in to the open file out; false with errno set.
bool copyContents(int in, int out)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = read(in, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (ssize_t done = 0; done < got;) {
            ssize_t put = write(out, buffer + done, std::size_t(got - done));
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            done += put;
        }
    }
}

}  // namespace

namespace {

// The program's current directory, one per logical thread (index 0 unused);
// empty: the process's working directory at start, which never changes.
std::array<fs::path, MaxLogicalThreads + 1>& currentDirectories()
{
    static std::array<fs::path, MaxLogicalThreads + 1> directories;
    return directories;
}

fs::path& currentDirectory()
{
    static const fs::path start = [] {
        std::error_code ec;
        fs::path p = fs::current_path(ec);
        return ec ? fs::path("/") : p;
    }();
    fs::path& mine = currentDirectories()[static_cast<std::size_t>(THREAD())];
    if (mine.empty()) mine = start;
    return mine;
}

}  // namespace

fs::path resolvePath(std::string_view path)
{
    SplitPath split = splitPath(path);
    // Relative names resolve against the calling thread's current directory,
    // so the result is always absolute.
    const fs::path base = split.absolute ? fs::path("/") : currentDirectory();
    fs::path result = base;
    fs::path lookIn = base;
    bool onDisk = true;   // false once a name does not exist: the rest is new
    for (const std::string& name : split.names) {
        std::string native;
        if (name == "." || name == "..") {
            native = name;
        } else if (onDisk) {
            std::optional<std::string> found = findNameNoCase(lookIn, name);
            onDisk = found.has_value();
            native = found ? *found : toUtf8(name);
        } else {
            native = toUtf8(name);
        }
        result /= native;
        lookIn /= native;
    }
    return result;
}

std::string programText(const fs::path& native) { return fromUtf8(native.string()); }

std::string pathOnDisk(std::string_view name) { return programText(resolvePath(name)); }

bool insideDirectory(std::string_view /*base*/, std::string_view relative)
{
    if (relative.find('\0') != std::string_view::npos) return false;
    if (relative.find(':') != std::string_view::npos) return false;   // drive letters, streams
    if (!relative.empty() && isSeparator(relative.front())) return false;
    SplitPath split = splitPath(relative);
    bool namesSomething = false;
    for (const std::string& name : split.names) {
        if (name == "..") return false;
        if (name != ".") namesSomething = true;
    }
    return namesSomething;
}

std::string windowsDirectory()
{
    fs::path dir;
    if (const char* env = std::getenv("TARVEL_WINDIR"); env && *env)
        dir = env;
    else
        dir = fs::path(homeDirectory()) / ".config" / "tarvel";
    std::error_code ec;
    fs::create_directories(dir, ec);   // a failure shows at the first use
    return programText(dir);
}

std::string programPath()
{
    char buffer[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return fromUtf8(std::string_view(buffer, std::size_t(n)));
}

std::string programDirectory()
{
    std::string path = programPath();
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::filesystem::path programResource(std::string_view name)
{
    if (!name.empty() && name.front() == '~') name.remove_prefix(1);
    if (name.empty()) return {};
    std::error_code ec;
    if (const auto given = resolvePath(name); std::filesystem::is_regular_file(given, ec))
        return given;
    std::string_view base = name;
    if (const auto cut = base.find_last_of("/\\"); cut != std::string_view::npos) base.remove_prefix(cut + 1);
    if (base.empty()) return {};
    const auto shipped = resolvePath(programDirectory() + "resources/" + std::string(base));
    return std::filesystem::is_regular_file(shipped, ec) ? shipped : std::filesystem::path();
}

std::string programFileName()
{
    std::string path = programPath();
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string SHORTPATH(std::string_view path) { return std::string(path); }

std::string PATH() { return programText(currentDirectory()); }

void SETPATH(std::string_view directory)
{
    const fs::path p = resolvePath(directory).lexically_normal();
    std::error_code ec;
    const fs::file_status status = fs::status(p, ec);
    if (!fs::exists(status)) {
        setError(err::PathNotFound);
        return;
    }
    if (!fs::is_directory(status)) {
        setErrnoError(ENOTDIR, p);
        return;
    }
    // A directory the program cannot enter would fail every later open:
    // refuse it now, as changing into it would.
    if (access(p.c_str(), X_OK) != 0) {
        setErrnoError(errno, p);
        return;
    }
    fs::path clean = p;
    if (clean.has_filename() == false && clean != clean.root_path()) clean = clean.parent_path();
    currentDirectory() = clean;
    clearError();
}

void inheritCurrentDirectory(int child)
{
    if (child < 1 || child > MaxLogicalThreads || child == THREAD()) return;
    currentDirectories()[static_cast<std::size_t>(child)] = currentDirectory();
}

void MKDIR(std::string_view directory)
{
    fs::path p = resolvePath(directory);
    int result = mkdir(p.c_str(), 0777);
    if (result != 0 && errno == ENOENT) {
        setError(err::PathNotFound);
        return;
    }
    finish(result, p);
}

void RMDIR(std::string_view directory)
{
    fs::path p = resolvePath(directory);
    int result = rmdir(p.c_str());
    if (result != 0 && errno == ENOENT) {
        setError(err::PathNotFound);
        return;
    }
    finish(result, p);
}

void REMOVE(std::string_view file)
{
    fs::path p = resolvePath(file);
    if (isDirectory(p)) {
        setError(err::AccessDenied);
        return;
    }
    finish(unlink(p.c_str()), p);
}

void RENAME(std::string_view from, std::string_view to)
{
    fs::path source = resolvePath(from);
    fs::path target = resolvePath(to);
    if (!entryExists(source)) {
        setErrnoError(ENOENT, source);
        return;
    }
    std::error_code ec;
    if (SplitPath given = splitPath(to); fs::equivalent(source, target, ec) && !given.names.empty()) {
        // The same file, in other letters: the name takes the case given.
        fs::path renamed = target.parent_path() / toUtf8(given.names.back());
        finish(std::rename(source.c_str(), renamed.c_str()), renamed);
        return;
    }
    int result = renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system without no-replace renames.
        if (entryExists(target)) {
            setError(err::AccessDenied);
            return;
        }
        result = std::rename(source.c_str(), target.c_str());
    }
    finish(result, target);
}

void COPY(std::string_view from, std::string_view to)
{
    fs::path source = resolvePath(from);
    fs::path target = resolvePath(to);
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        setErrnoError(errno, source);
        return;
    }
    struct stat info {};
    if (fstat(in, &info) != 0 || S_ISDIR(info.st_mode)) {
        int e = S_ISDIR(info.st_mode) ? EISDIR : errno;
        close(in);
        setErrnoError(e, source);
        return;
    }
    // The copy is written beside the target and renamed over it, so the
    // target is either the old file or the whole copy, never a part.
    std::string temp = (parentOf(target) / ("." + target.filename().string() + ".XXXXXX")).string();
    int out = mkstemp(temp.data());
    if (out < 0) {
        int e = errno;
        close(in);
        setErrnoError(e, target);
        return;
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    bool ok = copyContents(in, out) && fchmod(out, info.st_mode & 07777) == 0 &&
              futimens(out, times) == 0 && fsync(out) == 0;
    int e = errno;
    close(in);
    if (close(out) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        setErrnoError(e, target);
        return;
    }
    clearError();
}

bool EXISTS(std::string_view path)
{
    if (CLIP(path).empty()) return false;
    return entryExists(resolvePath(path));
}

std::vector<DirectoryEntry> listDirectory(std::string_view directory)
{
    std::vector<DirectoryEntry> entries;
    fs::path dir = resolvePath(directory);
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        if (ec.value() == ENOENT)
            setError(err::PathNotFound);
        else
            setErrnoError(ec.value(), dir);
        return entries;
    }
    for (const fs::directory_entry& entry : it) {
        struct stat info {};
        if (stat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        DirectoryEntry e;
        e.name = programText(entry.path().filename());
        e.shortName = e.name;
        tm local {};
        localtime_r(&info.st_mtime, &local);
        e.date = DATE(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
        e.time = makeTime(local.tm_hour, local.tm_min, local.tm_sec);
        e.size = info.st_size;
        if (!(info.st_mode & S_IWUSR)) e.attributes |= attr::ReadOnly;
        if (e.name.starts_with('.')) e.attributes |= attr::Hidden;
        entries.push_back(std::move(e));
    }
    clearError();
    return entries;
}

void setErrnoError(int errnum, const fs::path& path)
{
    if (errnum == ENOENT) {
        setError(!path.empty() && !isDirectory(parentOf(path)) ? err::PathNotFound
                                                               : err::FileNotFound);
        return;
    }
    for (const ErrnoCode& ec : errnoCodes) {
        if (ec.errnum == errnum) {
            setError(ec.code);
            return;
        }
    }
    setFileError(errnum, std::strerror(errnum));
}

}  // namespace platform
