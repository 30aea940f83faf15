// Registers found by walking the data directory's whole tree.
//
//   open the data directory
//     each entry, looked at without following it:
//       a directory -> opened relative to its parent, without following a
//                      link, and walked the same way
//       anything else -> a register file by its name? -> found
//     an open or a read that fails -> found (it may hold one)
#include "data/registers_on_disk.h"

#include "data/register_directory.h"
#include "model/file_table.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

namespace {

// Deeper than this, the walk stops and counts what it cannot see.
constexpr int MaxDepth = 64;

// A register's own data file (or a file kept beside one): what the data
// directory itself never holds. Its structure history and transaction
// anchors are left out there, since the program keeps its own beside the
// register list.
bool isRegisterDataFileName(std::string_view name)
{
    for (const model::FileEntry& entry : model::fileTable())
        if (entry.home == model::FileHome::RegisterDirectory && !entry.diskName.empty() &&
            name.size() >= entry.diskName.size() &&
            platform::compareTextNoCase(name.substr(0, entry.diskName.size()), entry.diskName) == 0 &&
            isRegisterFileName(name))
            return true;
    return false;
}

// The walk of one open directory (the descriptor is the walk's to close).
std::string walk(int fd, const std::string& path, int depth)
{
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return path;
    }
    std::string found;
    errno = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string native = entry->d_name;
        if (native == "." || native == "..") continue;
        const std::string child = path + "/" + native;
        struct stat st {};
        if (::fstatat(::dirfd(listing), native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            found = child;
            break;
        }
        if (S_ISDIR(st.st_mode)) {
            if (depth >= MaxDepth) {
                found = child;
                break;
            }
            const int sub = ::openat(::dirfd(listing), native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            found = sub < 0 ? child : walk(sub, child, depth + 1);
            if (!found.empty()) break;
        } else {
            const std::string name = platform::programText(native);
            if (depth == 0 ? isRegisterDataFileName(name) : isRegisterFileName(name)) {
                found = child;
                break;
            }
        }
        errno = 0;
    }
    if (found.empty() && errno != 0) found = path;   // the listing broke off
    ::closedir(listing);
    return found;
}

}  // namespace

std::string registerFileBelow(const std::string& dataDirectory)
{
    const std::string dir = platform::resolvePath(dataDirectory).string();
    // The data directory is the station's own setting: it may be a link.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::string() : platform::programText(dir);
    const std::string found = walk(fd, dir, 0);
    return found.empty() ? found : platform::programText(found);
}

bool registersOnDisk(const std::string& dataDirectory) { return !registerFileBelow(dataDirectory).empty(); }

}  // namespace data
