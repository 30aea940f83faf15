// The modes of the files and directories the program makes.
//
// The data directory is shared, often on a network share, so nothing the
// program makes there may be open to others: keepNewFilesFromOthers, called
// once at the very start (before any thread), adds the others' bits to the
// process's file-creation mask, whatever mask the user runs the program
// under. The group's bits stay as the user's mask has them, so a site can
// share the data directory through a group (the directory's group, with its
// set-group-id bit, passes on to what is made in it).
#pragma once

#include <sys/types.h>

namespace platform {

void keepNewFilesFromOthers();

// The process's file-creation mask, read without changing it (changing it
// even for a moment would race with other threads making files).
mode_t currentFileCreationMask();

}  // namespace platform
