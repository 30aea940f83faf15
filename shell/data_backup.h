// Tools > Backup: the backup of the data directory from the program.
//
// It asks for a backup directory (kept in Tarvel.ini [tarvel] backupdir for
// the next time; one that does not exist is told and the window stays open
// with the typed text, to be corrected; its "Backup Notice" button shows
// the Important Backup Notice), writes the archive with a progress window
// and reads it back; only then does it record today as the last backup
// (gardix.ini [setup] lastbackup in the data directory), which the year end
// asks for. While another station has an asset register open (checked
// through the running users' entries) it refuses, naming each user with
// the station and the register: the files could change under the copy.
// This station's own windows are closed first, as for the register
// operations, so its own open register lies at rest meanwhile. Restoring
// stays outside the running program (scripts/backup.sh --restore).
#pragma once

#include <string>
#include <vector>

namespace shell {

void MakeBackup();

// The other stations with a register open,
// "<user> at station <station> (<register>)" each.
std::vector<std::string> registersInUse();

}  // namespace shell
