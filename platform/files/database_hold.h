// A hold of one database file for reading, as a reader inside a transaction
// holds it: SQLite's SHARED lock, so no writer changes the file while it is
// held (a writer needs the EXCLUSIVE lock, which a SHARED lock blocks), and
// its bytes read while held.
//
// The file is opened, locked and read through SQLite's own default VFS
// (vfs_file.h), never through a descriptor of our own: so the bytes of a
// held file are read through the hold (read()), never through a second
// descriptor. No key is needed: the lock and the raw reads lie below the
// cipher, and no page is decrypted.
//
//   closed --open()--> open --lockShared() Taken--> held --unlock()--> open
//                        |        '-- Busy: a writer holds PENDING or
//                        |            EXCLUSIVE (let it finish, try again)
//                        '--close()--> closed   (close() also unlocks)
//
// open() takes the file by its name in a directory already opened without
// following links (`directoryFd`), checks before and after that the name is
// the inode the caller listed, and never follows a link at the last step.
//
// A backup marks each database it holds on the database's lock file
// ("<file>.lck", os_lock.h: BackupByte), before its hold, so that writers
// who meet the hold wait for it instead of failing (backupHolds): BackupMark.
#pragma once

#include "platform/files/vfs_file.h"
#include "platform/system/os_lock.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace platform {

class DatabaseHold {
public:
    enum class Lock { Taken, Busy, Failed };

    DatabaseHold() = default;
    ~DatabaseHold();
    DatabaseHold(const DatabaseHold&) = delete;
    DatabaseHold& operator=(const DatabaseHold&) = delete;

    // Opens `name` in `directoryFd` for reading; false when it cannot be
    // opened or is not the inode (device, inode) listed.
    bool open(int directoryFd, const std::string& name, dev_t device, ino_t inode);
    bool isOpen() const { return file_.isOpen(); }
    // SQLite's SHARED lock: Busy while a writer holds PENDING or EXCLUSIVE.
    Lock lockShared();
    bool held() const { return held_; }
    // Whether a writer holds the RESERVED lock (or more): it has begun a
    // write, and the file's journal is its own, still being written.
    bool writerReserved() const;
    // The file's size; -1 when it cannot be told.
    std::int64_t size() const { return file_.size(); }
    // `n` bytes at `offset` into `buffer`; false on a short read or an error.
    bool read(void* buffer, int n, std::int64_t offset) const { return file_.read(buffer, n, offset); }
    void unlock();
    void close();

private:
    VfsFile file_;
    bool held_ = false;
};

// A backup's read lock on BackupByte of a database's lock file, for as long
// as the object lives (or release()).
class BackupMark {
public:
    // False when the lock file cannot be opened or the byte not locked.
    bool take(int directoryFd, const std::string& lockName);
    void release() { file_.close(); }

private:
    OsLockFile file_;
};

}  // namespace platform
