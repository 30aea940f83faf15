// The copy of the held files (see backup_held_copy.h).
#include "data/backup_held_copy.h"

#include "data/backup_spool.h"
#include "data/backup_walk.h"

#include <cerrno>
#include <cstring>

namespace data {

namespace {

// A journal whose database's writer holds RESERVED: the writer's own.
bool journalTaken(const BackupMembers& members, const BackupWalk& walk, const BackupMember& m)
{
    // m.database is the index of the journal's database member, whose hold tells whether its
    // writer has RESERVED.
    return m.kind == BackupKind::Journal && walk.hold(members[std::size_t(m.database)]).writerReserved();
}

bool cannotCopy(const BackupSpool& spool, std::string& problem)
{
    // Reads errno, so it must be called straight after the spool call that failed.
    problem = "the copy of the data files in " + spool.where() + " cannot be written: " + std::strerror(errno);
    return false;
}

}  // namespace

std::uint64_t BackupHeldCopy::bytesToCopy(const BackupMembers& members)
{
    std::uint64_t bytes = 0;
    // Only members copied while held count, each at its listed tar size.
    for (const BackupMember& m : members)
        if (m.copiedWhileHeld()) bytes += m.tar.size;
    return bytes;
}

bool BackupHeldCopy::copy(BackupMembers& members, const BackupWalk& walk, BackupSpool& spool, std::uint64_t budget,
                          std::string& problem)
{
    // The call resumes where the last one stopped (next_, copying_, file_), and returns true when
    // the budget is spent or every member is done.
    while (budget > 0 && next_ < members.size()) {
        BackupMember& m = members[next_];
        if (!copying_) {
            if (!m.copiedWhileHeld()) {
                ++next_;
                continue;
            }
            if (!begin(members, walk, spool, problem)) return false;
            continue;
        }
        if (file_.left() == 0) {
            if (!end(members, walk, spool, problem)) return false;
            continue;
        }
        bool hole = false;
        const std::size_t n = file_.read(budget, buffer_, hole);
        // A read of 0 bytes: if the writer took the journal, the member's bytes are cut from the
        // spool and copied_ returns to its value at the member's start; otherwise the member
        // changed.
        if (n == 0) {
            // Cut short by the writer that took it: left out; else unreadable.
            if (!journalTaken(members, walk, m)) return problem = changedDuringTheBackup(m), false;
            if (!spool.cut(m.copyAt)) return cannotCopy(spool, problem);
            copied_ = copiedAtStart_;
            leaveOut(m);
            continue;
        }
        // A hole adds zeros to the checksum without reading, and the spool gets nullptr in place
        // of bytes.
        if (hole) checksum_.addZeros(n);
        else checksum_.add(buffer_.data(), n);
        if (!spool.append(hole ? nullptr : buffer_.data(), n)) return cannotCopy(spool, problem);
        copied_ += n;
        // min keeps the budget from wrapping below zero when a read returns more than was left.
        budget -= std::min<std::uint64_t>(budget, n);
    }
    return true;
}

bool BackupHeldCopy::begin(BackupMembers& members, const BackupWalk& walk, BackupSpool& spool, std::string& problem)
{
    BackupMember& m = members[next_];
    if (journalTaken(members, walk, m)) {
        leaveOut(m);
        return true;
    }
    int changed = -1;
    // On failure, `changed` names the member whose directory no longer matches the listing.
    const int dir = directories_.of(members, int(next_), changed);
    if (dir < 0) return problem = changedDuringTheBackup(members[std::size_t(changed)]), false;
    const bool database = m.kind == BackupKind::Database;
    // A database is opened against its hold; a vanished other file is left out, but a vanished
    // database counts as a change.
    switch (file_.open(dir, m, database ? &walk.hold(m) : nullptr)) {
    case MemberFile::Opened::Yes: break;
    case MemberFile::Opened::Gone:
        if (!database) {
            leaveOut(m);
            return true;
        }
        [[fallthrough]];
    case MemberFile::Opened::Changed: return problem = changedDuringTheBackup(m), false;
    }
    // The spool offset where this copy starts, so that a retry or a leave-out can cut back to it.
    m.copyAt = spool.size();
    copiedAtStart_ = copied_;
    checksum_ = BackupChecksum{};
    copying_ = true;
    return true;
}

bool BackupHeldCopy::end(BackupMembers& members, const BackupWalk& walk, BackupSpool& spool, std::string& problem)
{
    BackupMember& m = members[next_];
    const bool written = !file_.unchanged();
    // A writer took the journal meanwhile: it is the writer's, not one to
    // restore.
    const bool taken = journalTaken(members, walk, m);
    // next_ stays put after a cut, so a written file is copied again from its start, failing once
    // BackupCopies tries are used up.
    if (written || taken) {
        if (!spool.cut(m.copyAt)) return cannotCopy(spool, problem);
        copied_ = copiedAtStart_;
        file_.close();
        copying_ = false;
        if (taken) leaveOut(m);
        else if (++copies_ >= BackupCopies) return problem = writtenDuringEveryCopy(m), false;
        return true;
    }
    // The checksum is kept only for a copy during which the file did not change.
    m.checksum = checksum_.value();
    file_.close();
    copying_ = false;
    copies_ = 0;
    ++next_;
    return true;
}

void BackupHeldCopy::leaveOut(BackupMember& m)
{
    m.skipped = true;
    file_.close();
    copying_ = false;
    copies_ = 0;
    ++next_;
}

void BackupHeldCopy::close()
{
    file_.close();
    directories_.close();
}

}  // namespace data
