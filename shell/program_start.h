// The program's start: its settings, the services it prepares, the
// recovery from a crash of the previous run, then the Main frame.
//
//   ProgramStart
//     Tarvel.ini there but unreadable: told, and the program ends
//     ReadIniSettings         data directory (made current), re-sort flags,
//                             structure history pointed at it
//     start-up registrations  BadFile option, the two drivers, 21 data files
//     crash test              WIN.INI [tarvel] BadFile set: the file manager
//     style file, version text, application name
//     Main                    until it returns; then the program ends
//
// The data directory is Tarvel.ini's [tarvel] datadir. Without one the
// program uses its own directory under the user's data home
// ($XDG_DATA_HOME/tarvel, by default ~/.local/share/tarvel) and makes it on
// the first start, so a fresh machine needs no set-up; stations share a
// register by naming one shared directory in each Tarvel.ini.
#pragma once

#include <functional>
#include <string>

namespace shell {

void ProgramStart();
void ReadIniSettings();

// The data directory a start without a datadir setting uses.
std::string defaultDataDirectory();

// The frame ProgramStart runs last (Main by default; tests put their own).
void setMainProcedure(std::function<void()> main);

}  // namespace shell
