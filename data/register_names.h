// Register codes and the disk names of a register's files.
//
// A register is a directory below the data directory, named by its code.
// Its data files are declared once (model/file_table.h) with variable disk
// names; SetRegisterFileNames points them at GLO_RegisterPath.
//
// Guarantees:
//  1. A register code is 1 to 8 characters, each a digit 0-9 or a letter
//     A-Z or a-z (trailing blanks aside); RegisterDirectory builds a path
//     only from such a code, so a code read from the shared register list
//     can never name a directory outside the data directory.
//  2. SetRegisterFileNames opens nothing: it sets each register file's disk
//     name, and the two export file names, to GLO_RegisterPath without
//     trailing blanks, a backslash and the file's fixed name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace data {

// The export files of the open register (84-character name variables).
extern std::string ExportJournalFileName;   // ...\TCASH.DEL
extern std::string ExportAssetFileName;     // ...\EXPORT.TXT

bool isRegisterCode(std::string_view code);

// The register's directory: dataDirectory without trailing blanks, a
// backslash and the code without trailing blanks; nothing when the code is
// not a register code.
std::optional<std::string> RegisterDirectory(std::string_view dataDirectory, std::string_view code);

void SetRegisterFileNames();

}  // namespace data
