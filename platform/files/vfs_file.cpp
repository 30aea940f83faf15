// A data file read through SQLite's VFS (see vfs_file.h).
#include "platform/files/vfs_file.h"

#include "platform/files/file_kind.h"
#include "platform/files/store_open_guard.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>

namespace platform {

VfsFile::~VfsFile() { close(); }

bool VfsFile::open(const std::string& path, bool noFollow, bool forWriting)
{
    // Closing first lets a VfsFile be reopened: the previous VFS object is released before its
    // storage is replaced.
    close();
    // Nothing that could block is called on what is no regular file.
    if (path.empty() || !notAFileProblem(path).empty()) return false;
    guardStoreOpens();
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    if (!vfs) return false;
    // The VFS fixes the size of its own file object (szOsFile). Zeroing it leaves pMethods null
    // until xOpen sets it, which the failure path below relies on.
    storage_ = std::make_unique<char[]>(std::size_t(vfs->szOsFile));
    std::memset(storage_.get(), 0, std::size_t(vfs->szOsFile));
    auto* file = reinterpret_cast<sqlite3_file*>(storage_.get());
    // A main database's name ends with two NULs (no URI parameters follow).
    path_ = path;
    // This NUL plus the terminator that c_str() adds gives the two trailing NULs. path_ outlives
    // the open because the VFS is handed its buffer.
    path_.push_back('\0');
    int flags = SQLITE_OPEN_MAIN_DB | (forWriting ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY);
    if (noFollow) flags |= SQLITE_OPEN_NOFOLLOW;
    int opened = 0;
    if (vfs->xOpen(vfs, path_.c_str(), file, flags, &opened) != SQLITE_OK) {
        // A failed xOpen may still have set pMethods. Only then is the object closed.
        if (file->pMethods) file->pMethods->xClose(file);
        storage_.reset();
        path_.clear();
        return false;
    }
    file_ = file;
    return true;
}

std::int64_t VfsFile::size() const
{
    sqlite3_int64 bytes = 0;
    // Gives -1 both while closed and when xFileSize fails.
    return file_ && file_->pMethods->xFileSize(file_, &bytes) == SQLITE_OK ? std::int64_t(bytes) : -1;
}

bool VfsFile::read(void* buffer, int n, std::int64_t offset) const
{
    // SQLite reports a short read as an error code other than SQLITE_OK, so a short read also
    // gives false.
    return file_ && file_->pMethods->xRead(file_, buffer, n, offset) == SQLITE_OK;
}

void VfsFile::close()
{
    // On a closed VfsFile this only clears members that are already empty.
    if (file_) file_->pMethods->xClose(file_);
    file_ = nullptr;
    storage_.reset();
    path_.clear();
}

bool readFileStart(const std::string& path, std::size_t most, std::string& bytes)
{
    bytes.clear();
    VfsFile f;
    if (!f.open(path)) return false;
    const std::int64_t size = f.size();
    if (size < 0) return false;
    // Example: with size 10 and most 4, four bytes are read. A file of size 0 gives an empty
    // string and true, without any read.
    bytes.resize(std::size_t(std::min<std::int64_t>(size, std::int64_t(most))));
    if (!bytes.empty() && !f.read(bytes.data(), int(bytes.size()), 0)) {
        bytes.clear();
        return false;
    }
    return true;
}

}  // namespace platform
