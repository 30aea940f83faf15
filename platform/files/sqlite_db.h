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
// A statement that takes long by itself (a VACUUM) runs on its caller's
// logical thread like any other, and lets the other logical threads run
// from SQLite's progress handler once every time slice (time_slice.h), as
// a lock wait does from the busy handler, and from its file calls in its
// last part (sqlite_long.cpp). Meanwhile the connection is the
// statement's: every other use waits for it, letting the others run. So
// no statement of the store runs beside the logical threads, nothing can
// race a connection, and the program's end finds each statement suspended
// on its own thread:
//
//   execLong --slice over--> the others run --back--> ... --> returns
//      |                                                  (its SQLite code)
//      '--givenUp turned true--> SQLITE_INTERRUPT at its next step, or
//                                SQLITE_BUSY from its lock wait: a VACUUM
//                                given up has changed nothing (one given
//                                up in its last part, the pages' copy and
//                                commit, completes)
//
// A logical thread can thus be suspended inside a call on a connection
// (inCall()). Should the program end then (store_exit.h), that call never
// returns: the connection is never closed under it, and the process's end
// drops its locks.
#pragma once

#include "platform/files/file_key.h"
#include "platform/system/backup_wait.h"
#include "platform/system/waiting_line.h"

#include <exception>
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

    // Waits, letting the others run, while another logical thread is
    // inside a lock wait or a long statement on this connection: for a use
    // of the connection outside a statement (its file's first page, its
    // counters), which statements and prepares wait for by themselves.
    void waitForConnection();
    // The statement that runs long (see the top of this file), on the
    // calling logical thread; its SQLite code. givenUp, when given, is
    // looked at between slices and in its lock waits.
    int execLong(std::string_view sql, const bool* givenUp = nullptr);
    // For tests: run at a long statement's first look, on its thread and
    // inside the statement (a fixture that keeps it there, letting the
    // other logical threads run, until it lets it go or `*givenUp` turns
    // true; givenUp may be nullptr).
    using LongStatementHook = void (*)(const bool* givenUp);
    static void setLongStatementHook(LongStatementHook hook);
    // For tests: run as a wait for another connection's lock begins (the
    // first call of the busy handler), on the waiting thread.
    using LockWaitHook = void (*)();
    static void setLockWaitHook(LockWaitHook hook);
    // The long statement's look (sqlite_long.cpp): lets the others run
    // once its time slice is over.
    void lookBetweenSlices();
    // Whether the main database's own pages are being written in the
    // transaction under way: its rollback journal is open (in the store's
    // journal mode, DELETE, a connection has it open only from a
    // transaction's first write of the main database to that transaction's
    // end, or while it rolls back a crashed writer's). Asked beside a
    // VACUUM suspended in one of its looks, it tells that the VACUUM's last
    // part has begun: the compacted copy written back over the file and
    // committed, which SQLite does in one call, with no step at which a
    // give-up could end it. Until then the VACUUM has written only its
    // temporary copy.
    bool writingMainPages() const;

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
    // The long statement's progress handler: its look; non-zero once it
    // was given up.
    static int onProgress(void* self);
    // Whether the long statement under way was given up.
    bool givenUp() const;
    // Counts one call into SQLite for its length (inCall).
    // A call that never returns (its logical thread's stack unwound while
    // it was suspended inside, by the end of the scheduler) stays counted:
    // the connection is in the middle of a statement for good, and is left
    // to the process's end rather than closed under it.
    struct Call {
        explicit Call(SqliteDb* db) : db_(db), unwinding_(std::uncaught_exceptions()) { if (db_) ++db_->calls_; }
        ~Call()
        {
            if (db_ && std::uncaught_exceptions() <= unwinding_) --db_->calls_;
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;
        SqliteDb* db_;
        int unwinding_;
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
    struct LongRun;
    LongRun* long_ = nullptr;   // the long statement under way, if any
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
