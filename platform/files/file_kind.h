// What lies at a path where a data file, or a file kept beside one (its lock
// file, its journal), belongs, or where a file the user names is written
// (a printed report, an export).
//
// Only a regular file may be opened there. A named pipe blocks an open for
// reading until somebody writes it, a device may block or answer anything,
// a socket cannot be opened and a directory is no file. Anyone who can
// write the shared data directory can put one there, and a user can name
// one in a file dialog, so each is refused by a stat() before any call that
// could block, with a text that says what it is. A link is followed: what
// it leads to is judged.
#pragma once

#include <string>

namespace platform {

// "" when nothing is at `path` or a regular file is; otherwise a sentence
// for a message that names the path and what is there, such as
// "/data/ACME/ASS_MAST.DAT is a named pipe, not a file".
std::string notAFileProblem(const std::string& path);

}  // namespace platform
