// The partial archives a backup leaves when it is killed while writing.
//
// A backup writes its archive as a temporary beside the final one
// (platform::createBeside): ".tarvel-backup-<yyyymmdd>-<hhmmss>.tar.<24
// lowercase hex digits>.tmp", locked from before it has that name until the
// archive has its final name. A killed backup leaves that file behind,
// unlocked; the next backup into the directory removes it.
//
// Removed is only a plain file of exactly that name that nobody holds by
// any lock (flock, POSIX record lock, open file description lock): a link
// of that name (never followed), a directory, a file of any other name
// (another program's temporary, an archive) and the partial archive of a
// backup running now are left alone (platform/system/temporary_files.h).
#pragma once

#include <string_view>

namespace data {

// True for a name of the backup's own temporary archives.
bool isPartialArchiveName(std::string_view name);

// Removes the partial archives left in the directory `directoryFd`.
void removePartialArchives(int directoryFd);

}  // namespace data
