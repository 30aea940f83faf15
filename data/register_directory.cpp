#include "data/register_directory.h"
#include "data/new_year_mark.h"

#include "model/file_table.h"
#include "platform/files/change_hold.h"
#include "platform/files/file_users.h"
#include "platform/files/keyed_file.h"
#include "platform/system/os_lock.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

using namespace platform;

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && compareTextNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// A data file's own name, or one of the files kept beside it.
bool isFileOrCompanion(std::string_view name, std::string_view file)
{
    if (!startsWithNoCase(name, file)) return false;
    const std::string_view rest = name.substr(file.size());
    return rest.empty() || sameText(rest, ".lck") || sameText(rest, "-journal");
}

constexpr std::array<std::string_view, 2> ExportFiles{"TCASH.DEL", "EXPORT.TXT"};

// The mark of a new year whose recalculation is due, or its temporary.
bool isNewYearMark(std::string_view name)
{
    return sameText(name, NewYearMarkName) || isTemporaryOf(name, NewYearMarkName);
}

bool endsWithNoCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && compareTextNoCase(text.substr(text.size() - suffix.size()), suffix) == 0;
}

// A file kept beside a database, which holds none of the register's data
// once its database is gone.
bool isDatabaseCompanion(std::string_view name)
{
    return endsWithNoCase(name, ".lck") || endsWithNoCase(name, "-journal") || startsWithNoCase(name, ".tarvel.anchor") ||
           isNewYearMark(name);
}

// A database of the register, taken for its removal: in use nowhere else
// (its share locks, os_lock.h) and held as a writer holds it, so that a
// backup's hold of it is waited out (change_hold.h).
struct TakenDatabase {
    std::string name, lockName;
    OsLockFile lock;
    ChangeHold hold;
};

// The names in the directory `fd` (without "." and ".."); false with errno
// set when it cannot be listed.
bool namesIn(int fd, std::vector<std::string>& names)
{
    names.clear();
    const int copy = ::dup(fd);
    DIR* listing = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!listing) {
        const int e = errno;
        if (copy >= 0) ::close(copy);
        errno = e;
        return false;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string native = entry->d_name;
        if (native != "." && native != "..") names.push_back(native);
    }
    ::closedir(listing);
    return true;
}

// Removes the files `names` of the directory `fd`, the taken databases
// first. No file is unlinked while this process keeps a descriptor of it:
// on a network file system a file unlinked while open only takes a hidden
// name and stays, keeping its directory from being removed. So a
// database's own descriptors close just before it goes (its share locks,
// which keep every station from opening it, stay until it is gone), and
// then its lock file's. A database that cannot go stops the removal there
// (the register stays, with the rest of its data); any other file that
// cannot go is passed over and the rest still go. "" when every database
// went, else why not; `stayed` gets each file passed over, with why.
std::string removeFiles(int fd, const std::vector<std::string>& names,
                        std::vector<std::unique_ptr<TakenDatabase>>& taken, std::vector<std::string>& stayed)
{
    std::vector<std::string> left = names;
    const auto unlinkOne = [&](const std::string& file) -> std::string {
        left.erase(std::remove(left.begin(), left.end(), file), left.end());
        if (::unlinkat(fd, file.c_str(), 0) != 0 && errno != ENOENT)
            return programText(file) + " (" + std::strerror(errno) + ")";
        return {};
    };
    const auto removeOne = [&](const std::string& file) -> std::string {
        std::string problem = unlinkOne(file);
        if (problem.empty() || isRegisterDatabaseName(programText(file))) return problem;
        stayed.push_back(std::move(problem));
        return {};
    };
    for (const std::unique_ptr<TakenDatabase>& t : taken) {
        t->hold.release();
        std::string problem = removeOne(t->name);
        const std::string journal = t->name + "-journal";
        if (problem.empty() && std::find(left.begin(), left.end(), journal) != left.end()) problem = removeOne(journal);
        if (!problem.empty()) return problem;
        t->lock.close();
        if (std::string lockProblem = removeOne(t->lockName); !lockProblem.empty()) return lockProblem;
    }
    for (const std::string& file : std::vector<std::string>(left))
        if (std::string problem = removeOne(file); !problem.empty()) return problem;
    return {};
}

// Takes every database of the directory `fd` (a file of `names` with its
// lock file beside it) before any of them goes. "" when all are taken,
// else why not.
std::string takeEveryDatabase(int fd, const std::string& directory, const std::vector<std::string>& names,
                              std::vector<std::unique_ptr<TakenDatabase>>& taken)
{
    // Through the directory already opened: never a link put in its place.
    const std::string here = "/proc/self/fd/" + std::to_string(fd) + "/";
    const std::uint64_t use = tableLockBase("");
    for (const std::string& lockName : names) {
        if (!lockName.ends_with(".lck")) continue;
        const std::string database = lockName.substr(0, lockName.size() - 4);
        if (std::find(names.begin(), names.end(), database) == names.end()) continue;
        auto t = std::make_unique<TakenDatabase>();
        t->name = database;
        t->lockName = lockName;
        if (t->lock.openExisting(here + lockName) != 0) return programText(lockName) + ": " + std::strerror(errno);
        const auto inUse = [&] {
            const std::string who = inUseBy(directory + "/" + database, "");
            return programText(database) + (who.empty() ? " is in use on another station" : " is in use by " + who);
        };
        if (t->lock.othersHold(use, 2, true)) return inUse();
        if (!t->hold.take(here + database, here + lockName, keyedWriteWait(), true))
            return programText(database) + ": " + ERROR();
        if (!t->lock.lockWrite(use) || !t->lock.lockWrite(use + 1)) return inUse();
        taken.push_back(std::move(t));
    }
    return {};
}

}  // namespace

bool isRegisterFileName(std::string_view name)
{
    for (const model::FileEntry& entry : model::fileTable())
        if (entry.home == model::FileHome::RegisterDirectory && !entry.diskName.empty() &&
            isFileOrCompanion(name, entry.diskName))
            return true;
    for (std::string_view file : ExportFiles)
        if (isFileOrCompanion(name, file)) return true;
    // The structure history: Upg.Tps and the databases it keeps beside it.
    if (startsWithNoCase(name, "Upg.Tps")) return true;
    return startsWithNoCase(name, ".tarvel.anchor") || isNewYearMark(name);
}

bool isRegisterDatabaseName(std::string_view name)
{
    if (!isRegisterFileName(name) || isDatabaseCompanion(name)) return false;
    for (std::string_view file : ExportFiles)
        if (isFileOrCompanion(name, file)) return false;
    return true;
}

std::string registerDirectoryProblem(const std::string& dataDirectory, const std::string& directory)
{
    namespace fs = std::filesystem;
    const fs::path dir = resolvePath(directory);
    struct stat st {};
    const std::string shown = programText(dir);
    if (::lstat(dir.c_str(), &st) != 0) return errno == ENOENT ? std::string() : shown + " cannot be read";
    if (S_ISLNK(st.st_mode)) return shown + " is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return shown + " is not a directory";
    std::error_code ec, ec2;
    const fs::path real = fs::canonical(dir, ec), home = fs::canonical(resolvePath(dataDirectory), ec2);
    if (ec || ec2 || real.parent_path() != home) return shown + " lies outside the data directory";
    return {};
}

RegisterRemoval removeRegisterDirectory(const std::string& directory)
{
    namespace fs = std::filesystem;
    RegisterRemoval result;
    const fs::path dir = resolvePath(directory);
    // The directory is opened once, never through a link, and everything
    // below is removed relative to that open directory: a link put in its
    // place meanwhile leads nowhere.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            result.removed = result.databasesGone = true;
        else
            result.error = errno == ELOOP || errno == ENOTDIR ? "is a symbolic link or not a directory"
                                                              : std::strerror(errno);
        return result;
    }
    std::vector<std::string> names, ours;
    if (!namesIn(fd, names)) {
        result.error = std::strerror(errno);
        ::close(fd);
        return result;
    }
    for (const std::string& native : names) {
        struct stat st {};
        const bool plainFile = ::fstatat(fd, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode);
        const std::string name = programText(native);
        if (plainFile && isRegisterFileName(name))
            ours.push_back(native);
        else
            result.unknown.push_back(name);
    }
    if (!result.unknown.empty()) {
        ::close(fd);
        return result;
    }
    std::vector<std::string> stayed;
    {
        std::vector<std::unique_ptr<TakenDatabase>> taken;
        result.error = takeEveryDatabase(fd, dir.string(), ours, taken);
        // Asked once every database is taken: a station that opened the
        // register before that has its entry by now, and none can open it
        // after.
        if (result.error.empty()) {
            result.openBy = registerOpenBy(dir.string());
            if (!result.openBy.empty()) result.error = "it is in use by " + result.openBy;
        }
        if (result.error.empty()) {
            result.error = removeFiles(fd, ours, taken, stayed);
            result.databasesGone = result.error.empty();
        }
    }   // whatever is still taken is let go here
    ::close(fd);
    if (!result.databasesGone) return result;
    if (::rmdir(dir.c_str()) == 0) {
        result.removed = true;
        return result;
    }
    // What stayed, or came into the directory meanwhile: named, for the
    // message, each file that could not go with why. A database that came
    // meanwhile keeps the register.
    result.error = std::strerror(errno);
    const int again = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (again >= 0 && namesIn(again, names) && !names.empty()) {
        result.error += ":";
        for (const std::string& native : names) {
            const std::string name = programText(native);
            const auto why = std::find_if(stayed.begin(), stayed.end(),
                                          [&](const std::string& s) { return s.starts_with(name + " ("); });
            result.error += " " + (why == stayed.end() ? name : *why);
            if (isRegisterDatabaseName(name)) result.databasesGone = false;
        }
    }
    if (again >= 0) ::close(again);
    return result;
}

}  // namespace data
