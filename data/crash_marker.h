// The crash marker: which data file this program was opening, kept where the
// next start finds it when the program dies during the open.
//
// Each running program has a marker of its own: a small file in the Windows
// directory (".tarvel-open.<random>.marker"), made at the first open and
// write-locked for the life of the process. The open routine writes the disk
// name of the file it opens into it in place (one write, no flush: it only
// has to outlive the program, not the machine) and empties it when the open
// returns. Two copies of the program never touch each other's marker, and a
// normal end removes it.
//
// A marker whose lock nobody holds was left by a copy that died; if it names
// a file, that copy died while opening it. collectCrashMarkers() (at
// start-up) puts such a name into WIN.INI [program file name] BadFile, where
// the open routine's repair expects it, and removes the leftover marker.
#pragma once

#include <string>

namespace data {

// WIN.INI section of the marker: the program file's name.
std::string crashMarkerSection();

void writeCrashMarker(const std::string& diskName);
void clearCrashMarker();
// What this program's marker names now ("" when no open is running).
std::string currentCrashMarker();

// Moves the names of dead copies' markers into WIN.INI BadFile; markers of
// running copies are left alone.
void collectCrashMarkers();
// WIN.INI's BadFile after collecting: the file a copy died opening ("" when
// none).
std::string readCrashMarker();

}  // namespace data
