// The members of a backup: the entries of the data directory as the walk
// lists them (backup_walk.h), what each file is to the backup, and what
// both of the backup's copies (backup_held_copy.h while the databases are
// held, backup_archive_writer.h after) read them with:
//   - the directories on a member's way, opened one from the other from
//     the data directory without following a link, each checked to be the
//     directory listed (ListedDirectories);
//   - a member's file, opened in its directory without following a link
//     (a database's read through its hold), checked to be the file listed,
//     read from its start with its holes known, and its stamp taken when it
//     was opened, so that a write during the copy is seen at its end
//     (MemberFile).
#pragma once

#include "data/tar_format.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace platform {
class DatabaseHold;
}

namespace data {

// What a file is to the backup (backup_archive.h): when it is read, and
// when it is left out.
enum class BackupKind {
    Plain,          // read by the archive's writer from the data directory
    Database,       // held, and copied through its hold while held
    Journal,        // "<database>-journal": copied while held, unless a writer has it
    SuperJournal,   // beside the anchor: copied while held, unless it went meanwhile
};

// What tells a file written since: its size, and its modification and
// change times to the nanosecond.
struct FileStamp {
    off_t size = -1;
    timespec modified{}, changed{};
    FileStamp() = default;
    explicit FileStamp(const struct stat& st) : size(st.st_size), modified(st.st_mtim), changed(st.st_ctim) {}
    bool operator==(const FileStamp& o) const
    {
        return size == o.size && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// One entry of the data directory as the listing saw it.
struct BackupMember {
    TarMember tar;
    std::string base;    // its own name in its directory
    int parent = -1;     // the index of its directory's member; -1: the data directory
    dev_t device = 0;
    ino_t inode = 0;
    BackupKind kind = BackupKind::Plain;
    int hold = -1;       // a database's hold (BackupWalk::hold)
    int database = -1;   // a journal's database member
    bool skipped = false;         // left out of the archive
    std::uint64_t checksum = 0;   // of its bytes, as first copied
    std::uint64_t copyAt = 0;     // where its copy lies (BackupSpool), for one copied while held

    bool copiedWhileHeld() const { return !tar.directory && kind != BackupKind::Plain; }
    // Its archive's headers and its bytes, padded.
    std::uint64_t archivedBytes() const { return tarHeaders(tar).size() + tarPadded(tar.size); }
};

using BackupMembers = std::vector<BackupMember>;

// The bytes moved by one read or write: large enough that the calls cost
// little beside the copy, small enough to stay in the processor's cache
// between the read, the checksum and the write.
inline constexpr std::size_t BackupChunk = 256 << 10;

// How many times a file written during its copy is copied before the
// backup is refused.
inline constexpr int BackupCopies = 4;

// The refusals that name a member.
std::string changedDuringTheBackup(const BackupMember& m);
std::string writtenDuringEveryCopy(const BackupMember& m);

// Up to `limit` next bytes of fd: a run inside a hole (zeros, skipped
// without reading: `hole` set) or bytes read into `buffer`. 0 when the file
// ends or cannot be read.
std::size_t pull(int fd, std::uint64_t limit, std::vector<char>& buffer, bool& hole);

// The directory of member `m`, opened in `fd` without following a link and
// checked to be the one listed; -1 otherwise.
int openListedDirectory(int fd, const BackupMember& m);

// The directories on the way to members, kept open from one member to the
// next in the same directory.
class ListedDirectories {
public:
    explicit ListedDirectories(int root = -1) : root_(root) {}
    ~ListedDirectories() { close(); }
    ListedDirectories(const ListedDirectories&) = delete;
    ListedDirectories& operator=(const ListedDirectories&) = delete;

    // The descriptor of the directory member `index` lies in; -1 when one on
    // the way is not what was listed (`changed`: its index).
    int of(const BackupMembers& members, int index, int& changed);
    void close();

private:
    int root_;
    std::vector<std::pair<int, int>> chain_;   // open directories: member index, descriptor
};

// A member's file, read once from its start for a copy.
class MemberFile {
public:
    MemberFile() = default;
    ~MemberFile() { close(); }
    MemberFile(const MemberFile&) = delete;
    MemberFile& operator=(const MemberFile&) = delete;

    enum class Opened { Yes, Gone, Changed };
    // Opens member `m` in `directory` (`hold`: a database's, read through
    // it), checked to be the file listed at the size listed. Gone: it is
    // not there.
    Opened open(int directory, const BackupMember& m, const platform::DatabaseHold* hold);
    // Up to `limit` next bytes into `buffer` (`hole` as pull()); 0 when it
    // cannot be read.
    std::size_t read(std::uint64_t limit, std::vector<char>& buffer, bool& hole);
    std::uint64_t left() const { return left_; }
    // Not written since it was opened (its stamp the same).
    bool unchanged() const;
    void close();

private:
    int directory_ = -1;   // not owned
    std::string base_;
    const platform::DatabaseHold* hold_ = nullptr;
    int fd_ = -1;
    FileStamp stamp_;
    std::uint64_t left_ = 0, position_ = 0;
};

}  // namespace data
