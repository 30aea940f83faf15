// The change stamp of a keyed file.
//
// Two counters of the file's own connection make it: SQLite's data version,
// which moves when any other connection (another process, or this
// process's transaction connection) commits to the database, and the rows
// this connection itself has changed (kept modulo 2^32). Both only grow, so
// their combination moves with every commit.
#include "platform/files/keyed_file.h"

#include <sqlite3.h>

namespace platform {

std::uint64_t KeyedFile::changeStamp()
{
    if (!open_ || !db_.isOpen()) return 0;
    std::uint64_t version = 0;
    if (Stmt s = db_.prepare("PRAGMA data_version"); s && s.step() == SQLITE_ROW)
        version = static_cast<std::uint64_t>(s.colInt(0));
    const auto own = static_cast<std::uint32_t>(sqlite3_total_changes(db_.handle()));
    return (version << 40) + own;
}

}  // namespace platform
