// The programs a tip's button may run on this station.
//
// The tip file lies on the shared data directory, which anyone who can
// write the share may change, so a tip does not choose what runs: its
// button's command line ("EXE" call) runs only when its program is one the
// station's own Tarvel.ini lists, [tarvel] tipprograms, full paths
// separated by ";" (empty by default: no tip runs a program). The program
// is started by that full path with the rest of the command line as its
// argument list, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace ui {

inline constexpr const char* TipProgramsKey = "tipprograms";

// The programs the station allows, as listed (absolute paths only).
std::vector<std::string> allowedTipPrograms();

// Runs a tip button's command line when its program is allowed. False, with
// the message to show, when it is not allowed or cannot be started.
bool runTipProgram(const std::string& commandLine, std::string& message);

}  // namespace ui
