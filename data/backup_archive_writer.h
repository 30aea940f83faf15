// The archive's writer: the archive made in the backup directory, then
// written from the listing once the holds are let go, synced, read back,
// named and its directory synced. Everything it does to the backup
// directory runs on the backup's own thread (backup_worker.h), and there
// it touches nothing but itself: the members, the copies taken while held
// (backup_spool.h), a descriptor of the data directory of its own, the
// archive, and the hooks it was given.
//
//   make():    Made      the backup directory checked (a directory, not
//                        inside the data directory); the partial archives
//                        killed backups left removed (backup_partials.h);
//                        the archive made under a temporary name, locked
//                        from before it has that name until it has its
//                        final one, so no other backup's sweep takes it
//   begin():   Writing   each member in the listing's order: its headers
//                        (tar_format.h), then its bytes, from its copy (one
//                        copied while held: its checksum taken again and
//                        compared with the copy's) or from the data
//                        directory (a plain file: opened relative to its
//                        directory, checked against the listing, its
//                        checksum taken in the same pass, copied again when
//                        written meanwhile, BackupCopies times at most); a
//                        run of zeros left as a hole, so a sparse file's
//                        archive stays sparse; the archive written out to
//                        disk behind the writes (backup_write_behind.h)
//   advance(): Draining  what is left written out, a range a call
//              Drained   (the caller asks whether a test fails the sync)
//   sync():    Synced    fdatasync() (the caller tells the durability probe)
//   advance(): ReadingBack  the archive parsed as tar does, every member's
//                        name, type, size and checksum compared with the
//                        listing and the copy
//              Complete
//   name():    Named     the final name, tarvel-backup-<date>-<time>.tar
//                        (-2, -3, ... after it), never over another file
//   syncDirectory(): Finished  the backup directory synced, the archive
//                        closed (its lock let go)
// A failure leaves its problem; discard() then removes the archive (also
// under its final name, unless asked to keep it), under its lock, and
// closes everything (the step hook is told "archive removed" before a
// removal).
#pragma once

#include "data/backup_checksum.h"
#include "data/backup_members.h"
#include "data/backup_spool.h"
#include "data/backup_write_behind.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace data {

class TarReader;

class BackupArchiveWriter {
public:
    // Called before each write to the archive with its length (see
    // BackupArchive::setArchiveWriteHook).
    using WriteHook = std::function<void(std::size_t bytes)>;
    // Called before each step that makes the archive durable, with its
    // name (see BackupArchive::setBackupDirectoryHook).
    using StepHook = std::function<void(std::string_view step)>;
    enum class Phase { None, Made, Writing, Draining, Drained, Synced, ReadingBack, Complete, Named, Finished };

    BackupArchiveWriter(WriteHook hook, StepHook stepHook);
    ~BackupArchiveWriter();
    BackupArchiveWriter(const BackupArchiveWriter&) = delete;
    BackupArchiveWriter& operator=(const BackupArchiveWriter&) = delete;

    // The archive made in the backup directory `directory` (its native
    // path; `typed` names it in problems) under a temporary name beside its
    // final one; false, with problem(), also when the directory does not
    // exist or lies inside the data directory `data` (canonical).
    bool make(const std::string& directory, const std::string& typed, const std::string& data);
    // The archive of `members` is to be written, from `copies` and the
    // data directory `root` (a descriptor the writer now owns).
    void begin(BackupMembers members, BackupSpool copies, int root);
    Phase phase() const { return phase_; }
    // Up to about `budget` more bytes written, or read back, or one range
    // written out; it stops at Drained, at Synced and at Complete. False,
    // with problem(), on a failure.
    bool advance(std::uint64_t budget);
    // Drained -> Synced; `fault` (an errno): fails as if the system had
    // refused the sync with it.
    bool sync(int fault);

    // For progress: the bytes to write and read back, and those done.
    std::uint64_t total() const { return total_; }
    std::uint64_t done() const { return done_; }
    const std::string& problem() const { return problem_; }

    // Complete -> Named: the archive's final name, never over another
    // file; `fault` (an errno): fails as if the system had refused it.
    bool name(int fault);
    // Named -> Finished: the backup directory synced (`fault` as above),
    // then the archive closed (false when the system reports an error of
    // its writing).
    bool syncDirectory(int fault);
    // The archive's final path, once Named.
    const std::string& finalPath() const { return finalPath_; }
    // From any thread: the job under way ends at its next write (a
    // cancelled backup).
    void stop() { stopped_ = true; }
    // The archive removed (under its final name too, unless `keepNamed`)
    // and everything closed.
    void discard(bool keepNamed);

private:
    bool fail(const std::string& why);
    bool cannotWrite();
    bool emit(const char* bytes, std::size_t n);
    bool skip(std::uint64_t n);
    bool write(std::uint64_t& budget);
    bool beginMember();
    bool copy(std::uint64_t& budget);
    bool endMember();
    bool rewind();
    bool drain();
    bool openReadBack();
    bool misread(const std::string& why);
    bool readBack(std::uint64_t& budget);

    bool stepFailed(std::string_view step, int fault, const std::string& why);

    WriteHook hook_;
    StepHook stepHook_;
    std::atomic<bool> stopped_ = false;
    Phase phase_ = Phase::None;
    std::string problem_;
    int directoryFd_ = -1, out_ = -1, back_ = -1, root_ = -1;
    std::filesystem::path temp_;
    std::string finalPath_;
    dev_t device_ = 0;   // the archive made, whatever its name
    ino_t inode_ = 0;
    BackupMembers members_;
    BackupSpool spool_;
    std::unique_ptr<ListedDirectories> directories_;
    std::size_t next_ = 0;           // the member to write, or to read back, next
    std::uint64_t offset_ = 0;       // the archive's length so far
    BackupWriteBehind behind_;
    std::atomic<std::uint64_t> total_ = 0, done_ = 0;
    std::vector<char> buffer_ = std::vector<char>(BackupChunk);
    // The member being written: its file (a plain one), where it is in its
    // copy (one copied while held), what is left, its checksum, and the
    // archive as it was before its header (to copy it again).
    bool copying_ = false;
    MemberFile file_;
    std::uint64_t position_ = 0, left_ = 0;
    BackupChecksum checksum_;
    int copies_ = 0;
    std::uint64_t memberStart_ = 0, doneAtStart_ = 0;
    BackupWriteBehind behindAtStart_;
    // The read-back.
    std::unique_ptr<TarReader> reader_;
    bool inMember_ = false;
};

}  // namespace data
