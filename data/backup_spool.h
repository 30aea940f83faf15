// The copies a backup takes of the files it holds (the databases, and the
// journals and super-journals beside them) on this station's own disk, so
// that the holds last only as long as the reading, and the archive is then
// written from the copies however slow the backup directory is.
//
// Where they lie:
//   - in memory, when all of them together take at most MemoryBytes;
//   - else in one file without a name (O_TMPFILE; where the file system
//     has no such files, one made under a unique name and removed at once),
//     so nothing of it outlives the backup, a killed one included, and no
//     other program can open it. Its directory is the station's temporary
//     directory: $TMPDIR when that names a directory, else /var/tmp (kept
//     on the disk, where /tmp is often memory), else /tmp.
// Before anything is copied, the file's directory must have room for all
// of them (statvfs's space free to the user); otherwise the backup is
// refused, naming the space it needs, the directory, and TMPDIR as the way
// to give it another.
//
// The copies lie back to back, each at the offset it was appended at; one
// copied again (its file written during its copy) is cut back first.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace data {

class BackupSpool {
public:
    static constexpr std::uint64_t MemoryBytes = 8 << 20;

    BackupSpool() = default;
    ~BackupSpool();
    BackupSpool(BackupSpool&& other) noexcept;
    BackupSpool& operator=(BackupSpool&& other) noexcept;

    // Ready for copies of about `bytes` in all; false, with `problem`, when
    // the temporary directory cannot take them.
    bool prepare(std::uint64_t bytes, std::string& problem);
    std::uint64_t size() const { return size_; }
    // `n` bytes (or zeros: `bytes` null) after the last; false, with errno,
    // when they cannot be written.
    bool append(const char* bytes, std::size_t n);
    // Back to `size` bytes.
    bool cut(std::uint64_t size);
    // `n` bytes at `offset`; false, with errno, when they cannot be read.
    bool read(char* bytes, std::size_t n, std::uint64_t offset) const;
    // Where the copies lie, for a message: this station's memory, or the
    // temporary directory.
    std::string where() const;

    // The station's temporary directory (see above).
    static std::string temporaryDirectory();
    // For tests: the temporary directory's free space reads as `bytes`; a
    // negative value: as the system tells it.
    static void setFreeSpace(std::int64_t bytes);

private:
    void release();
    std::vector<char> memory_;
    int fd_ = -1;                 // the unnamed file, once the copies need one
    std::string directory_;       // its directory
    std::uint64_t size_ = 0;
};

}  // namespace data
