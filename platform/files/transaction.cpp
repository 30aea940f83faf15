// LOGOUT / COMMIT / ROLLBACK over keyed files (see transaction.h).
#include "platform/files/transaction.h"

#include "platform/values/errors.h"
#include "platform/files/keyed_file.h"
#include "platform/values/logical_thread.h"
#include "platform/files/file_key.h"
#include "platform/files/file_kind.h"
#include "platform/files/sqlite_db.h"
#include "platform/files/store_exit.h"
#include "platform/system/os_lock.h"
#include "platform/system/waiting_line.h"

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <unistd.h>

#include <sodium.h>

#include <algorithm>
#include <array>
#include <memory>

namespace platform {

namespace {

// The anchor's own lock, open for the process's life (closing a descriptor
// of the anchor would drop SQLite's locks on it): every transaction holds a
// read lock on byte 0 of its anchor from LOGOUT to its end, counted within
// the process; clearing away resolved super-journals takes the write lock,
// so it never runs while any station's transaction may be committing.
struct AnchorLock {
    OsLockFile file;
    int users = 0;
};

// The state of this file's transactions is never destroyed: a keyed file
// closed by its static destructor, in whatever order the statics go, still
// finds it whole (and at the program's end the transactions have ended
// before any static goes: store_exit.h). The process's end closes what it
// holds open.
template <class T>
T& lasting()
{
    static T* const state = new T;
    return *state;
}

std::map<std::string, AnchorLock>& anchorLocks() { return lasting<std::map<std::string, AnchorLock>>(); }

// A super-journal or a journal, as text; "" for what is no regular file (a
// named pipe put in its place would block the read, a device never end it).
std::string readWhole(const std::string& path)
{
    if (!notAFileProblem(path).empty()) return {};
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A super-journal ("<anchor>-mj...") lists the journals of the files its
// transaction wrote. It is resolved when none of them names it any more:
// the transaction committed, or its files were rolled back. SQLite removes
// it then, unless a crash came between: such leftovers go here, at the end
// of a transaction (which has just renewed the journals of its files). A
// journal that a crash left unfinished may still name one: it stays until
// that file's next transaction.
void sweepSuperJournals(const std::string& anchor, AnchorLock& a)
{
    const auto slash = anchor.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : anchor.substr(0, slash);
    const std::string prefix = anchor.substr(slash == std::string::npos ? 0 : slash + 1) + "-mj";
    std::vector<std::string> leftovers;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (std::string_view(e->d_name).substr(0, prefix.size()) == prefix) leftovers.push_back(e->d_name);
        ::closedir(d);
    }
    if (leftovers.empty() || !a.file.lockWrite(0)) return;
    for (const std::string& name : leftovers) {
        const std::string path = dir + "/" + name;
        const std::string children = readWhole(path);
        bool named = false;
        for (std::size_t at = 0; at < children.size() && !named;) {
            const std::size_t end = std::min(children.find('\0', at), children.size());
            const std::string child = children.substr(at, end - at);
            at = end + 1;
            if (!child.empty() && readWhole(child).find(name) != std::string::npos) named = true;
        }
        if (!named) ::unlink(path.c_str());
    }
    a.file.unlock(0);
}

// Holds the anchor's read lock for one transaction (false: not within the
// timeout, while another station clears leftovers).
struct AnchorUse {
    std::string anchor;
    bool enter(const std::string& path, int timeoutMs)
    {
        AnchorLock& a = anchorLocks()[path];
        if (!a.file.isOpen() && a.file.open(path) != 0) return true;  // no lock to take: go on
        if (a.users == 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
            while (!a.file.lockRead(0)) {
                if (std::chrono::steady_clock::now() >= until) return false;
                if (!waitLettingOthersRun(1)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        ++a.users;
        anchor = path;
        return true;
    }
    ~AnchorUse()
    {
        if (anchor.empty()) return;
        AnchorLock& a = anchorLocks()[anchor];
        if (--a.users > 0) return;
        sweepSuperJournals(anchor, a);
        a.file.unlock(0);
    }
};

// The connection of one logical thread, kept from one transaction to the
// next: its main database is the anchor, and the files of its transactions
// stay attached (their caches warm, their statements prepared) until they
// close or room is needed for others.
struct ThreadConnection {
    SqliteDb db;
    std::string anchor;
    std::uint64_t generation = 0;  // tells this connection from any before it
    struct Attached {
        const KeyedFile* file;
        std::string path, keyPrint, schema;   // keyPrint: keyFingerprint of the key
    };
    std::vector<Attached> attached;
    int nextSchema = 0;
    bool stale = false;  // a file went while the connection was busy: reopen
    // This thread's place in the waiting line of each database it used,
    // by lock file (its own open lock file, so that two threads of this
    // program queue as two stations do).
    std::map<std::string, std::shared_ptr<WaitingLine>> lines;
};

std::uint64_t generations = 0;
std::array<std::unique_ptr<ThreadConnection>, MaxLogicalThreads + 1>& connections()
{
    return lasting<std::array<std::unique_ptr<ThreadConnection>, MaxLogicalThreads + 1>>();
}

struct OpenTransaction {
    AnchorUse anchorUse;
    ThreadConnection* conn = nullptr;
    std::vector<const KeyedFile*> files;  // in the order given
    std::vector<std::string> schemas;     // each file's attached name (tables of
                                          // one superfile share theirs)
    std::vector<std::int64_t> versions;   // each file's data version at LOGOUT
    int thread = 0;                       // the logical thread it belongs to
    // Its place in each database's waiting line, kept to its end: the next
    // station's turn comes when this transaction is over.
    std::vector<std::shared_ptr<WaitingLine>> lines;
    ~OpenTransaction()
    {
        for (auto& line : lines) line->leave();
    }
};

std::array<std::unique_ptr<OpenTransaction>, MaxLogicalThreads + 1>& transactions()
{
    return lasting<std::array<std::unique_ptr<OpenTransaction>, MaxLogicalThreads + 1>>();
}

std::size_t slotOf(int thread) { return std::size_t(thread < 0 || thread > MaxLogicalThreads ? 0 : thread); }

std::unique_ptr<OpenTransaction>& mine() { return transactions()[slotOf(THREAD())]; }

std::string directoryOf(const std::string& p)
{
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// Ends the transaction's bookkeeping; its connection stays. Rolled back:
// the read-ahead of its files may hold rows that are gone.
void finish(std::unique_ptr<OpenTransaction>& t, bool rolledBack)
{
    for (const KeyedFile* f : t->files) {
        if (rolledBack) const_cast<KeyedFile*>(f)->dropAllReadAhead();
        const_cast<KeyedFile*>(f)->endTransactionWrites(t->thread, rolledBack);
    }
    t->conn->db.setBusyTimeout(keyedWriteWait());
    t.reset();
}

bool detach(ThreadConnection& c, std::size_t i)
{
    const bool ok = c.db.exec("DETACH DATABASE " + c.attached[i].schema) == SQLITE_OK;
    c.attached.erase(c.attached.begin() + std::ptrdiff_t(i));
    c.db.forgetStatements();
    return ok;
}

// The running thread's connection, anchored in `anchor`, opened when needed.
ThreadConnection* connectionFor(const std::string& anchor)
{
    auto& c = connections()[slotOf(THREAD())];
    if (c && (c->stale || c->anchor != anchor)) c.reset();
    if (!c) {
        auto fresh = std::make_unique<ThreadConnection>();
        // The main database must be a real file: only then does SQLite
        // commit the attached files together through a super-journal.
        if (int rc = fresh->db.open(anchor, true, false, {}); rc != SQLITE_OK) {
            fresh->db.fail(rc);
            return nullptr;
        }
        fresh->anchor = anchor;
        fresh->generation = ++generations;
        c = std::move(fresh);
    }
    return c.get();
}

// The schema under which `f` is attached to `c`, attaching it when needed.
// A fingerprint that tells whether a file's key changed, so the connection
// keeps no copy of the key itself.
std::string keyFingerprint(const std::string& key)
{
    if (key.empty()) return {};
    unsigned char h[16];
    crypto_generichash(h, sizeof h, reinterpret_cast<const unsigned char*>(key.data()), key.size(), nullptr, 0);
    return std::string(reinterpret_cast<const char*>(h), sizeof h);
}

bool attach(ThreadConnection& c, const KeyedFile* f, std::string& schema)
{
    const std::string key = keyFingerprint(f->fileKey());
    for (std::size_t i = 0; i < c.attached.size(); ++i) {
        if (c.attached[i].file != f) continue;
        if (c.attached[i].path == f->databasePath() && c.attached[i].keyPrint == key) {
            schema = c.attached[i].schema;
            return true;
        }
        if (!detach(c, i)) return c.db.fail(c.db.lastCode()), false;
        break;
    }
    schema = "f" + std::to_string(c.nextSchema++);
    Stmt a = c.db.prepare("ATTACH DATABASE ? AS " + schema + " KEY ?");
    if (!a) return c.db.fail(c.db.lastCode()), false;
    std::string raw = f->fileKey().empty() ? std::string() : sqlcipherRawKey(f->fileKey());
    a.bindText(1, f->databasePath());
    a.bindSecret(2, raw);
    const int rc = a.step();
    a = Stmt();
    wipeSecret(raw);
    c.db.forgetStatements();  // an ATTACH is not run twice
    if (rc != SQLITE_DONE) return c.db.fail(rc), false;
    // Room for the transaction's changed pages: a spill to the file in the
    // middle of a transaction costs a journal sync.
    c.db.exec("PRAGMA " + schema + ".cache_size=-32768");
    c.db.exec("PRAGMA " + schema + ".mmap_size=1073741824");
    c.attached.push_back({f, f->databasePath(), key, schema});
    return true;
}

std::int64_t dataVersion(SqliteDb& db, const std::string& schema)
{
    Stmt s = db.prepare("PRAGMA " + schema + ".data_version");
    return s && s.step() == SQLITE_ROW ? s.colInt(0) : -1;
}

}  // namespace

bool inTransaction() { return mine() != nullptr; }

void endEveryTransaction()
{
    for (std::size_t n = 0; n < connections().size(); ++n) {
        auto& t = transactions()[n];
        auto& c = connections()[n];
        if (c && c->db.inCall()) {
            // Its thread is suspended inside a call on the connection (a
            // lock wait in a statement, a COMMIT's wait for readers before
            // its commit point): left as it is to the process's end.
            leaveToTheEnd(t.release());
            leaveToTheEnd(c.release());
            continue;
        }
        if (t) {
            t->conn->db.exec("ROLLBACK");
            finish(t, true);
        } else if (c && c->db.inTransaction()) {
            c->db.exec("ROLLBACK");   // a LOGOUT that was still waiting for its locks
        }
    }
}

SqliteDb* transactionRoute(const KeyedFile* file, std::string& schema)
{
    auto& t = mine();
    if (!t) return nullptr;
    for (std::size_t i = 0; i < t->files.size(); ++i)
        if (t->files[i] == file) {
            schema = t->schemas[i];
            return &t->conn->db;
        }
    return nullptr;
}

bool transactionReadStamp(const KeyedFile* file, std::uint64_t& generation, std::int64_t& version)
{
    auto& t = mine();
    if (!t) return false;
    for (std::size_t i = 0; i < t->files.size(); ++i)
        if (t->files[i] == file) {
            generation = t->conn->generation;
            version = t->versions[i];
            return version >= 0;
        }
    return false;
}

void transactionFileClosing(const KeyedFile* file)
{
    for (auto& t : transactions()) {
        if (!t) continue;
        for (const KeyedFile* f : t->files)
            if (f == file) {
                t->conn->db.exec("ROLLBACK");
                finish(t, true);
                break;
            }
    }
    for (auto& c : connections()) {
        if (!c) continue;
        // A closed file may be removed and made anew: its lock file too.
        if (auto l = c->lines.find(file->lockPath()); l != c->lines.end() && l->second.use_count() == 1)
            c->lines.erase(l);
        for (std::size_t i = 0; i < c->attached.size(); ++i)
            if (c->attached[i].file == file) {
                // Busy (a thread waits inside one of its statements): the
                // connection is opened afresh at its next LOGOUT instead.
                if (c->db.inTransaction() || !detach(*c, i)) c->stale = true;
                break;
            }
    }
}

void LOGOUT(int timeoutSeconds, const std::vector<KeyedFile*>& files)
{
    clearError();
    auto& slot = mine();
    if (slot) {
        setError(LogoutAlreadyActive, "Logout Already Active");
        return;
    }
    if (files.empty()) return;
    for (KeyedFile* f : files)
        if (!f || !f->isOpen()) {
            setError(37);
            return;
        }
    const int timeoutMs = timeoutSeconds > 0 ? timeoutSeconds * 1000 : 0;
    auto t = std::make_unique<OpenTransaction>();
    t->thread = THREAD();
    const std::string anchor = directoryOf(files.front()->databasePath()) + "/" + TransactionAnchorName;
    t->conn = connectionFor(anchor);
    if (!t->conn) return;
    if (!t->anchorUse.enter(anchor, timeoutMs)) {
        setError(err::FileLocked);
        return;
    }
    ThreadConnection& c = *t->conn;
    // Room to attach this transaction's files: the others go first.
    std::size_t missing = 0;
    for (KeyedFile* f : files)
        if (std::none_of(c.attached.begin(), c.attached.end(), [&](auto& a) { return a.file == f; })) ++missing;
    if (c.attached.size() + missing > std::size_t(sqlite3_limit(c.db.handle(), SQLITE_LIMIT_ATTACHED, -1)))
        for (std::size_t i = c.attached.size(); i-- > 0;)
            if (std::find(files.begin(), files.end(), c.attached[i].file) == files.end() && !detach(c, i)) {
                c.stale = true;
                c.db.fail(c.db.lastCode());
                return;
            }
    if (c.lines.size() > 32)
        std::erase_if(c.lines, [](const auto& l) { return l.second.use_count() == 1; });
    c.db.setBusyTimeout(timeoutMs);
    for (KeyedFile* f : files) {
        std::string schema;
        for (std::size_t i = 0; i < t->files.size(); ++i)
            if (t->files[i]->databasePath() == f->databasePath()) schema = t->schemas[i];
        if (schema.empty() && !attach(c, f, schema)) {
            c.db.setBusyTimeout(keyedWriteWait());
            return;
        }
        t->files.push_back(f);
        t->schemas.push_back(schema);
    }
    auto failed = [&](int rc) {
        c.db.fail(rc);
        c.db.exec("ROLLBACK");
        c.db.setBusyTimeout(keyedWriteWait());
    };
    if (int rc = c.db.exec("BEGIN"); rc != SQLITE_OK) return failed(rc);
    // Take each file's write lock now: a statement that writes a table
    // begins a write transaction on its database even when it changes no
    // row. Every station takes the locks in one order, by database path,
    // whatever order its list gives: so no two stations ever wait for each
    // other. Before each lock the station waits for its turn in that
    // database's line (waiting_line.h), so stations that wait for one file
    // get it in the order they came; the lock itself then waits only for
    // writers outside transactions and for readers (the busy handler). The
    // whole of it, lines and locks, waits up to the timeout and then fails
    // with 32; a deadline that comes while a backup holds the file moves on
    // (waiting_line.h), and so does the lock's wait (sqlite_db.h), until the
    // backup lets the file go or the user gives the wait up.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < t->files.size(); ++i)
        if (std::find(t->schemas.begin(), t->schemas.begin() + std::ptrdiff_t(i), t->schemas[i]) ==
            t->schemas.begin() + std::ptrdiff_t(i))
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return t->files[x]->databasePath() < t->files[y]->databasePath();
    });
    // The lines and the locks are one wait: should a backup make it long,
    // it is told, and given up, as one (backup_wait.h).
    BackupWait wait;
    c.db.lendWait(&wait);
    struct Returned {
        SqliteDb& db;
        ~Returned() { db.lendWait(nullptr); }
    } returned{c.db};
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (std::size_t i : order) {
        auto& line = c.lines[t->files[i]->lockPath()];
        if (!line) line = std::make_shared<WaitingLine>();
        t->lines.push_back(line);
        line->join(t->files[i]->lockPath());
        if (!line->waitForTurn(deadline, &wait)) return failed(SQLITE_BUSY);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // At least a moment: a wait of none would not ask about a backup.
        c.db.setBusyTimeout(int(std::max<std::int64_t>(left.count(), 1)));
        if (int rc = c.db.exec("UPDATE " + t->schemas[i] + ".tarvel_meta SET keys_ok = keys_ok WHERE 0"); rc != SQLITE_OK)
            return failed(rc);
    }
    c.db.setBusyTimeout(keyedWriteWait());
    // Rows read ahead stay while nobody else changed the file since this
    // connection's last transaction over it (SQLite's data version counts
    // other connections' commits only); any other rows are read afresh.
    for (std::size_t i = 0; i < t->files.size(); ++i) {
        t->versions.push_back(dataVersion(c.db, t->schemas[i]));
        const_cast<KeyedFile*>(t->files[i])->keepReadAheadIf(c.generation, t->versions.back());
    }
    slot = std::move(t);
}

void COMMIT()
{
    clearError();
    auto& t = mine();
    if (!t) return;
    SqliteDb& db = t->conn->db;
    const int rc = db.exec("COMMIT");
    if (rc != SQLITE_OK && sqlite3_extended_errcode(db.handle()) == SQLITE_IOERR_DIR_FSYNC) {
        // Only the directory's sync after the super-journal was removed
        // failed: that removal is the commit point, so every file holds the
        // change. Ending the connection's transaction rolls nothing back
        // (the journals name a super-journal that is gone). A warning, not
        // a failure: a retry would apply the change twice.
        db.exec("ROLLBACK");
        ErrorState& e = currentErrorState();
        e.fileCode = SQLITE_IOERR_DIR_FSYNC;
        e.fileText = "The transaction was committed, but its directory could not be synchronised";
    } else if (rc != SQLITE_OK) {
        db.fail(rc);
        db.exec("ROLLBACK");
        finish(t, true);
        return;
    }
    finish(t, false);
}

void ROLLBACK()
{
    clearError();
    auto& t = mine();
    if (!t) return;  // no transaction: nothing to do, no error
    t->conn->db.exec("ROLLBACK");
    finish(t, true);
}

TransactionGuard::TransactionGuard(int timeoutSeconds, std::initializer_list<KeyedFile*> files)
    : TransactionGuard(timeoutSeconds, std::vector<KeyedFile*>(files))
{
}

TransactionGuard::TransactionGuard(int timeoutSeconds, const std::vector<KeyedFile*>& files)
{
    LOGOUT(timeoutSeconds, files);
    ok_ = ERRORCODE() == 0;
}

TransactionGuard::~TransactionGuard()
{
    if (ok_ && !done_) {
        const ErrorState saved = currentErrorState();
        ROLLBACK();
        currentErrorState() = saved;
    }
}

void TransactionGuard::commit()
{
    if (!ok_ || done_) return;
    done_ = true;
    COMMIT();
}

}  // namespace platform
