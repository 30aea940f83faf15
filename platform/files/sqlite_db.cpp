// One SQLite (SQLCipher) connection with a statement cache and the runtime's
// error mapping (see sqlite_db.h).
#include "platform/files/sqlite_db.h"

#include "platform/files/store_exit.h"
#include "platform/files/store_open_guard.h"
#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"
#include "platform/system/lease_open.h"
#include "platform/system/waiting_line.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <chrono>

namespace platform {

int sqliteToRuntime(int code, bool dirMissing)
{
    switch (code & 0xFF) {
    case SQLITE_OK: return err::NoError;
    case SQLITE_CANTOPEN: return dirMissing ? err::PathNotFound : err::FileNotFound;
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return err::AccessDenied;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return err::FileLocked;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_TOOBIG: return err::InvalidDataFile;
    case SQLITE_CONSTRAINT: return err::DuplicateKey;
    default: return err::FileSystemError;
    }
}

bool failedOnGivenUpLease()
{
    const std::string path = takeLeaseGivenUp();
    if (path.empty()) return false;
    setError(err::FileLocked, leaseGivenUpText(path));
    return true;
}

Stmt& Stmt::operator=(Stmt&& o) noexcept
{
    if (this != &o) {
        reset();
        s_ = o.s_;
        owner_ = o.owner_;
        o.s_ = nullptr;
    }
    return *this;
}

Stmt::~Stmt() { reset(); }

void Stmt::reset()
{
    if (s_) {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
}

void Stmt::bindInt(int i, std::int64_t v) { sqlite3_bind_int64(s_, i, v); }
void Stmt::bindReal(int i, double v) { sqlite3_bind_double(s_, i, v); }
void Stmt::bindBlob(int i, std::string_view b)
{
    // A zero-length blob must stay a blob (not NULL): pass a valid pointer.
    static const char empty = 0;
    sqlite3_bind_blob(s_, i, b.empty() ? &empty : b.data(), int(b.size()), SQLITE_TRANSIENT);
}
void Stmt::bindText(int i, std::string_view t)
{
    sqlite3_bind_text(s_, i, t.data(), int(t.size()), SQLITE_TRANSIENT);
}
void Stmt::bindSecret(int i, std::string_view t)
{
    sqlite3_bind_text(s_, i, t.data(), int(t.size()), SQLITE_STATIC);
}
void Stmt::bindNull(int i) { sqlite3_bind_null(s_, i); }
int Stmt::step()
{
    const SqliteDb::Call call(owner_);
    const int rc = sqlite3_step(s_);
    if (owner_) owner_->statementEnded();
    return rc;
}
std::int64_t Stmt::colInt(int i) const { return sqlite3_column_int64(s_, i); }
double Stmt::colReal(int i) const { return sqlite3_column_double(s_, i); }
int Stmt::colType(int i) const { return sqlite3_column_type(s_, i); }
std::string Stmt::colBlob(int i) const
{
    const void* p = sqlite3_column_blob(s_, i);
    const int n = sqlite3_column_bytes(s_, i);
    return p ? std::string(static_cast<const char*>(p), std::size_t(n)) : std::string();
}

SqliteDb::SqliteDb() = default;
SqliteDb::~SqliteDb() { close(); }

bool SqliteDb::waitInLine(const std::string* lockPath, bool now)
{
    linePath_ = lockPath;
    if (!lockPath) {
        if (line_) line_->leave();
        return true;
    }
    if (!now) return true;
    if (!line_) line_ = std::make_unique<WaitingLine>();
    line_->join(*lockPath);
    const int before = waitingThread_;
    waitingThread_ = THREAD();
    const bool turn =
        line_->waitForTurn(std::chrono::steady_clock::now() + std::chrono::milliseconds(busyMs_), lentWait_);
    waitingThread_ = before;
    return turn;
}

namespace {

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

bool SqliteDb::backupHoldsOne()
{
    if (!watching_) {
        watching_ = true;
        backupWatch_.clear();
        for (int i = 0; const char* name = sqlite3_db_name(db_, i); ++i) {
            const char* file = sqlite3_db_filename(db_, name);
            if (!file || !*file) continue;  // temporary or in memory: no lock file
            auto lock = std::make_unique<OsLockFile>();
            if (lock->openExisting(std::string(file) + ".lck") == 0) backupWatch_.push_back(std::move(lock));
        }
    }
    return std::any_of(backupWatch_.begin(), backupWatch_.end(), [](const auto& l) { return backupHolds(*l); });
}

namespace {
SqliteDb::LockWaitHook lockWaitHook = nullptr;
}

void SqliteDb::setLockWaitHook(LockWaitHook hook) { lockWaitHook = hook; }

int SqliteDb::onBusy(void* self, int attempt)
{
    auto* db = static_cast<SqliteDb*>(self);
    if (db->givenUp()) return 0;
    std::int64_t now = nowMs();
    if (attempt == 0) {
        if (lockWaitHook) lockWaitHook();
        db->waitStartMs_ = now;
        db->watching_ = false;
        if (!db->lentWait_) db->busyWait_.emplace();
    }
    BackupWait& wait = db->lentWait_ ? *db->lentWait_ : db->busyWait_ ? *db->busyWait_ : db->busyWait_.emplace();
    std::int64_t left = db->busyMs_ - (now - db->waitStartMs_);
    switch (wait.round(left <= 0, [db] { return db->backupHoldsOne(); })) {
    case BackupWait::Round::GiveUp: return 0;
    case BackupWait::Round::StartAgain:
        // A backup holds the file: the wait starts again.
        db->waitStartMs_ = now;
        left = db->busyMs_;
        break;
    case BackupWait::Round::Wait: break;
    }
    if (db->linePath_ && !(db->line_ && db->line_->inLine()) &&
        sqlite3_txn_state(db->db_, "main") != SQLITE_TXN_WRITE) {
        // A write meets a lock: its turn first, behind those already waiting.
        // Not once it holds the write lock (its commit waits for readers):
        // the stations in line would wait for it while it waits for them.
        if (!db->line_) db->line_ = std::make_unique<WaitingLine>();
        db->line_->join(*db->linePath_);
        const int before = db->waitingThread_;
        db->waitingThread_ = THREAD();
        const bool turn =
            db->line_->waitForTurn(std::chrono::steady_clock::now() + std::chrono::milliseconds(left), &wait);
        db->waitingThread_ = before;
        if (!turn) return 0;
        return 1;
    }
    // Short steps first (most locks are held for one commit), then longer.
    static constexpr int steps[] = {1, 2, 5, 10, 15, 20, 25};
    const int step = int(std::min<std::int64_t>(left, steps[std::min(attempt, 6)]));
    const int before = db->waitingThread_;
    db->waitingThread_ = THREAD();
    wait.pause(std::chrono::milliseconds(step));
    db->waitingThread_ = before;
    return 1;
}

void SqliteDb::waitForConnection()
{
    while (waitingThread_ != 0 && waitingThread_ != THREAD())
        if (!waitLettingOthersRun(1)) break;
}

int SqliteDb::open(const std::string& path, bool create, bool readOnly, const std::string& key, int busyMs)
{
    const int rc = openFile(path, create, readOnly);
    return rc != SQLITE_OK ? rc : setUp(key, busyMs);
}

int SqliteDb::open(const std::string& path, bool create, bool readOnly, const KeyFromSalt& keyFor, std::string& key,
                   int busyMs)
{
    wipeSecret(key);
    const int rc = openFile(path, create, readOnly);
    if (rc != SQLITE_OK) return rc;
    if (!keyFor(salt(), key)) {
        wipeSecret(key);
        close();
        return SQLITE_AUTH;
    }
    return setUp(key, busyMs);
}

std::string SqliteDb::salt() const
{
    sqlite3_file* file = nullptr;
    if (!db_ || sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return {};
    std::string salt(FileSaltBytes, '\0');
    // A file shorter than a salt (a new one) reads short.
    return file->pMethods->xRead(file, salt.data(), int(salt.size()), 0) == SQLITE_OK ? salt : std::string();
}

int SqliteDb::openFile(const std::string& path, bool create, bool readOnly)
{
    close();
    guardStoreOpens();
    armStoreExit();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (create && !readOnly) flags |= SQLITE_OPEN_CREATE;
    flags |= SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        return rc;
    }
    sqlite3_extended_result_codes(db_, 0);
    return SQLITE_OK;
}

int SqliteDb::setUp(const std::string& key, int busyMs)
{
    int rc = SQLITE_OK;
    const Call call(this);
    // The wait is in force before the first statement that reads the file:
    // the journal-mode statement below waits for another station's commit
    // as a write would.
    setBusyTimeout(busyMs);
    if (!key.empty()) {
        // Through the call, not a statement: no copy of the key in SQL text.
        std::string rawKey = sqlcipherRawKey(key);
        rc = sqlite3_key_v2(db_, "main", rawKey.data(), int(rawKey.size()));
        wipeSecret(rawKey);
        if (rc != SQLITE_OK) return rc;
    }
    // Rollback journal, never WAL: WAL cannot commit several files atomically.
    // The first statement that reads the file also tells a wrong key or a file
    // that is no database.
    rc = sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    statementEnded();
    if (rc != SQLITE_OK) return rc;
    sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // No memory map: mapping and unmapping on every open and close costs more
    // (a TLB shootdown each) than the page cache saves on these small files.
    sqlite3_exec(db_, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "PRAGMA cache_size=-16384", nullptr, nullptr, nullptr);
    statementEnded();
    return SQLITE_OK;
}

void SqliteDb::close()
{
    // Another logical thread inside a call on this connection (a lock
    // wait, a long statement) ends it first.
    if (!storesEnding()) waitForConnection();
    if (inCall()) {
        // A call that never returns: the program ends while a logical
        // thread is suspended inside it, or that thread's stack was unwound
        // there. Nothing of it is finalized or closed under it. The
        // process's end drops its locks; a transaction it held rolls back
        // from its journal at the file's next open, as after a crash.
        leaveToTheEnd(db_);
        leaveToTheEnd(line_.release());
        cache_.clear();
        db_ = nullptr;
        return;
    }
    line_.reset();  // its lock file may go with the database
    forgetStatements();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void SqliteDb::forgetStatements()
{
    for (auto& [sql, s] : cache_) sqlite3_finalize(s);
    cache_.clear();
}

int SqliteDb::exec(std::string_view sql)
{
    waitForConnection();
    const Call call(this);
    const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr);
    statementEnded();
    return rc;
}

Stmt SqliteDb::prepare(const std::string& sql)
{
    waitForConnection();
    auto it = cache_.find(sql);
    if (it != cache_.end()) return Stmt(it->second, this);
    sqlite3_stmt* s = nullptr;
    const Call call(this);
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &s, nullptr);
    statementEnded();   // reading the schema may have waited
    if (rc != SQLITE_OK) {
        if (s) sqlite3_finalize(s);
        return Stmt();
    }
    cache_.emplace(sql, s);
    return Stmt(s, this);
}

void SqliteDb::setBusyTimeout(int ms)
{
    waitForConnection();
    busyMs_ = ms;
    if (db_) sqlite3_busy_handler(db_, ms > 0 ? &SqliteDb::onBusy : nullptr, this);
}
int SqliteDb::lastCode() const { return db_ ? sqlite3_errcode(db_) : SQLITE_MISUSE; }
std::string SqliteDb::lastMessage() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }
std::int64_t SqliteDb::lastRowId() const { return sqlite3_last_insert_rowid(db_); }
int SqliteDb::changes() const { return sqlite3_changes(db_); }
bool SqliteDb::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

bool SqliteDb::writingMainPages() const
{
    // Only reads the pager's journal handle: safe beside a statement of
    // this connection suspended on another logical thread.
    sqlite3_file* journal = nullptr;
    return db_ && sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &journal) == SQLITE_OK &&
           journal && journal->pMethods != nullptr;
}

int SqliteDb::fail(int sqliteCode, bool dirMissing) const
{
    if (failedOnGivenUpLease()) return err::FileLocked;
    const int code = sqliteToRuntime(sqliteCode, dirMissing);
    if (code == err::FileSystemError)
        setFileError(sqliteCode, db_ ? lastMessage() : std::string(sqlite3_errstr(sqliteCode)));
    else
        setError(code);
    return code;
}

int SqliteDb::failRead(int sqliteCode, bool walkingKey) const
{
    switch (sqliteCode & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_TOOBIG:
    case SQLITE_FULL:      // a page count past the end: not a full disk on a read
    case SQLITE_ERROR:     // "unsupported file format", "malformed schema"
    case SQLITE_MISMATCH:
    case SQLITE_RANGE:
    case SQLITE_FORMAT: {
        const int code = walkingKey ? err::KeyFileRebuild : err::InvalidDataFile;
        setError(code);
        return code;
    }
    default: return fail(sqliteCode);
    }
}

std::string sqlcipherRawKey(const std::string& keySpec)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(keySpec.size() * 2 + 3);
    out = "x'";
    for (unsigned char c : keySpec) {
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
    out.push_back('\'');
    return out;
}

}  // namespace platform
