// The crash marker: a locked file of each process's own (see crash_marker.h).
#include "data/crash_marker.h"

#include "upgrade/upgrade.h"

#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"
#include "platform/values/errors.h"

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

namespace fs = std::filesystem;

constexpr const char* MarkerKey = "BadFile";
constexpr std::string_view MarkerStem = "tarvel-open";   // made as a temporary file beside this name
constexpr std::string_view MarkerPrefix = ".tarvel-open.";
constexpr std::string_view MarkerSuffix = ".marker";

// A write lock on the marker's first byte, through this descriptor's own
// open file description: false when another description holds one.
bool lockMarker(int fd)
{
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// The marker file holds "<section>\n" and then the disk name, ended by a
// zero byte (what follows the zero is left over from longer names).
class Marker {
public:
    ~Marker() { release(); }

    // Writes the name in place; makes the marker first when this process
    // (a forked child included) has none in the Windows directory in force.
    void write(const std::string& name)
    {
        const std::string dir = platform::windowsDirectory();
        if (fd_ < 0 || owner_ != ::getpid() || dir != dir_) make(dir);
        if (fd_ < 0) return;
        current_ = name;
        std::string bytes = name;
        bytes.push_back('\0');
        if (::pwrite(fd_, bytes.data(), bytes.size(), off_t(header_)) != ssize_t(bytes.size())) current_.clear();
    }
    void clear()
    {
        if (current_.empty() || fd_ < 0 || owner_ != ::getpid()) {
            current_.clear();
            return;
        }
        current_.clear();
        const char zero = '\0';
        (void)!::pwrite(fd_, &zero, 1, off_t(header_));
    }
    const std::string& current() const { return current_; }
    const fs::path& path() const { return path_; }

private:
    void make(const std::string& dir)
    {
        if (owner_ == ::getpid()) release();
        else fd_ = -1;  // a forked child's copy of its parent's marker: the parent's to remove
        owner_ = ::getpid();
        dir_ = dir;
        current_.clear();
        // Made under a temporary name, locked, then renamed: a marker that
        // a collector can see is always locked while its process lives.
        fs::path temp;
        const int fd = platform::createBeside(fs::path(platform::resolvePath(dir)) / std::string(MarkerStem), temp, 0600);
        if (fd < 0) return;
        const std::string header = crashMarkerSection() + "\n";
        std::string name = temp.filename().string();
        name = std::string(MarkerPrefix) + name.substr(MarkerPrefix.size(), name.size() - MarkerPrefix.size() - 4) +
               std::string(MarkerSuffix);
        const fs::path final = temp.parent_path() / name;
        if (!lockMarker(fd) || ::pwrite(fd, header.data(), header.size(), 0) != ssize_t(header.size()) ||
            ::rename(temp.c_str(), final.c_str()) != 0) {
            ::unlink(temp.c_str());
            ::close(fd);
            return;
        }
        fd_ = fd;
        header_ = header.size();
        path_ = final;
    }
    void release()
    {
        if (fd_ < 0) return;
        ::unlink(path_.c_str());
        ::close(fd_);
        fd_ = -1;
    }

    int fd_ = -1;
    pid_t owner_ = 0;
    std::string dir_;
    fs::path path_;
    std::size_t header_ = 0;
    std::string current_;
};

Marker& marker()
{
    static Marker m;
    return m;
}

}  // namespace

std::string crashMarkerSection() { return upgrade::ds_AppName(); }

void writeCrashMarker(const std::string& diskName) { marker().write(diskName); }

void clearCrashMarker() { marker().clear(); }

std::string currentCrashMarker() { return marker().current(); }

void collectCrashMarkers()
{
    const platform::ErrorState kept = platform::currentErrorState();
    std::error_code ec;
    const fs::path dir = platform::resolvePath(platform::windowsDirectory());
    for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(MarkerPrefix) || !name.ends_with(MarkerSuffix)) continue;
        const int fd = ::open(e.path().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 65536 || !lockMarker(fd)) {
            ::close(fd);   // a running copy's marker, or not one of ours
            continue;
        }
        std::string bytes(std::size_t(st.st_size), '\0');
        const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
        bytes.resize(n > 0 ? std::size_t(n) : 0);
        const std::size_t eol = bytes.find('\n');
        if (eol != std::string::npos) {
            const std::string section = bytes.substr(0, eol);
            const std::string file = bytes.substr(eol + 1, bytes.find('\0', eol + 1) - eol - 1);
            if (!section.empty() && !file.empty()) platform::PUTINI(section, MarkerKey, file, platform::WinIni);
        }
        ::unlink(e.path().c_str());
        ::close(fd);
    }
    platform::currentErrorState() = kept;
}

std::string readCrashMarker()
{
    collectCrashMarkers();
    return platform::GETINI(crashMarkerSection(), MarkerKey, "");
}

}  // namespace data
