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

// Where a file the user names is written (a printed report), followed
// through its links one at a time: `file` is the name itself when nothing
// is there, else the regular file its links lead to, which is written in
// place of the name (the links stay). A name that leads anywhere else is
// refused with a sentence naming it in `problem`: a pipe, a socket, a
// device or a directory (as notAFileProblem says), a link to nothing, and
// anything in /dev or /proc (such as /dev/stdout, whose file is whatever
// the program's output goes to), where devices and the processes' own
// files lie, never a report.
struct OutputFile {
    std::string file;
    std::string problem;
};
OutputFile outputFileAt(const std::string& path);

}  // namespace platform
