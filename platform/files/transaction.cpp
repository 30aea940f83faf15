// LOGOUT / COMMIT / ROLLBACK over keyed files (see transaction.h).
#include "platform/files/transaction.h"

#include "platform/values/errors.h"
#include "platform/files/keyed_file.h"
#include "platform/values/logical_thread.h"
#include "platform/files/sqlite_db.h"
#include "platform/system/os_lock.h"

#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <thread>
#include <unistd.h>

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

std::map<std::string, AnchorLock>& anchorLocks()
{
    static std::map<std::string, AnchorLock> locks;
    return locks;
}

std::string readWhole(const std::string& path)
{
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

struct OpenTransaction {
    AnchorUse anchorUse;  // first: released after the connection closes
    SqliteDb db;
    std::vector<const KeyedFile*> files;  // in the order given
    std::vector<std::string> schemas;     // each file's attached name (tables of
                                          // one superfile share theirs)
};

std::array<std::unique_ptr<OpenTransaction>, MaxLogicalThreads + 1> transactions;

std::unique_ptr<OpenTransaction>& mine()
{
    const int t = THREAD();
    return transactions[std::size_t(t < 0 || t > MaxLogicalThreads ? 0 : t)];
}

std::string directoryOf(const std::string& p)
{
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

void finish(std::unique_ptr<OpenTransaction>& t)
{
    for (const KeyedFile* f : t->files) {
        const_cast<KeyedFile*>(f)->dropAllReadAhead();
        const_cast<KeyedFile*>(f)->releaseWriteGuards();
    }
    t.reset();  // closes the connection, detaching every file
}

}  // namespace

bool inTransaction() { return mine() != nullptr; }

SqliteDb* transactionRoute(const KeyedFile* file, std::string& schema)
{
    auto& t = mine();
    if (!t) return nullptr;
    for (std::size_t i = 0; i < t->files.size(); ++i)
        if (t->files[i] == file) {
            schema = t->schemas[i];
            return &t->db;
        }
    return nullptr;
}

void transactionFileClosing(const KeyedFile* file)
{
    for (auto& t : transactions) {
        if (!t) continue;
        for (const KeyedFile* f : t->files)
            if (f == file) {
                t->db.exec("ROLLBACK");
                finish(t);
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
    auto t = std::make_unique<OpenTransaction>();
    // The main database must be a real file: only then does SQLite commit the
    // attached files together through a super-journal.
    const std::string anchor = directoryOf(files.front()->databasePath()) + "/.tarvel.anchor";
    if (int rc = t->db.open(anchor, true, false, {}); rc != SQLITE_OK) {
        t->db.fail(rc);
        return;
    }
    if (!t->anchorUse.enter(anchor, timeoutSeconds > 0 ? timeoutSeconds * 1000 : 0)) {
        setError(err::FileLocked);
        return;
    }
    t->db.setBusyTimeout(timeoutSeconds > 0 ? timeoutSeconds * 1000 : 0);
    for (KeyedFile* f : files) {
        std::string schema;
        for (std::size_t i = 0; i < t->files.size(); ++i)
            if (t->files[i]->databasePath() == f->databasePath()) schema = t->schemas[i];
        if (!schema.empty()) {
            t->files.push_back(f);
            t->schemas.push_back(schema);
            continue;
        }
        schema = "f" + std::to_string(t->files.size());
        Stmt a = t->db.prepare("ATTACH DATABASE ? AS " + schema + " KEY ?");
        if (!a) {
            t->db.fail(t->db.lastCode());
            return;
        }
        const std::string key = f->fileKey();
        a.bindText(1, f->databasePath());
        a.bindText(2, key.empty() ? std::string() : sqlcipherRawKey(key));
        const int rc = a.step();
        a.reset();
        if (rc != SQLITE_DONE) {
            t->db.fail(rc);
            return;
        }
        // Room for the transaction's changed pages: a spill to the file in
        // the middle of a transaction costs a journal sync.
        t->db.exec("PRAGMA " + schema + ".cache_size=-32768");
        t->db.exec("PRAGMA " + schema + ".mmap_size=1073741824");
        t->files.push_back(f);
        t->schemas.push_back(schema);
    }
    t->db.forgetStatements();  // ATTACH statements are not reused
    if (int rc = t->db.exec("BEGIN"); rc != SQLITE_OK) {
        t->db.fail(rc);
        return;
    }
    // Take each file's write lock now: a statement that writes a table
    // begins a write transaction on its database even when it changes no
    // row. Another station's transaction makes this wait up to the timeout
    // (the busy handler) and then fail with 32. Every station takes the
    // locks in one order, by database path, whatever order its list gives:
    // so no two stations ever wait for each other.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < t->files.size(); ++i)
        if (std::find(t->schemas.begin(), t->schemas.begin() + std::ptrdiff_t(i), t->schemas[i]) ==
            t->schemas.begin() + std::ptrdiff_t(i))
            order.push_back(i);
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return t->files[x]->databasePath() < t->files[y]->databasePath();
    });
    for (std::size_t i : order) {
        const std::string& schema = t->schemas[i];
        const int rc = t->db.exec("UPDATE " + schema + ".tarvel_meta SET keys_ok = keys_ok WHERE 0");
        if (rc != SQLITE_OK) {
            t->db.fail(rc);
            t->db.exec("ROLLBACK");
            return;
        }
    }
    t->db.setBusyTimeout(keyedWriteWait());
    for (KeyedFile* f : files) f->dropAllReadAhead();
    slot = std::move(t);
}

void COMMIT()
{
    clearError();
    auto& t = mine();
    if (!t) return;
    const int rc = t->db.exec("COMMIT");
    if (rc != SQLITE_OK && sqlite3_extended_errcode(t->db.handle()) == SQLITE_IOERR_DIR_FSYNC) {
        // Only the directory's sync after the super-journal was removed
        // failed: that removal is the commit point, so every file holds the
        // change. Ending the connection's transaction rolls nothing back
        // (the journals name a super-journal that is gone). A warning, not
        // a failure: a retry would apply the change twice.
        t->db.exec("ROLLBACK");
        ErrorState& e = currentErrorState();
        e.fileCode = SQLITE_IOERR_DIR_FSYNC;
        e.fileText = "The transaction was committed, but its directory could not be synchronised";
    } else if (rc != SQLITE_OK) {
        t->db.fail(rc);
        t->db.exec("ROLLBACK");
    }
    finish(t);
}

void ROLLBACK()
{
    clearError();
    auto& t = mine();
    if (!t) return;  // no transaction: nothing to do, no error
    t->db.exec("ROLLBACK");
    finish(t);
}

TransactionGuard::TransactionGuard(int timeoutSeconds, std::initializer_list<KeyedFile*> files)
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
