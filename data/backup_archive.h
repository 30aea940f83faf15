// The backup of the data directory: one archive (POSIX tar with pax
// extended headers, tar_format.h, the format scripts/backup.sh restores) of
// every file and directory in it, of any name and any size, that holds one
// moment of the site, while the other stations wait for it only as long as
// it reads their files.
//
// A backup is made in steps, so a progress window runs meanwhile; no step
// takes long (it copies a bounded amount, tries the holds once, or waits
// for the backup's own thread at most StepWait), and nothing on the
// caller's thread touches the backup directory but the resolving of its
// name (as the program resolves every name, against its own current
// directory):
//
//   begin():  Making -> on the backup's own thread (backup_worker.h), the
//             backup directory checked; the partial archives of killed
//             backups removed and the archive made there, under a temporary
//             name, locked until it has its final one    "archive made"
//             (all of it before anything is held, so nothing of the backup
//             directory is touched while holding)
//   step():   once the archive is made,
//             Holding: each database marked and held, and every member
//             listed, in one walk (backup_walk.h); a writer committing:
//             every hold let go, and the next step walks again, for up to
//             HoldingTime; past that the backup is refused
//             the room for the copies checked (backup_spool.h): a station
//             whose temporary directory cannot take them refuses the backup
//             here, naming the space it needs and where
//   step():   Holding -> (while a writer commits) the walk again
//             Copying -> the held databases, and the journals and super-
//             journals beside them, copied through their holds to this
//             station's disk (backup_held_copy.h)
//             -> every hold and mark let go (held() turns false), the
//             descriptor limit put back
//             Writing -> on the backup's own thread, the archive written
//             from the copies and from the plain files of the data
//             directory, written out, synced             "archive synced"
//             and read back as tar reads it (backup_archive_writer.h)
//             Complete (written())
//             -> on the backup's own thread, the archive takes its final
//             name (tarvel-backup-<date>-<time>.tar, never over an earlier
//             one)                                       "archive named"
//             -> and the backup directory is synced      "directory synced"
//             Finished (finished(): the caller may now record the backup)
//   a failure at any step, or refuse():
//             every hold let go -> Removing: on the backup's own thread,
//             the archive removed (kept when named)      "archive removed"
//             -> Idle, and the step that finds it removed fails
//   start() and finish() are begin() and step() run until the archive is
//   made and held, or finished, for callers that may wait on the backup
//   directory (tests, tools); a progress window uses begin() and step().
//
// One moment of the files. The databases are read only while every one of
// them is held (SQLite's SHARED lock, as a reader in a transaction holds
// it): a transaction over several files is wholly in the archive or wholly
// out. Writers that meet a hold wait for it (the mark tells them to) and go
// on at the let-go, once the databases are copied, however long the backup
// directory then takes: the backup directory's speed, or a stall in one of
// its writes, holds no other station. Every other file is plain: it is read
// while the archive is written, through a descriptor of its own, its stamp
// (size, modification and change times) taken before and after its copy;
// one written meanwhile is copied again, up to BackupCopies times, then the
// backup is refused, naming it: a file is never archived torn.
//
// Every directory and file is opened relative to its directory's
// descriptor, never following a link at any step, and must be what the
// listing saw; an entry changed since (a directory swapped for a link, a
// file replaced or resized) refuses the backup, naming it. An entry that is
// neither a file nor a directory refuses it before anything is copied.
// Left out of the archive: the program's own temporaries, a journal a
// writer has, one gone before its copy, and the files of the directories
// the caller names as describing running processes (the directories
// themselves are archived, empty).
//
// The backup's own thread touches nothing of the program: a step hands it
// work and waits for it at most StepWait. A failure lets every hold go at
// once and hands the thread the archive's removal (still under its lock,
// so no other backup's sweep races it), and the steps tell the failure only
// once the removal has returned, each waiting for it at most StepWait
// (Removing): what a failed backup wrote is gone before anyone is told, so
// a program that ends right after telling it leaves nothing behind.
// abandon() (a Cancel) returns at once even while the thread is blocked in
// a call to the backup directory, and the thread removes the archive
// (under its final name too, when it was named but not yet finished) when
// that call returns. A failure after the name leaves the named archive,
// read back.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace data {

class BackupArchive {
public:
    // How long the backup tries to hold every database at once while
    // writers keep committing.
    static constexpr std::chrono::seconds HoldingTime{30};
    // The longest a step waits for the backup's own thread.
    static constexpr std::chrono::milliseconds StepWait{30};

    BackupArchive();
    ~BackupArchive();
    BackupArchive(const BackupArchive&) = delete;
    BackupArchive& operator=(const BackupArchive&) = delete;

    // Hands the archive's making to the backup's own thread and waits for
    // it at most StepWait; the steps then hold and list the data directory.
    // False, with problem(), when the data directory cannot be read; the
    // steps fail when the backup cannot be made (the backup directory
    // missing, inside the data directory or not writable, an entry that is
    // neither file nor directory, no room for the copies).
    // `processDirectories`: directories, relative to the data directory and
    // '/' separated, whose files describe running processes, not data.
    bool begin(const std::string& dataDirectory, const std::string& backupDirectory,
               const std::vector<std::string>& processDirectories = {});
    // begin(), then the steps until the archive is made and the data
    // directory held and listed, however long the backup directory takes.
    bool start(const std::string& dataDirectory, const std::string& backupDirectory,
               const std::vector<std::string>& processDirectories = {});
    // Makes, holds, copies, writes, syncs, reads back up to about `bytes`
    // more, names or syncs the backup directory; false, with problem(), on
    // a failure, once what was written is removed (but for a named
    // archive): after a failure the holds are let go at once, and the
    // steps go on returning true while the removal has not returned.
    bool step(std::uint64_t bytes = 4 << 20);
    // Gives the backup up, with `why` as its problem, as a failed step
    // does: the holds let go at once, what was written removed; false once
    // it is removed, true while the removal has not returned (the steps
    // then fail once it has). A finished backup is not given up (true).
    bool refuse(const std::string& why);
    // The databases are held: true from start() (the first hold) until the
    // step that has copied them lets every hold go, and false after. While
    // writers make the walk let go and walk again, the marks stay and so
    // does held(). Other stations' writes wait for the backup while it is
    // true, never after.
    bool held() const;
    // Written whole and read back.
    bool written() const;
    int percent() const;
    // The steps after written() until finished(), however long the backup
    // directory takes; false, with problem(). A failure before the name
    // removes the archive; one after it (named()) leaves the named archive,
    // read back.
    bool finish();
    // The archive has its final name (archivePath()).
    bool named() const;
    // Named and its directory synced: the backup is made.
    bool finished() const;
    // Lets go of everything and removes what was written unless finished
    // (a cancelled backup), on the backup's own thread; returns at once,
    // before that removal when the thread is blocked in a call.
    void abandon();

    const std::string& problem() const;
    const std::string& archivePath() const;   // after finish()

    // For tests: told each step that makes the archive durable once it is
    // done, on the caller's thread (at the step that finds it done), in
    // this order: "archive made" (created, locked and named as a partial
    // archive, nothing held yet), "archive synced", "archive named",
    // "directory synced". None: nothing is told.
    static void setDurabilityProbe(std::function<void(std::string_view step)> probe);
    // For tests: the step of that name ("archive synced", "archive named",
    // "directory synced") fails with errnum, as if the system refused it.
    // An empty step: none fails.
    static void setDurabilityFault(std::string_view step, int errnum);
    // For tests and the benchmark: called on the backup's own thread before
    // each write to the archive, with its length, by the backups started
    // after it is set. It may sleep (a slow backup directory) or not return
    // for a while (one that stops answering). None: no call.
    static void setArchiveWriteHook(std::function<void(std::size_t bytes)> hook);
    // For tests: called on the backup's own thread before each of the
    // durability steps above is made in the backup directory, and before
    // the archive of a failed or cancelled backup is removed ("archive
    // removed"), with its name, by the backups started after it is set. It
    // may not return for a while (a backup directory that stops answering
    // there, or a slow one). None: no call.
    static void setBackupDirectoryHook(std::function<void(std::string_view step)> hook);

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace data
