// A thin owner of one SQLite (SQLCipher) connection for the keyed-file layer.
//
// SqliteDb opens a database file in rollback-journal mode (never WAL), keeps
// prepared statements by their SQL text, and turns SQLite result codes into
// the runtime's error codes (sqliteToRuntime). Statements are reset after
// every use by their callers (Stmt's destructor), so a connection holds a
// database lock only while a statement runs or a transaction is open.
//
// Error mapping (SQLite primary code -> runtime code):
//   CANTOPEN -> 2 (or 3 when the directory is missing)   PERM/READONLY/AUTH -> 5
//   BUSY/LOCKED -> 32     NOTADB -> 36     CORRUPT -> 36
//   CONSTRAINT -> 40      TOOBIG -> 36 (only damage makes a record that big)
//   everything else -> 90 with SQLite's code and text
// Reads map more of the codes to damage (failRead).
//
// Waiting for a lock: the connection's busy handler retries until its
// timeout. On a logical thread it lets the other logical threads run while
// it waits (logical_thread.h, waitLettingOthersRun), so a lock held by
// another thread's transaction in this program can be released meanwhile.
// While one thread waits inside a statement of a connection, another thread
// that wants the same connection first waits for it (no statement runs
// inside another's wait). A write that must wait first takes its turn in the
// database's waiting line (WriteTurn, waiting_line.h), as transactions do,
// so that neither overtakes the other. A wait whose time runs out while a
// backup holds one of the connection's databases (backupHolds, os_lock.h)
// starts again: writers wait for a backup, however long it takes, and go
// on once it lets the files go. A wait is one BackupWait (backup_wait.h)
// from a statement's first lock wait to the statement's end, so a backup's
// long hold is told on the screen until the statement ends, and one given
// up there fails the statement as busy (32).
//
// A statement that takes long by itself (a VACUUM) can run aside, on an
// operating-system thread of its own, so that the logical threads (the
// windows) go on meanwhile:
//
//   startAside --> running on its thread --the statement returns--> ended
//                    |   ^                                (waitAside: true)
//                    |   '-- a lock wait: the thread stops and asks; the
//                    |       logical thread in waitAside waits it (onBusy,
//                    |       told and given up as any wait is) and answers
//                    '--interruptAside--> ends soon (SQLITE_INTERRUPT)
//
// Until it has ended the connection is the statement's: every other use
// waits for it, letting the other logical threads run (that of the thread
// that started it too), and close() waits for it or, off the logical
// threads, interrupts it first. The connection's own busy handler is back
// once it has ended.
//
// A logical thread can thus be suspended inside a call on a connection
// (inCall()). Should the program end then (store_exit.h), that call never
// returns: the connection is never closed under it, and the process's end
// drops its locks.
#pragma once

#include "platform/files/file_key.h"
#include "platform/system/backup_wait.h"
#include "platform/system/waiting_line.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The runtime's code for an SQLite result; dirMissing picks 3 over 2.
int sqliteToRuntime(int sqliteCode, bool dirMissing = false);

// After an open of the store failed: when what failed it was its user's
// Cancel of a wait for a file server's lease (lease_open.h), sets 32 with
// a text that says so, and true; else false, nothing set. A given-up wait
// is a file in use, never a missing file that a caller would make anew.
bool failedOnGivenUpLease();

class SqliteDb;

// A prepared statement borrowed from a connection's cache; reset on release.
class Stmt {
public:
    Stmt() = default;
    Stmt(sqlite3_stmt* s, SqliteDb* owner) : s_(s), owner_(owner) {}
    Stmt(Stmt&& o) noexcept : s_(o.s_), owner_(o.owner_) { o.s_ = nullptr; }
    Stmt& operator=(Stmt&& o) noexcept;
    ~Stmt();

    explicit operator bool() const { return s_ != nullptr; }
    sqlite3_stmt* get() const { return s_; }

    void bindInt(int i, std::int64_t v);
    void bindReal(int i, double v);
    void bindBlob(int i, std::string_view b);
    void bindText(int i, std::string_view t);  // UTF-8 text
    // A secret bound without a copy: the caller keeps it, unchanged, until
    // the statement is reset, then wipes it.
    void bindSecret(int i, std::string_view t);
    void bindNull(int i);
    int step();  // SQLITE_ROW / SQLITE_DONE / error
    void reset();

    std::int64_t colInt(int i) const;
    double colReal(int i) const;
    std::string colBlob(int i) const;
    int colType(int i) const;

private:
    sqlite3_stmt* s_ = nullptr;
    SqliteDb* owner_ = nullptr;
};

class SqliteDb {
public:
    SqliteDb();
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens (create: may create) the file. key: the key and salt of an encrypted
    // file (file_key.h: key and salt), empty for plain. busyMs: how long the
    // open (and every later statement, until setBusyTimeout) waits for a lock
    // held elsewhere. Returns an SQLite code.
    int open(const std::string& path, bool create, bool readOnly, const std::string& key, int busyMs = 10000);
    // The key of an encrypted file from the salt it holds ("" when it holds
    // none yet: a new file): false when no key can be had.
    using KeyFromSalt = std::function<bool(const std::string& salt, std::string& key)>;
    // The same, the key made from the salt read through the connection's
    // own file, once it is open and before its first page is read: the
    // file's bytes are never read through a descriptor of their own, and the
    // salt is that of the file the connection opened. SQLITE_AUTH, the
    // connection closed, when keyFor gives no key (then `key` is empty).
    int open(const std::string& path, bool create, bool readOnly, const KeyFromSalt& keyFor, std::string& key,
             int busyMs = 10000);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    // The salt at the start of the open file, read through its own file
    // (file_key.h); "" when it holds none.
    std::string salt() const;
    sqlite3* handle() const { return db_; }

    int exec(std::string_view sql);
    // A cached statement (nullptr on a prepare error: see lastCode()).
    Stmt prepare(const std::string& sql);
    void forgetStatements();

    void setBusyTimeout(int milliseconds);
    int lastCode() const;
    std::string lastMessage() const;
    std::int64_t lastRowId() const;
    int changes() const;
    bool inTransaction() const;
    // A call into SQLite on this connection is under way: a statement, a
    // prepare or the open, perhaps on a thread suspended in one of its waits.
    bool inCall() const { return calls_ > 0; }

    // Sets the thread's error state from an SQLite code (and this connection's
    // message for 90). Returns the runtime code.
    int fail(int sqliteCode, bool dirMissing = false) const;
    // The same for a failure while reading: what only damage can cause there
    // (a corrupt page, an impossible length or page count, an unknown format)
    // is 36, or 46 when met while walking a key (BUILD can mend that).
    int failRead(int sqliteCode, bool walkingKey = false) const;

    // While set, a wait for a lock first waits for its turn in the waiting
    // line of this lock file; nullptr leaves the line (see WriteTurn). With
    // `now`, the turn is waited for at once (up to the busy timeout): false
    // when it did not come.
    bool waitInLine(const std::string* lockPath, bool now = false);
    // While set, this connection's lock waits are rounds of `wait`: a longer
    // wait they are part of (LOGOUT's), told as one; nullptr ends the loan.
    void lendWait(BackupWait* wait) { lentWait_ = wait; }

    // The statement aside (see the top of this file). startAside waits for
    // the connection first; one aside statement at a time.
    void startAside(const std::string& sql);
    // Waits up to `most` for it, waiting its lock waits meanwhile on this
    // logical thread; true when it has ended (or none was started), and
    // then asideResult() is its SQLite code.
    bool waitAside(std::chrono::milliseconds most);
    // Gives it up: it ends soon with SQLITE_INTERRUPT, having changed
    // nothing (a VACUUM is all or nothing).
    void interruptAside();
    bool asideRunning() const { return aside_ != nullptr; }
    int asideResult() const { return asideResult_; }

    // For tests: run on the aside statement's own thread before the
    // statement (a fixture that keeps it running until it lets it go, or
    // until `givenUp` turns true).
    using AsideHook = void (*)(const std::atomic<bool>& givenUp);
    static void setAsideHook(AsideHook hook);

private:
    friend class Stmt;
    // The two halves of open(): the file opened (no page read yet), then
    // keyed and set up by the first statements, which read it.
    int openFile(const std::string& path, bool create, bool readOnly);
    int setUp(const std::string& key, int busyMs);
    static int onBusy(void* self, int attempt);
    // A statement ended: so did its wait, and its notice comes down.
    void statementEnded() { busyWait_.reset(); }
    // Whether a backup holds one of the databases of this connection (the
    // main one and every attached one); their lock files are opened on the
    // first question of a wait and kept until the next wait.
    bool backupHoldsOne();
    // Waits while another logical thread is inside a lock wait on this
    // connection, or a statement runs aside on it.
    void waitForConnection();
    // The aside statement's lock wait, on its own thread: asks the waiting
    // logical thread and returns its answer.
    static int asideBusy(void* aside, int attempt);
    // Its progress handler: non-zero once it was given up.
    static int asideGivenUp(void* aside);
    // The aside statement has ended: its thread joined, the connection's
    // own wait back.
    void endAside();
    // Counts one call into SQLite for its length (inCall).
    struct Call {
        explicit Call(SqliteDb* db) : db_(db) { if (db_) ++db_->calls_; }
        ~Call() { if (db_) --db_->calls_; }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        SqliteDb* db_;
    };

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    int busyMs_ = 0;
    std::int64_t waitStartMs_ = 0;
    int waitingThread_ = 0;  // the logical thread inside a lock wait, or 0
    const std::string* linePath_ = nullptr;
    std::unique_ptr<WaitingLine> line_;
    std::vector<std::unique_ptr<OsLockFile>> backupWatch_;
    bool watching_ = false;
    std::optional<BackupWait> busyWait_;   // the running statement's wait
    BackupWait* lentWait_ = nullptr;
    struct Aside;
    std::unique_ptr<Aside> aside_;   // the statement running aside, if any
    int asideResult_ = 0;
    int calls_ = 0;
};

// For the life of one write on a file's own connection (db may be nullptr:
// nothing to do): should the write wait for a lock, it waits in line; when
// others already wait in line (othersInLine), it takes its place behind them
// before it even tries, so that it never overtakes them. ok() is false when
// its turn did not come within the wait.
class WriteTurn {
public:
    WriteTurn(SqliteDb* db, const std::string& lockPath, bool othersInLine) : db_(db)
    {
        if (db_) ok_ = db_->waitInLine(&lockPath, othersInLine);
    }
    bool ok() const { return ok_; }
    ~WriteTurn()
    {
        if (db_) db_->waitInLine(nullptr);
    }
    WriteTurn(const WriteTurn&) = delete;
    WriteTurn& operator=(const WriteTurn&) = delete;

private:
    SqliteDb* db_;
    bool ok_ = true;
};

// The hex form SQLCipher takes for a raw key and its salt: x'....' (a secret: wipe it).
std::string sqlcipherRawKey(const std::string& keySpec);

}  // namespace platform
