// Ending the program at once.
//
// HALT(status) ends the process with that exit status. The runtime's end of
// the program after a fatal message ("Disk Error", a numbered warning that
// stops the program) passes a non-zero status so that a caller sees the
// failure; a normal end passes 0. Output still buffered is written first;
// whatever the program still holds open is left to the operating system (the
// keyed files' transactions are atomic on disk, INI files are replaced in one
// step).
#pragma once

namespace platform {

[[noreturn]] void HALT(int status = 0);

}  // namespace platform
