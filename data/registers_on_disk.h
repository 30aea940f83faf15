// Whether a data directory holds any asset register on disk.
//
// The register list (COMPANY.DAT) lies on the share and anyone who can
// write the share can empty it, or move a register's directory further
// down the tree, so this looks at the whole tree on disk: any file below
// the data directory that the program makes in a register directory
// (register_directory.h), at any depth and in any letter case, is a
// register; in the data directory itself, where the program keeps its own
// files, the register's data files are. Links are never followed (a link
// is judged by its own name), and whatever cannot be read counts as
// holding a register: the answer errs on the side of "this site has data".
#pragma once

#include <string>

namespace data {

// The first register file found below the data directory (or the
// directory that could not be read), as a path; empty when there is none.
std::string registerFileBelow(const std::string& dataDirectory);
bool registersOnDisk(const std::string& dataDirectory);

}  // namespace data
