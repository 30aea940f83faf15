// Data files of the oldest versions: a DAT file that carries its own record
// structure in a header ("Q3", field, key, picture and array tables). The
// import reads that header, checking every read against the file's size,
// and writes the equivalent stored structure (the 16-bit form the stored-
// structure reader takes: driver "Qln", OEM set).
//
// The record area of such a file is not known to this program, so no record
// of it is ever read: the upgrade tells the user that a sound old file
// cannot be converted, names the fault of a damaged one and refuses an
// encrypted one, and leaves each as it is (OpenOldDatFile below).
#pragma once

#include <string>

namespace upgrade {

enum class OldDatFile {
    NotOld,      // missing, unreadable, no regular file, or not "Q3": nothing to say
    Sound,       // the structure was written
    Damaged,     // problem names the fault; no structure
    Encrypted,   // its tables are scrambled: refused
};

OldDatFile ds_ImportQuillon(const std::string& fileName, std::string& structure, std::string& problem);

// The upgrade's last try for a file that opens under no stored structure:
// the file's name after its first "!", then with ".Dat" as its extension.
// Answers true when it was an old DAT file, after telling the user why it
// stays as it is.
bool OpenOldDatFile(const std::string& fileName);

}  // namespace upgrade
