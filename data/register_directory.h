// The files the program makes in a register's directory, and removing a
// register's directory whole.
//
// A register directory holds the register's data files (model/file_table.h,
// ERRORS.DAT among them), the two export files, the structure history
// (Upg.Tps and its companions), and what the keyed files keep beside a
// database: its lock file (<name>.lck), a leftover journal (<name>-journal)
// and the transaction anchor files (.tarvel.anchor...). Anything else was
// put there by someone else.
//
// removeRegisterDirectory checks before it removes: when the directory
// holds a file the program did not make, nothing is removed and the result
// names those files, so a register is never left half deleted.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data {

// True for a name (without directory, any case) the program makes in a
// register directory.
bool isRegisterFileName(std::string_view name);

struct RegisterRemoval {
    bool removed = false;                 // the directory is gone
    std::vector<std::string> unknown;     // files that stopped it, by name
    std::string error;                    // an error of the removal itself
};

// Removes every file of `directory` and then the directory, unless it
// holds unknown files or a subdirectory. A directory that does not exist
// counts as removed.
RegisterRemoval removeRegisterDirectory(const std::string& directory);

}  // namespace data
