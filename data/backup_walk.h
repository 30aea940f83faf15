// The walk over the data directory that holds its databases and lists it,
// in one pass: each directory's names sorted, depth first.
//
//   1. A database (a file with its lock file "<name>.lck" beside it, or a
//      transaction's anchor, platform/files/transaction.h) is marked
//      (BackupByte on its lock file), then held with SQLite's SHARED lock
//      (platform/files/database_hold.h), as a reader in a transaction holds
//      it; its size is taken as held. No writer can change a held file.
//   2. A database whose writer is committing (PENDING or EXCLUSIVE) refuses
//      its hold: then every hold is let go at once, never waited on while
//      others are kept (a commit of several files that holds one and waits
//      for another must end), and the caller walks again a moment later.
//      The marks stay from one walk to the next, so writers that wait go on
//      waiting for the backup meanwhile.
//   3. "<database>-journal" beside a listed database is its journal; a
//      name "<anchor>-mj..." beside the anchor a super-journal. Either one
//      gone between the directory's read and its entry's stat is left out,
//      as is a program's own temporary (platform/system/temporary_files.h),
//      which is never listed at all.
//   4. A directory whose files describe running processes, not data (given
//      by the caller, relative to the data directory) is listed without
//      them: the archive holds it empty.
//   5. An entry that is neither a file nor a directory (a link, a device)
//      refuses the backup, naming it.
// While anything is held, the soft limit of open descriptors is raised to
// the hard one (one descriptor a held database and one a mark); it is put
// back when the last walk of the process lets go (letGo()).
#pragma once

#include "data/backup_members.h"
#include "platform/files/database_hold.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace data {

class BackupWalk {
public:
    BackupWalk();
    ~BackupWalk();
    BackupWalk(const BackupWalk&) = delete;
    BackupWalk& operator=(const BackupWalk&) = delete;

    enum class Result { Held, Busy, Failed };
    // Walks the data directory `root` (named `dataName` in a refusal) into
    // `members`. Held: every database held and every member listed. Busy: a
    // writer commits, every hold is let go (walk again later). Failed:
    // `problem` says why.
    Result holdAndList(int root, const std::string& dataName, const std::vector<std::string>& processDirectories,
                       BackupMembers& members, std::string& problem);
    const platform::DatabaseHold& hold(const BackupMember& database) const;
    // Marks or holds in place: from the first walk until letGo().
    bool holding() const { return holding_; }
    // Every hold and mark let go; the descriptor limit put back.
    void letGo();

private:
    struct Walk;
    std::vector<std::unique_ptr<platform::DatabaseHold>> holds_;
    std::map<std::string, platform::BackupMark> marks_;   // by relative path
    bool holding_ = false;
};

}  // namespace data
