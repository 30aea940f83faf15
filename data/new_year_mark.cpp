// The mark of a new year whose recalculation is due.
#include "data/new_year_mark.h"

#include "model/control.h"
#include "platform/files/keyed_file.h"
#include "platform/system/os_lock.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"

#include <algorithm>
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
// The third line, how its holder's recalculation was cut short.
constexpr std::string_view CancelledLine = "cancelled", FailedLine = "failed";
// The byte of the mark that its maker locks.
constexpr std::uint64_t HeldByte = 0;
// A holder's name as a mark keeps it: the running entries' names are up to
// 255 characters, a station's name up to 64.
constexpr std::size_t HolderLength = 360;

MarkHolderHook holderHook = nullptr;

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

// A mark as read: the year end it names (day 0, no register's year end,
// for a mark that cannot be read as one), its holder and how its holder's
// recalculation was cut short.
struct MarkText {
    DayNumber yearEnd = 0;
    std::string holder;
    NewYearCutShort cutShort = NewYearCutShort::Stopped;
};

// The text of a mark (4).
std::string markText(const MarkText& mark)
{
    std::string text = std::string(TextHead) + std::to_string(static_cast<long long>(mark.yearEnd)) + "\n";
    const std::string holder = mark.holder.substr(0, std::min(mark.holder.find('\n'), HolderLength));
    switch (mark.cutShort) {
    case NewYearCutShort::Stopped: return holder.empty() ? text : text + holder + "\n";
    case NewYearCutShort::Cancelled: return text + holder + "\n" + std::string(CancelledLine) + "\n";
    case NewYearCutShort::Failed: return text + holder + "\n" + std::string(FailedLine) + "\n";
    }
    return text;
}

// The mark's text; nullopt when there is no mark.
std::optional<MarkText> readMark(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::nullopt : std::optional<MarkText>(MarkText{});
    struct stat st {};
    char buffer[TextHead.size() + 16 + HolderLength + 2] = {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const ssize_t n = regular ? ::read(fd, buffer, sizeof buffer - 1) : -1;
    ::close(fd);
    const std::string_view text(buffer, n > 0 ? std::size_t(n) : 0);
    if (!text.starts_with(TextHead)) return MarkText{};
    long long day = 0;
    const char* first = text.data() + TextHead.size();
    const char* const last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(first, last, day);
    if (ec != std::errc() || end == first || day <= 0 || day > 0x7fffffff) return MarkText{};
    MarkText mark{DayNumber(day), {}};
    if (end != last && *end == '\n') {
        std::string_view rest(end + 1, std::size_t(last - end - 1));
        const std::size_t holderEnd = rest.find('\n');
        mark.holder = std::string(rest.substr(0, holderEnd));
        rest = holderEnd == std::string_view::npos ? std::string_view() : rest.substr(holderEnd + 1);
        const std::string_view how = rest.substr(0, rest.find('\n'));
        if (how == CancelledLine) mark.cutShort = NewYearCutShort::Cancelled;
        else if (how == FailedLine) mark.cutShort = NewYearCutShort::Failed;
    }
    return mark;
}

// Whether anyone holds the mark the look has open: another station, or
// this process's own year end (its hold is another open file description
// than this look). A holder takes the mark out of its place before it lets
// go (3), so a mark found unheld by a look opened before the reading, and
// still in its place afterwards, is one whose holder let go without
// removing it: it died, or gave the recalculation up.
bool held(const OsLockFile& look) { return look.isOpen() && look.othersHold(HeldByte, 1, /*write=*/true); }

// Takes the mark at `path` out of its place and removes it, this process's
// hold let go in between: renamed to a temporary's name while still held,
// so an open finds it held or not at all, and removed once no descriptor
// of this process has it open (on a network file system a file removed
// while open stays behind under a hidden name). What a crash in between
// leaves is a temporary of the mark, which a sweep takes. Where it cannot
// be renamed, it is removed while still held.
void removeMark(const fs::path& path)
{
    const fs::path aside = platform::temporaryNameBeside(path);
    if (aside.empty() || ::rename(path.c_str(), aside.c_str()) != 0) {
        ::unlink(path.c_str());
        holds().erase(path);
        return;
    }
    holds().erase(path);
    ::unlink(aside.c_str());
}

}  // namespace

void setNewYearMarkHolderHook(MarkHolderHook hook) { holderHook = hook; }

std::string openRegisterDirectory()
{
    return fs::path(model::Control().pathOnDisk()).parent_path().string();
}

namespace {

// Puts the mark `text` in place at `target`, held by this process from
// before it has its name; this process's hold of the mark it replaces goes
// only once the new one is in place (6). 0, or the errno of what failed:
// then the mark in place and this process's hold of it are as they were,
// unless the failure came once it was in place (then no mark is there).
int placeMark(const fs::path& target, const std::string& text)
{
    // What a crash left while a mark was taken out of its place.
    platform::removeStaleTemporariesOf(target);
    fs::path temp;
    const int fd = platform::createBeside(target, temp, 0600);
    if (fd < 0) return errno;
    auto hold = std::make_unique<OsLockFile>();
    const auto failed = [&](int e) {
        ::unlink(temp.c_str());
        ::close(fd);
        return e != 0 ? e : EIO;
    };
    if (!writeAll(fd, text)) return failed(errno);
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
        holds().erase(target);
        return e;
    }
    holds()[target] = std::move(hold);
    return 0;
}

}  // namespace

int makeNewYearMark(const std::string& directory, DayNumber newYearEnd)
{
    const std::string holder = holderHook ? holderHook() : std::string();
    const int e = placeMark(markPath(directory), markText({newYearEnd, holder}));
    // Failed, nothing of this run is held.
    if (e != 0) letGoOfNewYearMark(directory);
    return e;
}

bool holdDueNewYearMark(const std::string& directory, DayNumber yearEnd)
{
    if (newYearRecalculation(directory, yearEnd) != NewYearRecalculation::Due) return false;
    // Made again whole, held: a failure leaves the due mark as it was.
    return makeNewYearMark(directory, yearEnd) == 0;
}

void letGoOfNewYearMark(const std::string& directory) { holds().erase(markPath(directory)); }

void newYearRecalculationCutShort(const std::string& directory, DayNumber yearEnd, NewYearCutShort how)
{
    const fs::path path = markPath(directory);
    if (how == NewYearCutShort::Stopped || !holds().contains(path)) return;
    std::optional<MarkText> mark = readMark(path);
    if (!mark || mark->yearEnd != yearEnd) return;
    mark->cutShort = how;
    // Where it cannot be made again, it stays as it was.
    placeMark(path, markText(*mark));
}

void newYearRecalculated(const std::string& directory, DayNumber yearEnd)
{
    const fs::path path = markPath(directory);
    const std::optional<MarkText> mark = readMark(path);
    if (!mark || mark->yearEnd != yearEnd) return;
    removeMark(path);
}

NewYearRecalculation newYearRecalculation(const std::string& directory, DayNumber yearEnd, std::string* holder,
                                          NewYearCutShort* cutShort)
{
    // The register's year end unknown (its Control record unread): no mark
    // can be judged, and none is removed.
    if (yearEnd <= 0) return NewYearRecalculation::Done;
    const fs::path path = markPath(directory);
    // The lock is tested on the file whose text is read: the mark's place
    // is looked at before the look and after the reading, and a mark made,
    // replaced or taken away meanwhile is looked at again.
    for (int round = 1;; ++round) {
        const auto identity = [&path] {
            struct stat st {};
            return ::stat(path.c_str(), &st) == 0 ? std::pair(st.st_dev, st.st_ino) : std::pair(dev_t(0), ino_t(0));
        };
        const auto before = identity();
        OsLockFile look;
        look.openExisting(path.string());
        const bool heldNow = held(look);
        const std::optional<MarkText> mark = readMark(path);
        look.close();
        if (!mark) return NewYearRecalculation::Done;
        if (identity() != before && round < 5) continue;
        if (heldNow) {
            if (holder) *holder = mark->holder;
            return mark->yearEnd == yearEnd ? NewYearRecalculation::UnderWay : NewYearRecalculation::Done;
        }
        if (mark->yearEnd == yearEnd) {
            if (cutShort) *cutShort = mark->cutShort;
            return NewYearRecalculation::Due;
        }
        ::unlink(path.c_str());
        return NewYearRecalculation::Done;
    }
}

}  // namespace data
