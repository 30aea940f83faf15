// Operating-system locks that stand for the runtime's share modes and held
// records.
//
// Each database has a lock file beside it ("<disk name>.lck"). Open file
// description locks (fcntl F_OFD_SETLK) are taken on single bytes of it:
//
//   byte                          lock    taken by
//   base + 0  (read use)          read    an open with read access
//                                 write   an open that denies reading
//   base + 1  (write use)         read    an open with write access
//                                 write   an open that denies writing
//   HeldBase + record id          write   a held record (HOLD)
//   WriterBase + base             read    a transaction that wrote the table
//   LineBase + place              write   a place in the database's waiting
//                                         line (waiting_line.h)
//   BackupByte                    read    a backup holds the database for
//                                         reading (database_hold.h): a
//                                         writer's wait that runs out while
//                                         it is held starts again
//
// base is 2 x a hash of the table name (superfiles hold several tables), so
// two opens conflict exactly when the runtime's share modes say so. The locks
// belong to the open file description: they vanish when the process dies (no
// stale lock survives a crash), and two opens inside one process conflict
// just as two stations do. The lock file is never written.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

class OsLockFile {
public:
    OsLockFile() = default;
    ~OsLockFile();
    OsLockFile(const OsLockFile&) = delete;
    OsLockFile& operator=(const OsLockFile&) = delete;

    // Opens (creating) the lock file. Returns 0 or errno; EACCES for a link
    // or anything but a regular file there, never waiting on a named pipe.
    int open(const std::string& path);
    // Opens the lock file only when it exists (never making one). Returns 0
    // or errno.
    int openExisting(const std::string& path);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    // Non-blocking byte locks; false when another holder conflicts.
    bool lockRead(std::uint64_t byte);
    bool lockWrite(std::uint64_t byte);
    void unlock(std::uint64_t byte);
    // Whether another open file description holds a lock on [start,
    // start + length) that conflicts with a lock of this kind (a write lock
    // conflicts with every lock, a read lock with write locks only). Tests
    // without taking: locks of this description never count. `at` gets the
    // start of one such lock.
    bool othersHold(std::uint64_t start, std::uint64_t length, bool write, std::uint64_t* at = nullptr) const;

private:
    bool set(std::uint64_t byte, short type);
    int openAs(const std::string& path, int createFlag);
    int fd_ = -1;
};

inline constexpr std::uint64_t HeldRecordBase = std::uint64_t(1) << 40;
inline constexpr std::uint64_t WriterBase = std::uint64_t(1) << 61;
inline constexpr std::uint64_t LineBase = std::uint64_t(1) << 62;
inline constexpr std::uint64_t LinePlaces = std::uint64_t(1) << 32;
// Just above the line's places: no other range reaches it.
inline constexpr std::uint64_t BackupByte = LineBase + LinePlaces;
// Whether a backup holds the database of this lock file (its read lock on
// BackupByte). Every wait for a database asks this one question when its
// time runs out: while a backup holds the file, the wait starts again, so a
// writer waits for a backup as long as it takes, and no longer.
bool backupHolds(const OsLockFile& lockFile);
// The lock byte pair of a table inside its database ("" for a plain file).
std::uint64_t tableLockBase(const std::string& table);

}  // namespace platform
