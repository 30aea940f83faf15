// The archive's writer: the archive made in the backup directory, then
// written from the listing once the holds are let go, synced and read back.
// After create() it runs on the backup's own thread (backup_worker.h) and
// touches nothing but itself: the members, the copies taken while held
// (backup_spool.h), a descriptor of the data directory of its own, the
// archive, and the write hook it was given.
//
//   create():  the partial archives killed backups left removed
//              (backup_partials.h); the archive made under a temporary
//              name, locked from before it has that name until it has its
//              final one, so no other backup's sweep takes it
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
//              Complete  (the caller names it: backup_archive.h)
// A failure leaves its problem; discard() then removes the archive, under
// its lock, and closes everything.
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
#include <vector>

namespace data {

class TarReader;

class BackupArchiveWriter {
public:
    // Called before each write to the archive with its length (see
    // BackupArchive::setArchiveWriteHook).
    using WriteHook = std::function<void(std::size_t bytes)>;
    enum class Phase { Made, Writing, Draining, Drained, Synced, ReadingBack, Complete };

    explicit BackupArchiveWriter(WriteHook hook);
    ~BackupArchiveWriter();
    BackupArchiveWriter(const BackupArchiveWriter&) = delete;
    BackupArchiveWriter& operator=(const BackupArchiveWriter&) = delete;

    // The archive made in `directory` (canonical) under a temporary name
    // beside `finalPath`; false, with problem().
    bool create(const std::string& directory, const std::string& finalPath);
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

    // For the name given on the caller's thread once Complete.
    int directory() const { return directoryFd_; }
    const std::filesystem::path& temporary() const { return temp_; }
    // The archive has its name: discard() leaves it.
    void named() { temp_.clear(); }
    // Closes the archive; false, with errno, when the system reports an
    // error of its writing.
    bool close();
    // From any thread: the job under way ends at its next write (a
    // cancelled backup).
    void stop() { stopped_ = true; }
    // The archive removed unless named, and everything closed.
    void discard();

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

    WriteHook hook_;
    std::atomic<bool> stopped_ = false;
    Phase phase_ = Phase::Made;
    std::string problem_;
    int directoryFd_ = -1, out_ = -1, back_ = -1, root_ = -1;
    std::filesystem::path temp_;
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
