// The files that the owner password of an encrypted register file also
// protects: the same file of the site's other registers.
//
// A register is a directory of the data directory (the directory that holds
// the register list, COMPANY.DAT), and each register's AssetMaster or
// Password file is made under the same owner password setting. So when this
// station's password opens another register's copy, it is the site's, and
// a copy that no page of opens under it is likelier damaged (platform
// same_owner_files.h). The copies are looked for in the site's other
// directories (upgrade/site_directories.h); links are not followed.
#pragma once

#include <string>
#include <vector>

namespace platform {
class KeyedFile;
}

namespace data {

// Up to platform::MaxSameOwnerChecks other copies of `refused` on its site
// (by their full paths, in the order of site_directories.h); none when
// `refused` is no encrypted register file in a register directory.
std::vector<std::string> sameOwnerRegisterFiles(const platform::KeyedFile& refused);

}  // namespace data
