// The program's own temporary files: a file written under a name nobody can
// guess beside the file it will replace (an INI file, an export, an
// archive), then renamed over it.
//
// A temporary's name is "." + the target's name + "." + 24 lowercase hex
// digits + ".tmp" (".gardix.ini.0123456789abcdef01234567.tmp").
//
// Guarantees:
//   1. A temporary is locked (flock) from before it has a name until its
//      descriptor is closed: it is made without a name (O_TMPFILE), locked,
//      then linked in. Where the file system has no unnamed files, it is
//      made under its name, locked, and kept only when the name still leads
//      to the file locked (a sweep that came between has removed it or holds
//      it; another name is tried).
//   2. A sweep removes only a plain file of a temporary's name that nobody
//      holds by any lock (flock, POSIX record lock, open file description
//      lock), and removes it while holding its lock, after checking that the
//      name still leads to the file locked. So a writer killed between
//      naming its temporary and renaming it leaves the name until the next
//      sweep, and no sweep ever takes a temporary in use, in this process
//      or another, on this machine or another sharing the directory.
//   3. Never through a link: a link of a temporary's name is neither
//      followed nor removed.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace platform {

// True for a name of a temporary of any target.
bool isTemporaryName(std::string_view name);
// True for a name of a temporary of the target named `targetName`.
bool isTemporaryOf(std::string_view name, std::string_view targetName);

// Creates a new temporary beside `target` (in its directory), locked before
// it has its name, exclusively: never through a planted link, never over an
// existing file. Its mode is `mode` less the umask. Returns the descriptor
// (write-only, close-on-exec; the lock lasts until it is closed), or -1 with
// errno set; `temp` receives its path. The caller writes it, then renames it
// into place (before closing it) or removes it.
int createBeside(const std::filesystem::path& target, std::filesystem::path& temp, unsigned mode = 0666);

// A fresh temporary's name beside `target`, nothing made there: for a file
// renamed out of its place before it is removed, so that its own name is
// free at once and what a crash leaves is swept (guarantee 2); empty with
// errno set when the system gives no random bytes.
std::filesystem::path temporaryNameBeside(const std::filesystem::path& target);

// A new file in `directory` without a name (O_TMPFILE), opened for writing
// and locked; -1 with errno set (EOPNOTSUPP, EISDIR or EINVAL where the file
// system has no unnamed files).
int createUnnamedIn(const std::filesystem::path& directory, unsigned mode);
// Gives the unnamed file `fd` (createUnnamedIn) a temporary's name beside
// `target`; false with errno set.
bool nameBeside(int fd, const std::filesystem::path& target, std::filesystem::path& temp);

// Takes the lock that marks a temporary as in use; false when it cannot be
// taken at once.
bool lockTemporary(int fd);

// Removes the temporaries in the directory `directoryFd` whose names `match`
// accepts and that nobody holds (guarantee 2).
void removeStaleTemporaries(int directoryFd, const std::function<bool(std::string_view)>& match);
// The same for the temporaries of `target`, in its directory.
void removeStaleTemporariesOf(const std::filesystem::path& target);

// For tests: as on a file system without unnamed files (guarantee 1's
// second way).
void setUnnamedFilesUnsupported(bool unsupported);

}  // namespace platform
