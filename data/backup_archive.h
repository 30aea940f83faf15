// The backup of the data directory: one archive (POSIX tar with pax
// extended headers, tar_format.h, the format scripts/backup.sh restores) of
// every file and directory in it, of any name and any size.
//
// start() holds the data files and lists the data directory, recording
// each entry's device, inode, type and size (the program's own
// temporaries, platform/system/temporary_files.h, left out), and removes
// the partial archives killed backups left in the backup directory
// (backup_partials.h). The archive is then written in steps, so a progress
// window can run meanwhile, under a temporary name in the backup
// directory, locked from before it has that name until it has its final
// one, so no other backup's sweep takes it. Every directory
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
// back a bounded amount, or tries the holds once.
//
// One moment of the files. Every file of the data directory is one of:
//   1. A database: a file with its lock file "<name>.lck" beside it, or a
//      transaction's anchor (platform/files/transaction.h). It is marked
//      (BackupByte on its lock file), then held with SQLite's SHARED lock
//      (platform/files/database_hold.h), as a reader in a transaction
//      holds it, and read through the hold. No writer can change a held
//      file, so a transaction over several files is wholly in the archive
//      or wholly out; writers wait for the backup (the mark tells them to)
//      and go on when the holds are let go, as soon as the last member is
//      written (before the sync and the read-back).
//   2. The holds are taken in one walk over the data directory (each
//      directory's names sorted, depth first), the same walk that lists it.
//      A database whose writer is committing (PENDING or EXCLUSIVE) refuses
//      its hold: then every hold is let go at once, never waited on while
//      others are kept (a commit of several files that holds one and waits
//      for another must end), and the walk is tried again a step later, for
//      up to 30 seconds; past that the backup is refused.
//   3. A rollback journal "<database>-journal": with the database held,
//      either a writer holds RESERVED on it (checked before and after the
//      copy) and the journal is that writer's, still being written, and is
//      left out; or nobody does and it is a hot journal a crashed writer
//      left, which nobody can roll back while the hold stands: it is
//      copied, and a restore rolls it back. One gone before its copy is
//      left out.
//   4. A super-journal beside an anchor ("<anchor>-mj..."): commits make
//      and remove them. Each present is copied as a plain file; one gone
//      before its copy is left out. (The journals of a commit under way are
//      left out by 3, so its super-journal restores as a leftover that the
//      next transaction there removes.)
//   5. Any other file is plain: read through a descriptor of its own, with
//      its size, modification and change times (to the nanosecond) taken
//      before and after its copy. When they differ, the archive is cut back
//      to the member's header and the file copied again, up to 4 copies;
//      then the backup is refused, naming it. A file is never archived
//      torn.
// A member left out is left out of the read-back too.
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
    // Every database held and the data directory listed, until the archive's
    // bytes are all written.
    bool held() const;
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
