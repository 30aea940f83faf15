// A data file opened for reading through SQLite's own default VFS, never
// through a descriptor of our own.
//
// Operating-system record locks belong to the process, and closing any
// descriptor of a file drops all of the process's locks on it, those that
// this program's own connections hold included. The VFS keeps one record
// per file for the whole process and defers such a close until no
// connection of the process holds a lock on the file. So every byte of a
// data file that is read beside its connections (its salt, its header, a
// page checked on its own, a backup's copy) is read through a VfsFile.
//
// open() refuses what is not a regular file before it opens anything: a
// named pipe, a device or a socket in place of a data file would block the
// open or the read for as long as nobody writes it (file_kind.h); one put
// there after that check is refused by the open itself
// (store_open_guard.h).
//
//   closed --open()--> open --read(), size()--> open --close()--> closed
//
// No key is needed: the reads lie below the cipher, and no page is
// decrypted here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

struct sqlite3_file;

namespace platform {

class VfsFile {
public:
    VfsFile() = default;
    ~VfsFile();
    VfsFile(const VfsFile&) = delete;
    VfsFile& operator=(const VfsFile&) = delete;

    // Opens the regular file at `path` for reading, never following a link
    // at the last step when `noFollow`. False when nothing is there, it is
    // no regular file, or it cannot be opened. `forWriting` opens it for
    // reading and writing where the user may (a writer's locks need it),
    // else for reading.
    bool open(const std::string& path, bool noFollow = false, bool forWriting = false);
    bool isOpen() const { return file_ != nullptr; }
    // The VFS's own file object, for its lock calls (null while closed).
    sqlite3_file* file() const { return file_; }
    // The file's size; -1 when it cannot be told.
    std::int64_t size() const;
    // `n` bytes at `offset` into `buffer`; false on a short read or an error.
    bool read(void* buffer, int n, std::int64_t offset) const;
    void close();

private:
    std::unique_ptr<char[]> storage_;   // the VFS's file object
    sqlite3_file* file_ = nullptr;
    std::string path_;                  // the name the VFS was given: kept while open
};

// Up to `most` bytes from the start of the file at `path`, read through the
// VFS; false (nothing read) when it cannot be opened (see VfsFile::open).
bool readFileStart(const std::string& path, std::size_t most, std::string& bytes);

}  // namespace platform
