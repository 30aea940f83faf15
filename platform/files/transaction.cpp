// LOGOUT / COMMIT / ROLLBACK over keyed files (see transaction.h).
#include "platform/files/transaction.h"

#include "platform/values/errors.h"
#include "platform/files/keyed_file.h"
#include "platform/values/logical_thread.h"
#include "platform/files/sqlite_db.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <array>
#include <memory>

namespace platform {

namespace {

struct OpenTransaction {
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
    if (rc != SQLITE_OK) {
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
