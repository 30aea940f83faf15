// The users running the program now, at every station of the security
// directory, and the "System Monitor Window" that lists them.
//
// Each running copy that completed a login keeps one entry file in the
// directory "DsGd2.Run" of the security directory, named after its machine
// and process ("<machine>-<process id>.usr"), of up to three lines:
//
//   LINE  DESCRIPTION
//   1     the user's name (up to 255 characters)
//   2     the register the copy has open; with none open, the one it is
//         opening ("" for neither)
//   3     the register the copy is opening ("" when no open is under way)
//
// e.g. "First Clerk\nWALK\nYARD\n": WALK is open, YARD's password window
// is up. Copies that read two lines see the register open (or, with none
// open, the one being opened); the third line adds the one being opened
// while another is still open, so both are in use until the open ends.
// The copy holds a lock on its entry
// for as long as it runs (an open file description lock, which the kernel
// drops when the process ends however it ends), so:
//  1. An entry whose lock nobody holds belongs to a copy that is gone: it is
//     never listed, and the copy that finds it removes it.
//  2. An entry appears under its name only once it is locked (it is made
//     under a temporary name, locked, then renamed), so a new copy is never
//     taken for a dead one.
// A copy that backs up the data directory keeps a second entry,
// "<machine>-<process id>.backup", holding its user's name and its station,
// made and locked the same way, while its backup holds the site's files:
// stations whose work waits for the backup tell their users who holds the
// files (platform/system/backup_wait.h). A crashed backup's entry is never
// believed (1).
#pragma once

#include "platform/system/backup_wait.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class OsLockFile;
}

namespace security {

// This machine's name as the entries carry it: its "/", backslash, "." and
// control characters made "_".
std::string stationName();
// The directory of the running copies' entries ("DsGd2.Run" of the security
// directory): they describe processes, not data, so a backup leaves them out.
std::string runningEntriesDirectory();
// This copy's user of the area is running: its entry is made or replaced.
void announceSession(long app);
// This copy's entry goes (logout, end of the run).
void withdrawSession();
// The names of the users of the other running copies, in a stable order.
std::vector<std::string> otherRunningUsers();

// The register this copy has open and the one it is opening ("" for none),
// kept in its entry so that a backup, a delete or a year end elsewhere can
// tell that their data is in use.
void announceRegister(const std::string& open, const std::string& opening = {});
// The other running copies with a register open or being opened, each with
// the station it runs on: "<user> at station <station> (<register>)", one
// item a register, in a stable order.
std::vector<std::string> registersOpenElsewhere();

// This copy's backup, made known while the object lives (or until
// withdraw()): its entry names this copy's user and station.
class BackupEntry {
public:
    BackupEntry();
    ~BackupEntry();
    BackupEntry(const BackupEntry&) = delete;
    BackupEntry& operator=(const BackupEntry&) = delete;
    void withdraw();
    bool made() const { return lock_ != nullptr; }

private:
    std::unique_ptr<platform::OsLockFile> lock_;
    std::string path_;
};
// The backups running now, at every station (this copy's included), by
// their entries, in a stable order.
std::vector<platform::BackupOwner> runningBackups();
// The other running copies that have the register of this code open or
// are opening it (any case), each as "<user> at station <station>", in a
// stable order.
std::vector<std::string> usersOfRegister(const std::string& code);
// This copy as the others name it, "<user> at station <station>"; "" while
// it has no running entry (no login).
std::string thisCopyNamed();
// Lets the waits for a backup name it (platform::setBackupOwnersHook), the
// refusals of a register's file in use name who has the register open
// (platform::setRegisterUsersHook), and a new year's mark name the station
// recalculating it (data::setNewYearMarkHolderHook): called once the
// security directory is known.
void tellWaitsWhoBacksUp();

// Empties list, then fills it with the current user and every other running
// user, sorted by name; returns the names joined by ", ", current user first.
std::string ds_CurrentlyLoggedInEx(std::vector<std::string>& list);
// The monitor window; with show 0 and option bit 0x8000 only the text.
std::string ds_CurrentlyLoggedIn(long options, long show);


}  // namespace security
