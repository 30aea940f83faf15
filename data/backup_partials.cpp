// Partial archives of killed backups (see backup_partials.h).
#include "data/backup_partials.h"

#include "platform/system/temporary_files.h"

namespace data {

namespace {

bool allOf(std::string_view text, bool (*good)(char))
{
    for (char c : text)
        if (!good(c)) return false;
    return true;
}

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// The name must be 63 characters long. It holds the 15-character head, then 8 digits from offset
// 15, a '-' at 23, 6 digits from 24, and ".tar." at 30. Past that, only isTemporaryName judges the
// rest.
bool isPartialArchiveName(std::string_view name)
{
    //  .tarvel-backup-20260101-093000.tar.0123456789abcdef01234567.tmp
    //  0              15       24     31   35                      59
    constexpr std::string_view head = ".tarvel-backup-";
    if (name.size() != 63 || !platform::isTemporaryName(name) || name.substr(0, head.size()) != head) return false;
    return allOf(name.substr(15, 8), digit) && name[23] == '-' && allOf(name.substr(24, 6), digit) &&
           name.substr(30, 5) == ".tar.";
}

void removePartialArchives(int directoryFd) { platform::removeStaleTemporaries(directoryFd, isPartialArchiveName); }

}  // namespace data
