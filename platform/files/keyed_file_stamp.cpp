// The change stamp of a keyed file.
//
// Every commit to the database, by any connection, rewrites its first page
// before any other (SQLite's file change counter lives there, and an
// encrypted page is written under a fresh random IV, so its stored bytes
// change whole). The stamp is read from those stored bytes directly, with
// no lock and no statement: one read of the file. A reader that meets a
// commit half done sees the new first page, and its next read through
// SQLite waits for that commit's end, so what it reads after the stamp is
// never older than the stamp says. The rows this connection itself has
// changed (kept modulo 2^32) are part of the stamp as well.
//
// When the file cannot be read that way, SQLite's data version (which
// moves when any other connection commits) stands in for the first page.
#include "platform/files/keyed_file.h"

#include <sqlite3.h>

#include <array>

namespace platform {

namespace {

// The bytes of the first page that every commit changes: the plain file's
// change counter (offset 24) among them; the salt of an encrypted file
// (the first 16 bytes) never changes and is left out.
constexpr int HeaderFrom = 16, HeaderTo = 100;

bool headerHash(sqlite3* db, std::uint32_t& hash)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    std::array<unsigned char, HeaderTo - HeaderFrom> bytes{};
    const int rc = file->pMethods->xRead(file, bytes.data(), int(bytes.size()), HeaderFrom);
    if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return false;
    hash = 2166136261u;   // FNV-1a
    for (unsigned char b : bytes) hash = (hash ^ b) * 16777619u;
    return true;
}

}  // namespace

std::uint64_t KeyedFile::changeStamp()
{
    if (!open_ || !db_.isOpen()) return 0;
    // Not in the middle of another thread's statement (a pack): what the
    // stamp reads is the file as that statement leaves it.
    db_.waitForConnection();
    if (!db_.isOpen()) return 0;
    std::uint64_t version = 0;
    if (std::uint32_t hash = 0; headerHash(db_.handle(), hash)) {
        version = hash;
    } else if (Stmt s = db_.prepare("PRAGMA data_version"); s && s.step() == SQLITE_ROW) {
        version = static_cast<std::uint64_t>(s.colInt(0));
    }
    const auto own = static_cast<std::uint32_t>(sqlite3_total_changes(db_.handle()));
    return (version << 32) + own;
}

}  // namespace platform
