// The files the program makes in a register's directory, and removing a
// register's directory whole.
//
// A register directory holds the register's data files (model/file_table.h,
// ERRORS.DAT among them), the two export files, the structure history
// (Upg.Tps and its companions), and what the keyed files keep beside a
// database: its lock file (<name>.lck), a leftover journal (<name>-journal)
// and the transaction anchor files (.tarvel.anchor...), and the mark of a
// new year whose recalculation is due (new_year_mark.h). Anything else was
// put there by someone else.
//
// removeRegisterDirectory checks before it removes: when the directory
// holds a file the program did not make, nothing is removed and the result
// names those files, so a register is never left half deleted. Nor is one
// of its databases removed while another station uses it, or while a
// backup holds it: every database is taken first (in use nowhere, a
// backup's hold waited out as a write waits it out), and only then does
// anything go. Nor is anything removed while another running copy of the
// program has the register open, though it holds none of its files while
// it is idle (platform/files/file_users.h): that is asked once every
// database is taken, so a station that opened the register meanwhile is
// seen. No file is unlinked while this process holds it open, and nothing
// of the directory is open when it is removed: on a network file system an
// open file unlinked stays under a hidden name, and its directory with it.
//
// A register is its databases: its data files and its structure history.
// Once they are gone so is the register, whatever else stays behind (a
// lock file, a transaction anchor or an export file that this user may not
// remove, another user's file on a share): the result says so, and names
// what stays.
//
// The data directory is shared, and anyone who can write it can replace a
// register's directory with a symbolic link: no path built from it may lead
// out of it. registerDirectoryProblem tells whether a register directory
// may be used at all; every operation that creates or removes files in one
// asks it first, and the removal itself never follows a link. The paths in
// what these functions say are written as they lie on disk ("/").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace data {

// True for a name (without directory, any case) the program makes in a
// register directory.
bool isRegisterFileName(std::string_view name);
// True for a name of a register's database: a register file name that is
// neither kept beside a database (a lock file, a journal, a transaction
// anchor) nor an export file.
bool isRegisterDatabaseName(std::string_view name);

struct RegisterRemoval {
    bool removed = false;                 // the directory is gone
    // Every database of the register is gone, even when the directory
    // stays (something stayed or came into it meanwhile, named in error):
    // the register is gone all the same. False while any of them is still
    // there.
    bool databasesGone = false;
    std::vector<std::string> unknown;     // files that stopped it, by name
    // Who has the register open at another running copy, when that
    // stopped it: "Ann at station PC7" (nothing was removed).
    std::string openBy;
    std::string error;                    // an error of the removal itself
};

// Empty when files may be created or removed in the register directory
// `directory` of `dataDirectory`: it does not exist yet, or it is a
// directory of its own (not a symbolic link) whose real path lies directly
// in the data directory's. Otherwise the reason, for a message.
std::string registerDirectoryProblem(const std::string& dataDirectory, const std::string& directory);

// Removes every file of `directory` and then the directory, unless it
// holds unknown files or a subdirectory, or is a symbolic link, or a
// database of it is in use, or another running copy has the register open
// (then nothing is removed). A directory that does not exist counts as
// removed. A directory that stays once every database went (databasesGone)
// names in the error what it holds now.
RegisterRemoval removeRegisterDirectory(const std::string& directory);

}  // namespace data
