// The backup of the data directory: one archive (POSIX tar with pax
// extended headers, tar_format.h, the format scripts/backup.sh restores) of
// every file and directory in it, of any name and any size.
//
// start() lists the data directory, recording each entry's device, inode,
// type and size (the program's own temporaries, platform/system/
// temporary_files.h, left out), and removes the partial archives killed
// backups left in the backup directory (backup_partials.h). The archive is
// then written in steps, so a progress window can run meanwhile, under a
// temporary name in the backup directory, locked from before it has that
// name until it has its final one, so no other backup's sweep takes it. Every directory
// and file is opened relative to its directory's descriptor, never
// following a link at any step, and must be what the listing saw; an entry
// changed since (a directory swapped for a link, a file replaced or
// resized) refuses the backup, naming it. An entry that is neither a file
// nor a directory (a link, a device) refuses it before anything is written.
//
// Each file's bytes are read once: the same pass writes them into the
// archive (a run of zeros as a hole, so a sparse file's archive stays
// sparse) and takes their checksum (backup_checksum.h). The archive goes to
// the disk behind the copy (backup_write_behind.h) and is synced, a range
// a step. The last steps read the archive back as tar reads it, header by
// header, and compare each member's name, type, size and checksum with what
// was listed and copied. Only then does finish() give it its final name
// (tarvel-backup-<date>-<time>.tar, never over an earlier one) and sync the
// backup directory, so that the name is on the disk before the caller
// records the backup. No step takes long: a step copies, syncs or reads
// back a bounded amount.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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
    // Writes, then syncs, then reads back, up to about `bytes` more (a sync
    // step writes out one range); false, with problem(), on a failure (what
    // was written is removed).
    bool step(std::uint64_t bytes = 4 << 20);
    // Written whole and read back.
    bool written() const;
    int percent() const;
    // Gives the archive read back its name and syncs the backup directory;
    // false, with problem(). A failure before the name removes the archive;
    // one after it (named()) leaves the named archive, read back.
    bool finish();
    // The archive has its final name (archivePath()).
    bool named() const;
    // Removes what was written (a failure, or a cancelled backup).
    void abandon();

    const std::string& problem() const;
    const std::string& archivePath() const;   // after finish()

    // For tests: told each step that makes the archive durable as it is
    // done, in this order: "archive made" (created, locked and named as a
    // partial archive), "archive synced", "archive named", "directory
    // synced". None: nothing is told.
    static void setDurabilityProbe(std::function<void(std::string_view step)> probe);
    // For tests: the step of that name ("archive synced", "archive named",
    // "directory synced") fails with errnum, as if the system refused it.
    // An empty step: none fails.
    static void setDurabilityFault(std::string_view step, int errnum);

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace data
