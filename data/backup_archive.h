// The backup of the data directory: one archive (POSIX tar, the format
// scripts/backup.sh restores) of every file and directory in it.
//
// The archive is written in steps, so a progress window can run meanwhile,
// under a temporary name in the backup directory; finish() reads it back
// whole and compares every member with what was written before it takes
// its final name (tarvel-backup-<date>-<time>.tar, never over an earlier
// one). Nothing in the data directory is followed out of it: an entry that
// is neither a file nor a directory (a link, a device) refuses the backup
// before anything is written, and every file is opened without following
// a link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace data {

class BackupArchive {
public:
    BackupArchive();
    ~BackupArchive();
    BackupArchive(const BackupArchive&) = delete;
    BackupArchive& operator=(const BackupArchive&) = delete;

    // Lists the data directory and opens the temporary archive. False, with
    // problem(), when the backup cannot be made (the directory missing, an
    // entry that is neither file nor directory, the backup directory inside
    // the data directory or not writable).
    bool start(const std::string& dataDirectory, const std::string& backupDirectory);
    // Writes up to about `bytes` more; false, with problem(), on a failure.
    bool step(std::uint64_t bytes = 4 << 20);
    bool written() const;
    int percent() const;
    // Reads the archive back and gives it its name; false, with problem().
    bool finish();
    // Removes what was written (a failure, or a cancelled backup).
    void abandon();

    const std::string& problem() const;
    const std::string& archivePath() const;   // after finish()

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace data
