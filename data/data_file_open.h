// OpenDataFile: the one way a procedure opens a data file of the register or
// the data directory.
//
// Guarantees:
//  1. It returns only with the file open, read/write and sharing deny-none
//     (52, already open, counts as open); otherwise the program ends inside
//     it through a fatal warning or the "Disk Error" halt, with a failure
//     status.
//  2. While it runs, this program's crash marker names the file
//     (crash_marker.h: the next start moves it to WIN.INI [program file
//     name] BadFile if the program dies); every normal return empties it,
//     and it is emptied before each call of the upgrade subsystem.
//  3. A file that is missing, stored with an older structure or damaged is
//     handed to the upgrade subsystem first; a missing file that it cannot
//     provide is created empty without a message; a file whose keys must be
//     rebuilt is rebuilt when the user agrees (warning 2).
//
// Procedures do not call it directly: they count their use of a file
// through FileUse (file_use.h), which opens the file for its first user.
#pragma once

#include <functional>

namespace platform {
class KeyedFile;
}

namespace data {

void OpenDataFile(platform::KeyedFile& file);

// The upgrade subsystem's conversion of one file. Its result is not looked
// at: the file is simply opened again afterwards.
using UpgradeFileFunction = std::function<void(platform::KeyedFile&)>;
// Replaces the conversion (nullptr: the upgrade subsystem's own).
void setUpgradeFileFunction(UpgradeFileFunction upgrade);

// What is done to a file that is locked (32) before it is opened once more:
// by default the driver option "Recover=10", which clears a lock left by a
// station that died. nullptr restores the default.
void setLockRecovery(std::function<void(platform::KeyedFile&)> recover);

}  // namespace data
