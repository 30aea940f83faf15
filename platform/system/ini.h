// INI files with the Windows profile semantics the stored programs rely on.
//
// Guarantees:
//   1. Section and key names match without regard to (ASCII) letter case.
//   2. GETINI gives the default when the file, the section or the key is
//      missing, and also when the file cannot be read or is damaged (holds
//      NUL bytes). A key present with an empty value reads as empty.
//   3. PUTINI changes one line (or adds one, or a section) and keeps every
//      other byte of the file: other sections, keys, comments, blank lines,
//      order and line ends. An empty value keeps the key with "key=".
//   4. A write replaces the file in one step (a temporary file beside it,
//      renamed over it), so a crash leaves the old file or the new one.
//      The temporary a killed writer leaves is removed by the next write of
//      that file; one another writer is using is not (temporary_files.h).
//      Writers in several processes are serialised by a lock on the file's
//      directory, so none loses another's entry.
//   5. A damaged or unreadable file is never rewritten: PUTINI fails and the
//      file keeps its bytes. A failed write is silent for the caller but sets
//      the error state (5 access denied, 3 path not found, 36 damaged file,
//      90 other failures); a good write clears it.
//   6. Values are stored as the bytes given (Windows-1252). A value, section
//      or key that would change the file's structure (a line break, a "]" in
//      a section, a "=" in a key, a NUL) is refused, error 90.
//
// A file named without a directory ("Tarvel.ini", "WIN.INI") lives in the
// Windows directory (paths.h); a name with a directory is used where it
// points, found without regard to case (paths.h resolvePath).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view WinIni = "WIN.INI";
// The program's settings; it holds owner passwords, so every write leaves it
// readable and writable by its owner only (0600).
inline constexpr std::string_view TarvelIni = "Tarvel.ini";

std::string GETINI(std::string_view section, std::string_view key,
                   std::string_view defaultValue = {}, std::string_view file = WinIni);

// How far a write must reach before PUTINI returns. Durable (the default)
// waits until the file is on the disk. SurvivesProcess returns once the
// rename is done: the value survives a crash of the program but maybe not
// of the machine, which is all a crash marker needs and much cheaper.
enum class IniSync { Durable, SurvivesProcess };

void PUTINI(std::string_view section, std::string_view key, std::string_view value,
            std::string_view file = WinIni, IniSync sync = IniSync::Durable);

// Why an INI file that exists cannot be read, in words ("it is a
// directory", "Permission denied", "Input/output error", "it is a link to
// /mnt/share/Tarvel.ini, which is not there", ...); empty when it was read,
// or when nothing at all is there under its name. GETINI reads such a file
// as if every key were missing: a caller for whom that would be wrong asks
// first. A name that is there but leads nowhere (a link to nothing, or a
// directory on its way that is one) is such a file, never a missing one.
// Reading waits for a file server's lease on the file, as any open does,
// but never for a named pipe or a device under its name.
std::string iniUnreadable(std::string_view file);

// Where an INI file of that name lives (see above).
std::filesystem::path iniFilePath(std::string_view file);

}  // namespace platform
