// Paths, directories and files as the stored programs name them.
//
// The programs build paths with backslashes ("DEMO\ASS_MAST.DAT", a data
// directory & "\" & a register code) and expect the file system to ignore
// letter case and trailing blanks of names. This module turns such a path
// into a native one:
//   1. backslashes are separators, like slashes;
//   2. trailing blanks of each name are dropped (a blank-padded STRING(8)
//      register code names the same directory as its clipped text);
//   3. each name is looked up without regard to case against what exists on
//      disk, so "gardix.ini", "GarDix.ini" and "GARDIX.INI" are one file; a
//      name that does not exist yet keeps the case given;
//   4. short (8.3) names are the names themselves: SHORTPATH returns the path.
// Paths inside the program are Windows-1252 text; they become UTF-8 only on
// their way to the operating system.
//
// The verbs set the error state of the calling logical thread (errors.h) and
// clear it on success: 2 file not found, 3 path not found, 5 access denied
// (also: target exists, directory not empty), 90 anything else with the
// operating system's errno and text as the driver's code and text.
#pragma once

#include "platform/values/dates.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The native form of a path: separators, trailing blanks and case resolved
// as above, UTF-8 for the operating system. A relative path is taken from
// the calling thread's current directory (PATH below): the result is
// always absolute.
std::filesystem::path resolvePath(std::string_view path);

// Back from the operating system: a native path as program text
// (Windows-1252).
std::string programText(const std::filesystem::path& native);

// A name as a message shows it: as it lies on disk, its full path with "/"
// for separators, whatever separators and letter case the program named it
// with (resolvePath, then programText).
std::string pathOnDisk(std::string_view name);

// True when relative, a name built from data (a register code, a file name
// read from a setting), names something inside base: it must be a non-blank
// relative name without "..", a drive letter or colon, a NUL, or a leading
// separator. The test is on the text; base itself is not looked at.
bool insideDirectory(std::string_view base, std::string_view relative);

// The directory that holds the INI files a program names without a
// directory (Tarvel.ini, STYLESET.INI, WIN.INI): $TARVEL_WINDIR, else
// ~/.config/tarvel. Created when missing.
std::string windowsDirectory();

// The program file: its full path, its directory up to and including the
// last separator, and its file name without directory.
std::string programPath();
std::string programDirectory();
std::string programFileName();

// A picture, icon or other file the program names by a bare name ("~" in
// front marks one that ships with the program): the file the name gives
// when it exists (relative names resolve as every path does), else the file
// of that name, in any letter case, in "resources/" beside the program.
// The native path; empty when neither exists.
std::filesystem::path programResource(std::string_view name);

// The short (8.3) form of a path: the path itself.
std::string SHORTPATH(std::string_view path);

// The current directory and changing it. It is the program's own, one for
// each logical thread: relative names resolve against the calling thread's,
// a thread begins in the directory of the thread that started it, and the
// first ones begin in the process's working directory at start-up, which
// never changes (so a window on another thread never sees a register
// operation's directory). SETPATH of a directory that does not exist sets
// error 3 and changes nothing.
std::string PATH();
void SETPATH(std::string_view directory);
// Called by the scheduler as it starts logical thread `child` from the
// running thread.
void inheritCurrentDirectory(int child);

// Directories: MKDIR fails (5) when the name exists; RMDIR fails (5) when the
// directory is not empty.
void MKDIR(std::string_view directory);
void RMDIR(std::string_view directory);

// Files. REMOVE does not remove directories. RENAME never replaces an
// existing target (5). COPY replaces the target as one step (a copy is
// written beside it and renamed over it), keeping the source's modification
// time and permissions.
void REMOVE(std::string_view file);
void RENAME(std::string_view from, std::string_view to);
void COPY(std::string_view from, std::string_view to);

// True when a file or directory of that name exists. Sets no error.
bool EXISTS(std::string_view path);

// Sets the error state for a failed system call on path: ENOENT gives 3 when
// the directory that should hold path is missing, else 2; ENOTDIR 3; access,
// "exists", "not empty" and "busy" errors 5; anything else 90 with errnum and
// its text as the driver's code and text.
void setErrnoError(int errnum, const std::filesystem::path& path = {});

// Attribute bits of a directory entry, as the programs test them.
namespace attr {
inline constexpr std::uint8_t ReadOnly = 0x01;
inline constexpr std::uint8_t Hidden = 0x02;   // a name beginning with "."
}  // namespace attr

struct DirectoryEntry {
    std::string name;        // long name, as on disk
    std::string shortName;   // the same name
    DayNumber date = 0;      // last modification, local time
    TimeValue time = 0;
    std::int64_t size = 0;   // bytes
    std::uint8_t attributes = 0;
};

// Every file directly in directory (subdirectories left out, hidden files
// included), in the order the file system gives. A directory that cannot be
// listed gives an empty list and sets the error state.
std::vector<DirectoryEntry> listDirectory(std::string_view directory);

}  // namespace platform
