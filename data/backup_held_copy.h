// The copy a backup takes of the files it holds, while it holds them: each
// database through its hold (never through a descriptor of its own:
// platform/files/database_hold.h), and the journals and super-journals
// beside them, into the copies on this station's disk (backup_spool.h), a
// budget of bytes at a time, in the listing's order.
//
//   1. A journal is copied only while no writer holds its database's
//      RESERVED lock, asked before and after its copy: then it is a hot
//      journal a crashed writer left, which nobody can roll back while the
//      hold stands, and a restore rolls it back. A writer's journal, still
//      being written, is left out, as is a journal or super-journal gone
//      before its copy.
//   2. Each file's stamp (backup_members.h) is compared after its copy;
//      a file written meanwhile is cut from the copies and copied again, up
//      to BackupCopies times; then the backup is refused, naming it.
//   3. Each copy's checksum is kept with its member: the archive's writer
//      takes it again from the copy, so that a copy damaged on this
//      station's disk is never archived.
#pragma once

#include "data/backup_checksum.h"
#include "data/backup_members.h"

#include <cstdint>
#include <string>
#include <vector>

namespace data {

class BackupSpool;
class BackupWalk;

class BackupHeldCopy {
public:
    // The bytes the copy takes (before any is left out).
    static std::uint64_t bytesToCopy(const BackupMembers& members);

    // A copy from the data directory `root` (kept open by the caller).
    explicit BackupHeldCopy(int root = -1) : directories_(root) {}
    // Copies up to about `budget` more bytes; false, with `problem`, on a
    // failure.
    bool copy(BackupMembers& members, const BackupWalk& walk, BackupSpool& spool, std::uint64_t budget,
              std::string& problem);
    bool done(const BackupMembers& members) const { return next_ >= members.size(); }
    // Bytes copied so far (for the progress shown).
    std::uint64_t copied() const { return copied_; }
    void close();

private:
    bool begin(BackupMembers& members, const BackupWalk& walk, BackupSpool& spool, std::string& problem);
    bool end(BackupMembers& members, const BackupWalk& walk, BackupSpool& spool, std::string& problem);
    void leaveOut(BackupMember& m);

    ListedDirectories directories_;
    MemberFile file_;
    BackupChecksum checksum_;
    std::vector<char> buffer_ = std::vector<char>(BackupChunk);
    std::size_t next_ = 0;       // the member to copy next
    bool copying_ = false;       // its copy has begun
    int copies_ = 0;             // of it so far
    std::uint64_t copied_ = 0, copiedAtStart_ = 0;
};

}  // namespace data
