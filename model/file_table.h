// The table of every declared data file: the one list that the open
// routine, the key rebuild, the registration with the upgrade subsystem and
// SetRegisterFileNames walk.
//
// Rows are in the order of the registration (by label), 21 in all: the 13
// files of a register directory and the 8 of the data directory. For each:
//
//   label         the file's label ("AssetMaster"), also its registered name
//   formerLabel   an earlier label it is also registered under, or empty
//   declaration   a fresh copy of its declaration
//   file          the process-wide KeyedFile
//   home          the directory the file lives in
//   diskName      a register file: its name inside the register directory
//                 (SetRegisterFileNames prefixes the directory); a
//                 data-directory file: its fixed relative name, already set
//                 on the object; empty for a file whose name is never set
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"

#include <span>
#include <string_view>

namespace model {

enum class FileHome { RegisterDirectory, DataDirectory };

struct FileEntry {
    std::string_view label;
    std::string_view formerLabel;
    platform::FileDeclaration (*declaration)();
    platform::KeyedFile& (*file)();
    FileHome home;
    std::string_view diskName;
};

std::span<const FileEntry> fileTable();

// The row of a label (case ignored; a former label finds its file too);
// null when there is none.
const FileEntry* findFile(std::string_view label);

// Every file with an owner takes its owner password from this station's
// settings as they are now (owner_passwords.h): read at each start, not
// only when the process first declared the file.
void takeOwnerPasswords();

}  // namespace model
