// The crash marker: WIN.INI [program file name] BadFile names the data file
// being opened while the open runs.
//
// Guarantees: the marker is written before a data file is opened and emptied
// (the key stays, with an empty value) when the open returns normally, so a
// run that dies inside an open leaves the file's name behind for the next
// start. The section is the program file's name without its directory.
#pragma once

#include <string>

namespace data {

// WIN.INI section of the marker: the program file's name.
std::string crashMarkerSection();

void writeCrashMarker(const std::string& diskName);
void clearCrashMarker();
// The marker as left by the last run ("" when none).
std::string readCrashMarker();

}  // namespace data
