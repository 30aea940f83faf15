// The other files that one owner password protects: how a file that its
// owner password opens no page of is told from a damaged one.
//
// Every page of an encrypted file fails under its key in two cases: the file
// was made under another owner password, or its salt (its first 16 bytes,
// from which the key is derived, file_key.h) was overwritten. The file alone
// cannot tell them apart. Another file of the same site that the same owner
// password protects can: when the password opens that one, it is the site's,
// and the file is damaged (KeyedFile::OPEN then fails with 36, as for any
// damage); when none opens, nothing says which (47, ownerRefused).
//
// Only a file of the same owner password counts. A file of another one that
// happens to open under the same text (two settings with equal values on
// this station) proves nothing about the site's password, so the parts of
// the program that know which files share a password name them: a
// register's file the same file of the other registers, a store's table its
// other tables. Each names them through a finder of its own.
//
// The check stays cheap, as it runs for every such open: at most
// MaxSameOwnerChecks of the files named are tried, each by deriving its key
// (Argon2id, cached per salt and password) and reading its first page.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class KeyedFile;

inline constexpr std::size_t MaxSameOwnerChecks = 3;

// The disk names (as a KeyedFile's NAME(), "name\!table" for a table of a
// superfile) of other files that the owner password of `refused` protects;
// empty when `refused` is none of the finder's. Called with the file whose
// open just failed: its databasePath() names it on disk.
using SameOwnerFiles = std::function<std::vector<std::string>(const KeyedFile& refused)>;

// Installs the finder of one part of the program under its name, replacing
// the one installed before under that name (nullptr removes it).
void setSameOwnerFiles(const std::string& part, SameOwnerFiles finder);

// What every finder names for `refused`, in the order of the parts' names.
std::vector<std::string> sameOwnerFiles(const KeyedFile& refused);

}  // namespace platform
