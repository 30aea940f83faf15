// Whether a data directory holds any asset register on disk.
//
// The register list (COMPANY.DAT) lies on the share and anyone who can
// write the share can empty it, so this looks at the disk itself: a
// register is a directory below the data directory holding at least one
// file the program makes in a register directory (register_directory.h).
// Whatever cannot be read counts as holding a register: the answer errs on
// the side of "this site has data".
#pragma once

#include <string>

namespace data {

bool registersOnDisk(const std::string& dataDirectory);

}  // namespace data
