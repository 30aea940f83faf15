// The mark of a new year whose recalculation is due.
#include "data/new_year_mark.h"

#include "model/control.h"
#include "platform/files/keyed_file.h"
#include "platform/system/os_lock.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace fs = std::filesystem;
using platform::DayNumber;
using platform::OsLockFile;

namespace {

constexpr std::string_view TextHead = "new year end ";
// The byte of the mark that its maker locks.
constexpr std::uint64_t HeldByte = 0;

fs::path markPath(const std::string& directory) { return platform::resolvePath(directory) / NewYearMarkName; }

// The marks this process holds, by path.
std::map<fs::path, std::unique_ptr<OsLockFile>>& holds()
{
    static std::map<fs::path, std::unique_ptr<OsLockFile>> map;
    return map;
}

bool writeAll(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

int syncDirectory(const fs::path& directory)
{
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    const int e = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return e;
}

// The year end a mark names; nullopt when there is no mark. A mark that
// cannot be read as one names day 0, which is no register's year end.
std::optional<DayNumber> readMark(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::nullopt : std::optional<DayNumber>(0);
    struct stat st {};
    char buffer[64] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::read(fd, buffer, sizeof buffer - 1) : -1;
    ::close(fd);
    const std::string_view text(buffer, n > 0 ? std::size_t(n) : 0);
    if (!text.starts_with(TextHead)) return DayNumber(0);
    long long day = 0;
    const char* first = text.data() + TextHead.size();
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), day);
    if (ec != std::errc() || end == first || day <= 0 || day > 0x7fffffff) return DayNumber(0);
    return DayNumber(day);
}

// Whether anyone holds the mark: another station, or this process's own
// year end (its hold is another open file description than this look).
bool held(const fs::path& path)
{
    OsLockFile look;
    if (look.openExisting(path.string()) != 0) return false;
    return look.othersHold(HeldByte, 1, /*write=*/true);
}

}  // namespace

std::string openRegisterDirectory()
{
    return fs::path(model::Control().pathOnDisk()).parent_path().string();
}

int makeNewYearMark(const std::string& directory, DayNumber newYearEnd)
{
    const fs::path target = markPath(directory);
    letGoOfNewYearMark(directory);
    fs::path temp;
    const int fd = platform::createBeside(target, temp, 0600);
    if (fd < 0) return errno;
    auto hold = std::make_unique<OsLockFile>();
    const auto failed = [&](int e) {
        ::unlink(temp.c_str());
        ::close(fd);
        return e != 0 ? e : EIO;
    };
    if (!writeAll(fd, std::string(TextHead) + std::to_string(static_cast<long long>(newYearEnd)) + "\n"))
        return failed(errno);
    if (::fsync(fd) != 0) return failed(errno);
    // Held before it has its name: nobody ever sees it unheld while this
    // process lives.
    if (const int e = hold->openExisting(temp.string()); e != 0) return failed(e);
    if (!hold->lockWrite(HeldByte)) return failed(EAGAIN);
    if (::rename(temp.c_str(), target.c_str()) != 0) return failed(errno);
    ::close(fd);
    if (const int e = syncDirectory(target.parent_path()); e != 0) {
        // In place, but it may not outlive a power cut: the run fails.
        ::unlink(target.c_str());
        return e;
    }
    holds()[target] = std::move(hold);
    return 0;
}

void letGoOfNewYearMark(const std::string& directory) { holds().erase(markPath(directory)); }

void newYearRecalculated(const std::string& directory, DayNumber yearEnd)
{
    const fs::path path = markPath(directory);
    if (readMark(path) != yearEnd) return;
    // This process's own descriptor closes first: a file unlinked while
    // open stays under a hidden name on a network file system.
    holds().erase(path);
    ::unlink(path.c_str());
}

NewYearRecalculation newYearRecalculation(const std::string& directory, DayNumber yearEnd)
{
    const fs::path path = markPath(directory);
    const std::optional<DayNumber> named = readMark(path);
    if (!named) return NewYearRecalculation::Done;
    if (held(path)) return *named == yearEnd ? NewYearRecalculation::UnderWay : NewYearRecalculation::Done;
    if (*named == yearEnd) return NewYearRecalculation::Due;
    ::unlink(path.c_str());
    return NewYearRecalculation::Done;
}

}  // namespace data
