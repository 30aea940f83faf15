// Tools > Backup: the backup of the data directory from the program.
//
// It asks for a backup directory (kept in Tarvel.ini [tarvel] backupdir for
// the next time; one that does not exist is told and the window stays open
// with the typed text, to be corrected; its "Backup Notice" button shows
// the Important Backup Notice), writes the archive with a progress window
// and reads it back; only then does it record today as the last backup
// (gardix.ini [setup] lastbackup in the data directory), which the year end
// asks for: the archive is on the disk under its final name, and the
// backup directory synced, before the date is written. When a step after
// the name fails, the message names the archive and the step, and no date
// is recorded; "not made" is said only when no archive stays, and only once
// the archive written so far is removed, so nothing stays however soon the
// program ends after the message. While another station has an asset
// register open (checked through the running users' entries) it refuses,
// naming each user with the station and the register; it asks again once
// the backup holds the data files (a station may have opened one
// meanwhile), and that refusal too is told once the archive is removed.
// While the backup holds them (only while it copies the databases), other
// stations read as before, and their writes (a posting, a login, a
// register's opening) wait for it and then go on
// (data/backup_archive.h); the running users' entries are left out of the
// archive. From just before the backup starts until it lets the files go,
// its entry beside the running users' ones (security/logged_in.h:
// BackupEntry) tells the stations whose work waits for it who backs up.
// This station's own windows are closed first, so its own open register
// lies at rest meanwhile; while one of them holds work (a typed change, a
// print going out), Main names it and starts no backup
// (ui/unsaved_changes.h). Restoring
// stays outside the running program (scripts/backup.sh --restore).
#pragma once

#include "data/backup_archive.h"
#include "security/logged_in.h"
#include "ui/run_progress.h"

#include <optional>
#include <string>
#include <vector>

namespace shell {

void MakeBackup();

// The backup's run as its progress window steps it, also driven without
// the window (the benchmark). start() hands the archive's making to the
// backup's own thread; each step then holds and lists the data directory,
// copies, writes out or reads back about 1 MiB, or names the archive and
// syncs the backup directory (data::BackupArchive), and the one that finds
// all of it done records today as the last backup. No step is long, and
// none waits on the backup directory, so the window answers throughout.
class BackupRun {
public:
    BackupRun(std::string dataDirectory, std::string backupDirectory);
    // The run for ui::runProgressWindow; it refers to this object.
    ui::SteppedRun stepped();

    bool failed() const { return failed_; }
    bool named() const { return named_; }        // the archive has its final name
    bool recorded() const { return recorded_; }  // and today is the last backup
    // Refused, once the files were held, because a station had a register
    // open (problem() is the refusal).
    bool refusedInUse() const { return inUse_; }
    const std::string& problem() const { return problem_; }
    const std::string& archivePath() const { return archive_.archivePath(); }

private:
    void step();
    void askInUseOnceHeld();
    // The backup's entry goes once the holds are let go, or the run failed.
    void knownWhileHeld();
    std::string data_, target_, problem_;
    std::optional<security::BackupEntry> entry_;
    bool wasHeld_ = false;
    data::BackupArchive archive_;
    bool failed_ = false, named_ = false, recorded_ = false;
    bool askedInUse_ = false, inUse_ = false;
};

// The other stations with a register open,
// "<user> at station <station> (<register>)" each.
std::vector<std::string> registersInUse();

}  // namespace shell
