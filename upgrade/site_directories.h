// The other directories of a site that hold a copy of one file.
//
// A site is a data directory (the directory that holds the register list,
// COMPANY.DAT) and its registers, the directories directly inside it. The
// register files lie in every register; the structure history lies in
// every register and in the data directory itself. So a file of a register
// has its copies in the data directory and in the other registers, and a
// file of the data directory has them in the registers.
//
// Used to find the files that one owner password also protects
// (platform/files/same_owner_files.h): a copy that the password opens shows
// that it is the site's. Only regular files count, and a link to a
// directory is never followed into.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace upgrade {

// Up to `most` directories (program text, in this order: the data
// directory, then the registers by name) other than its own that hold a
// regular file of the name of `file` (a full native path; any case). None
// when `file` lies neither in a data directory nor in one of its registers.
std::vector<std::string> otherSiteDirectoriesHolding(const std::filesystem::path& file, std::size_t most);

}  // namespace upgrade
