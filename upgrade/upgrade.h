// The upgrade library's entries, as the rest of the program calls them.
//
// Start-up, in this order: ds_SetUPGPath("", 1) once the data directory is
// current; ds_SetOption("BadFile", "1"); ds_AddDriver for the "Qln" and
// "Tps" stub files; then ds_UsingFile for every data file (see
// data_file_registrations.h). The register open, create, close and delete
// procedures call ds_SetUPGPath again; the data-file open routine calls
// ds_AppName for its crash marker and ds_UpgradeFile after an open failed
// with 2, 47, 36, 88 or 90.
//
// Every entry runs on the caller's logical thread, inside the call, on the
// process's one library (upgrade_library.h).
#pragma once

#include "platform/files/keyed_file.h"

#include <string>
#include <string_view>

namespace upgrade {

// Registers one data file under its label, record prefix and structure
// version, storing its structure in the history when first seen.
void ds_UsingFile(platform::KeyedFile& file, int version, std::string_view label, std::string_view prefix);
// Points the structure history at a directory (the current one when the
// flag is set) and registers every file registered so far into it again.
void ds_SetUPGPath(std::string_view path, bool useCurrentDirectory);
// Registers a file driver under a three-letter name, through a stub file
// that is never opened.
void ds_AddDriver(const platform::KeyedFile& stub, std::string_view name);
// A file stored under oldName is taken over by the file named newFileName
// (a disk name without directory) when it is upgraded.
void ds_AlternateFileName(std::string_view newFileName, std::string_view oldName);
// "backup", "badfile" or "usebadfile", set to the number the value begins with.
void ds_SetOption(std::string_view option, std::string_view value);
// The program's file name without its directory.
std::string ds_AppName();
// Names the library's INI file in the program directory ("QV7.Ini" when blank).
void ds_SetQV7IniName(std::string_view name);
// Beeps; with "/Profile" on and show set, shows the registration profile.
void ds_GetProfile(bool show);
// Converts a data file that does not open with its declaration (see
// upgrade_file.h). The caller must not have the file open.
void ds_UpgradeFile(platform::KeyedFile& file);
void ds_UpgradeFileEx(platform::KeyedFile& file, long options);

}  // namespace upgrade
