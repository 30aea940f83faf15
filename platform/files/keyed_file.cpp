// Keyed files: names, buffers, OPEN/CREATE/CLOSE/REMOVE/RENAME/COPY and the
// stored-declaration check (see keyed_file.h).
#include "platform/files/keyed_file.h"

#include "platform/files/change_hold.h"
#include "platform/system/backup_wait.h"

#include "platform/files/file_kind.h"
#include "platform/files/page_check.h"
#include "platform/files/same_owner_files.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"
#include "platform/files/stored_structure.h"
#include "platform/values/text.h"
#include "platform/files/transaction.h"

#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <cfloat>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

int writeWaitMs = 10000;

bool exists(const std::string& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

// Drops a table whose name was read from the database: only this file's own
// tables (exact names), quoted, one statement.
int dropOwnTable(SqliteDb& db, const KeyedSchema& schema, const std::string& name)
{
    if (!schema.ownsTable(name)) return SQLITE_OK;
    const std::string sql = "DROP TABLE main." + quotedIdentifier(name);
    sqlite3_stmt* s = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db.handle(), sql.c_str(), int(sql.size()), &s, &tail);
    if (rc == SQLITE_OK && tail && *tail) rc = SQLITE_ERROR;
    if (rc == SQLITE_OK) rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db.handle());
    sqlite3_finalize(s);
    return rc;
}

std::string directoryOf(const std::string& p)
{
    auto slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : p.substr(0, slash);
}

// True, with error 2 (file not found) or 3 (its directory not found), when
// nothing exists at `p`, or with error 5 (access denied) when a directory
// on its way may not be searched: a file the user lacks the permission to
// reach is not reported as missing.
bool isMissing(const std::string& p)
{
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) return false;
    if (errno == EACCES)
        setError(err::AccessDenied);
    else
        setError(exists(directoryOf(p)) ? err::FileNotFound : err::PathNotFound);
    return true;
}

// True, with error 5 and a text that says what is there, when something
// other than a regular file lies where the database or a file kept beside
// it belongs: nothing that could block is called on it (file_kind.h).
bool refusedAsNoFile(const std::vector<std::string>& paths)
{
    for (const std::string& p : paths)
        if (std::string problem = notAFileProblem(p); !problem.empty()) {
            setError(err::AccessDenied, programText(problem) + ": it is not opened");
            return true;
        }
    return false;
}

void putLE(char* p, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

// The bytes CLEAR writes into one field.
void clearField(const FieldInfo& f, char* p, int mode)
{
    const std::uint32_t n = fieldBytes(f);
    auto each = [&](auto fn) {
        for (std::uint32_t e = 0; e < fieldElements(f); ++e) fn(p + e * f.size);
    };
    switch (f.type) {
    case FieldType::String:
        std::memset(p, mode == 0 ? ' ' : mode < 0 ? 0x00 : 0xFF, n);
        break;
    case FieldType::CString:
    case FieldType::PString:
        std::memset(p, mode <= 0 ? 0x00 : 0xFF, n);
        if (mode > 0 && f.type == FieldType::PString) each([&](char* q) { q[0] = char(f.size - 1); });
        break;
    case FieldType::Byte: std::memset(p, mode <= 0 ? 0x00 : 0xFF, n); break;
    case FieldType::UShort:
    case FieldType::ULong: std::memset(p, mode <= 0 ? 0x00 : 0xFF, n); break;
    case FieldType::Short:
        each([&](char* q) { putLE(q, mode == 0 ? 0 : mode < 0 ? 0x8000 : 0x7FFF, 2); });
        break;
    case FieldType::Long:
        each([&](char* q) { putLE(q, mode == 0 ? 0 : mode < 0 ? 0x80000000u : 0x7FFFFFFFu, 4); });
        break;
    case FieldType::SReal:
        each([&](char* q) { float v = mode == 0 ? 0.f : mode < 0 ? -FLT_MAX : FLT_MAX; std::memcpy(q, &v, 4); });
        break;
    case FieldType::Real:
        each([&](char* q) { double v = mode == 0 ? 0. : mode < 0 ? -DBL_MAX : DBL_MAX; std::memcpy(q, &v, 8); });
        break;
    case FieldType::Decimal:
        each([&](char* q) {
            if (mode == 0) { std::memset(q, 0, f.size); return; }
            std::memset(q, 0x99, f.size);
            q[0] = char(mode < 0 ? 0x89 : 0x09);  // sign nibble first
        });
        break;
    case FieldType::PDecimal:
        each([&](char* q) {
            if (mode == 0) { std::memset(q, 0, f.size); q[f.size - 1] = 0x0F; return; }
            std::memset(q, 0x99, f.size);
            q[f.size - 1] = char(mode < 0 ? 0x9D : 0x9F);  // sign nibble last
        });
        break;
    case FieldType::Date:
    case FieldType::Time: std::memset(p, mode <= 0 ? 0x00 : 0xFF, n); break;
    case FieldType::Group:
    case FieldType::Memo: break;
    }
}

OwnerRefusal& ownerRefusal()
{
    static OwnerRefusal refusal;
    return refusal;
}

std::string& installedEveryPageFailsText()
{
    static std::string text;
    return text;
}

// Per logical thread: how many OwnerRefusalsReported scopes are open there.
std::array<int, MaxLogicalThreads + 1>& refusalsReported()
{
    static std::array<int, MaxLogicalThreads + 1> open{};
    return open;
}

int threadSlot()
{
    const int t = THREAD();
    return t < 0 || t > MaxLogicalThreads ? 0 : t;
}

// The database that holds the file of this disk name, and the table in it
// ("" for a file of its own); false when the name names none. Case, blanks
// and separators resolve as paths.h resolves them, a relative name from the
// calling thread's current directory. Tables under different owners cannot
// share one encrypted database (nor its salt): an encrypted table of a
// superfile has a database of its own, "name~table".
bool databaseOf(const std::string& diskName, bool encrypted, std::string& path, std::string& table)
{
    std::string name = diskName;
    for (char& c : name)
        if (c == '\\') c = '/';
    table.clear();
    const auto bang = name.find("/!");
    if (bang != std::string::npos) {
        table = name.substr(bang + 2);
        name = name.substr(0, bang);
        if (!validTableName(table)) return false;
    }
    while (name.size() > 1 && name.back() == ' ') name.pop_back();
    if (name.empty()) return false;
    if (!table.empty() && encrypted) name += "~" + table;
    path = platform::resolvePath(name).string();
    return true;
}

}  // namespace

void setOwnerRefusal(OwnerRefusal refusal) { ownerRefusal() = std::move(refusal); }

void setEveryPageFailsText(std::string text) { installedEveryPageFailsText() = std::move(text); }

std::string everyPageFailsText()
{
    const std::string& installed = installedEveryPageFailsText();
    return installed.empty() ? std::string(EveryPageFailsText) : installed;
}

OwnerRefusalsReported::OwnerRefusalsReported() : thread_(threadSlot()) { ++refusalsReported()[std::size_t(thread_)]; }

OwnerRefusalsReported::~OwnerRefusalsReported() { --refusalsReported()[std::size_t(thread_)]; }

void setKeyedWriteWait(int ms) { writeWaitMs = ms; }
int keyedWriteWait() { return writeWaitMs; }

KeyedFile::KeyedFile(FileDeclaration decl, std::string diskName) : decl_(std::move(decl))
{
    setName(std::move(diskName));
    for (std::size_t k = 0; k < decl_.keys().size(); ++k) leaves_.push_back(decl_.keyLeaves(int(k)));
}

KeyValues KeyedFile::keyValues(int key, std::string_view image) const
{
    return extractLeaves(leaves_[std::size_t(key)], decl_.keys()[std::size_t(key)].nocase(), image);
}

bool KeyedFile::keyBlank(int key, std::string_view image) const
{
    return leavesBlank(leaves_[std::size_t(key)], image);
}

KeyedFile::~KeyedFile()
{
    if (open_) CLOSE();
}

void KeyedFile::setName(std::string diskName) { diskName_ = std::move(diskName); }

void KeyedFile::setOwner(std::string password)
{
    ownerOverride_ = std::move(password);
    ownerOverridden_ = true;
}

bool KeyedFile::encrypted() const
{
    return (decl_.fileFlags() & FileFlag::Encrypt) && !ownerPassword().empty();
}

// The key and salt of the file whose salt is `salt` (read through the
// connection that opened it, sqlite_db.h), or of a fresh salt for a file yet
// to be made ("" as its salt). false, with 90 set and `failed`, when the key
// cannot be derived.
SqliteDb::KeyFromSalt KeyedFile::keyMaker(bool& failed) const
{
    failed = false;
    return [this, &failed](const std::string& salt, std::string& keyAndSalt) {
        wipeSecret(keyAndSalt);
        if (!encrypted()) return true;
        const std::string used = salt.empty() ? newFileSalt() : salt;
        if (!used.empty() && deriveFileKey(ownerPassword(), used, keyAndSalt)) return true;
        failed = true;
        setFileError(ENOMEM, "The key of the encrypted file could not be derived");
        return false;
    };
}

FileBuffer& KeyedFile::buffer()
{
    const int slot = decl_.isThreaded() ? THREAD() : 0;
    auto& b = buffers_[std::size_t(slot < 0 || slot > 64 ? 0 : slot)];
    if (!b) {
        b = std::make_unique<FileBuffer>();
        b->record.assign(decl_.recordLength(), '\0');
        for (const FieldInfo& f : decl_.fieldRows())
            if (!f.overlay && f.offset + fieldBytes(f) <= b->record.size())
                clearField(f, b->record.data() + f.offset, ClearMode::Blank);
        b->memos.assign(decl_.memos().size(), std::string());
    }
    return *b;
}

std::string& KeyedFile::memo(std::string_view label)
{
    static std::string none;
    const int i = decl_.memoIndex(label);
    if (i < 0) {
        none.clear();
        return none;
    }
    return memo(i);
}

void KeyedFile::CLEAR(int mode)
{
    FileBuffer& b = buffer();
    b.record.resize(decl_.recordLength());
    for (const FieldInfo& f : decl_.fieldRows())
        if (!f.overlay && f.offset + fieldBytes(f) <= b.record.size()) clearField(f, b.record.data() + f.offset, mode);
    for (auto& m : b.memos) m.clear();
}

void KeyedFile::clearCurrentRecord()
{
    FileBuffer& b = buffer();
    b.current = 0;
    b.watched = false;
}

KeyedFile::Route KeyedFile::route()
{
    std::string schema;
    if (SqliteDb* db = transactionRoute(this, schema)) return {db, schema};
    return {&db_, "main"};
}

bool KeyedFile::requireOpen()
{
    if (!open_) {
        setError(37);
        return false;
    }
    return true;
}

bool KeyedFile::requireWrite()
{
    if (!requireOpen()) return false;
    if ((mode_ & 0x0F) == AccessMode::ReadOnly) {
        setError(err::AccessDenied);
        return false;
    }
    db_.setBusyTimeout(writeWaitMs);  // the wait in force now, not at OPEN
    return true;
}

bool KeyedFile::requireCurrent(const FileBuffer& b)
{
    if (b.current == 0) {
        setError(err::RecordNotAvailable);
        return false;
    }
    return true;
}

bool KeyedFile::resolvePath([[maybe_unused]] bool forCreate)
{
    std::string table;
    if (!databaseOf(diskName_, encrypted(), dbPath_, table)) {
        setError(err::FileNotFound);
        return false;
    }
    table_ = table;
    lockPath_ = dbPath_ + ".lck";
    lockBase_ = tableLockBase(table_);
    schema_ = KeyedSchema(decl_, table_);
    return true;
}

bool KeyedFile::takeShareLocks(int mode)
{
    const std::uint64_t readUse = lockBase_, writeUse = lockBase_ + 1;
    const int access = mode & 0x0F, deny = mode & 0xF0;
    const bool reads = access != AccessMode::WriteOnly;
    const bool writes = access != AccessMode::ReadOnly;
    bool ok = true;
    if (deny == AccessMode::DenyAll || deny == AccessMode::DenyRead) ok = lock_.lockWrite(readUse);
    else if (reads) ok = lock_.lockRead(readUse);
    if (ok) {
        if (deny == AccessMode::DenyAll || deny == AccessMode::DenyWrite) ok = lock_.lockWrite(writeUse);
        else if (writes) ok = lock_.lockRead(writeUse);
    }
    if (!ok) {
        lock_.unlock(readUse);
        lock_.unlock(writeUse);
        setError(err::FileLocked);
    }
    return ok;
}

bool KeyedFile::holdForChange(ChangeHold& hold)
{
    // In use elsewhere: the share locks below would fail, so fail now
    // rather than wait for a backup first.
    if (lock_.othersHold(lockBase_, 2, true)) {
        setError(err::FileLocked);
        return false;
    }
    if (!hold.take(dbPath_, lockPath_, writeWaitMs) || !takeShareLocks(AccessMode::Exclusive)) {
        hold.release();
        return false;
    }
    return true;
}

bool KeyedFile::waitOutBackup()
{
    const auto length = std::chrono::milliseconds(writeWaitMs);
    auto until = std::chrono::steady_clock::now() + length;
    const auto holds = [this] { return backupHolds(lock_); };
    BackupWait wait;
    if (wait.waitWhile(holds, until, length, holds, std::chrono::milliseconds(1))) return true;
    setError(err::FileLocked, heldByBackupText(dbPath_));
    return false;
}

bool KeyedFile::recoverJournal()
{
    if (!exists(dbPath_ + "-journal")) return true;
    // Reading the file through a connection that may write rolls back what a
    // crashed writer left; a live writer's journal only makes this wait.
    SqliteDb recovery;
    bool noKey = false;
    std::string key;
    int rc = recovery.open(dbPath_, false, false, keyMaker(noKey), key, writeWaitMs);
    if (rc == SQLITE_OK) rc = recovery.exec("SELECT count(*) FROM main.sqlite_master");
    wipeSecret(key);
    return rc == SQLITE_OK;
}

bool KeyedFile::openDatabase(bool forCreate)
{
    const bool readOnly = !forCreate && (mode_ & 0x0F) == AccessMode::ReadOnly;
    // A read-only connection cannot roll back a crashed writer's journal: it
    // would fail as if access were denied. Recover first.
    if (readOnly && !recoverJournal() && exists(dbPath_ + "-journal")) {
        setFileError(SQLITE_READONLY,
                     "The file needs recovery after a failure: open it once with write access (" + dbPath_ + ")");
        return false;
    }
    bool noKey = false;
    const int rc = db_.open(dbPath_, forCreate, readOnly, keyMaker(noKey), key_, writeWaitMs);
    if (noKey) return false;   // 90 set: no key, and never a plain file
    if (rc != SQLITE_OK) {
        const bool encrypted = !fileKey().empty();
        if (rc == SQLITE_NOTADB && encrypted) failEncrypted();
        else if (rc == SQLITE_CANTOPEN || rc == SQLITE_PERM || rc == SQLITE_READONLY) db_.fail(rc, !exists(directoryOf(dbPath_)));
        else db_.failRead(rc);
        db_.close();
        return false;
    }
    return true;
}

void KeyedFile::failEncrypted()
{
    // Every page carries its own authentication under the key: when any page
    // passes, the key is right and the file is damaged (also when the
    // damage is in the first page). A size that is no whole number of pages
    // is damage either way. When every page fails, the file was made under
    // another owner password or its salt was overwritten: another file that
    // the password protects tells which is likelier (same_owner_files.h),
    // and the text names both causes either way.
    struct stat st {};
    const bool cut = ::stat(dbPath_.c_str(), &st) != 0 || st.st_size == 0 || st.st_size % 1024 != 0;
    if (cut || somePageAuthenticates(dbPath_, fileKey())) {
        setError(err::InvalidDataFile);
        return;
    }
    ownerRefused_ = !ownerPasswordOpensAnotherFile();
    setError(ownerRefused_ ? err::InvalidRecordDeclaration : err::InvalidDataFile, everyPageFailsText());
}

bool KeyedFile::ownerPasswordOpensAnotherFile() const
{
    std::size_t tried = 0;
    for (const std::string& name : sameOwnerFiles(*this)) {
        std::string path, table;
        struct stat st {};
        // The others are encrypted under the same password, so named as this one is.
        if (!databaseOf(name, true, path, table) || path == dbPath_ || ::stat(path.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode))
            continue;
        if (tried++ == MaxSameOwnerChecks) break;
        // Its first page read under its own key (from its salt, read through
        // the connection): the key is right. Anything else (damage there
        // too, a writer's lock) proves nothing.
        std::string key;
        SqliteDb other;
        const int rc = other.open(
            path, false, true,
            [this](const std::string& salt, std::string& k) {
                return !salt.empty() && deriveFileKey(ownerPassword(), salt, k);
            },
            key, 0);
        wipeSecret(key);
        if (rc == SQLITE_OK && other.exec("SELECT count(*) FROM main.sqlite_master") == SQLITE_OK) return true;
    }
    return false;
}

bool KeyedFile::checkStructure()
{
    Stmt s = db_.prepare("SELECT structure, keys_ok FROM main.tarvel_meta WHERE tbl = ?");
    if (!s) {
        const int rc = db_.lastCode();
        if (rc == SQLITE_NOTADB && !fileKey().empty()) failEncrypted();
        else if (rc == SQLITE_ERROR) setError(table_.empty() ? err::InvalidDataFile : err::FileNotFound);
        else db_.failRead(rc);
        return false;
    }
    s.bindText(1, table_);
    int rc = s.step();
    if (rc != SQLITE_ROW) {
        if (rc == SQLITE_DONE) setError(table_.empty() ? err::InvalidDataFile : err::FileNotFound);
        else if (rc == SQLITE_NOTADB && !fileKey().empty()) failEncrypted();
        else db_.failRead(rc);
        return false;
    }
    const std::string stored = s.colBlob(0);
    const bool keysOk = s.colInt(1) != 0;
    s.reset();
    FileDeclaration storedDecl;
    if (!readStoredStructure(stored, storedDecl)) {
        setError(err::InvalidDataFile);
        return false;
    }
    if (!decl_.problem().empty() || !sameStoredLayout(storedDecl, decl_)) {
        setError(err::InvalidRecordDeclaration);
        return false;
    }
    // Every KEY must have its index; an interrupted BUILD leaves keys_ok 0.
    int expected = 0;
    for (std::size_t k = 0; k < decl_.keys().size(); ++k)
        if (!decl_.keys()[k].isIndex() && schema_.keyColumns(int(k)) > 0) ++expected;
    Stmt c2 = db_.prepare("SELECT name FROM main.sqlite_master WHERE type = 'index' AND tbl_name = ?");
    if (!c2) return db_.failRead(db_.lastCode()), false;
    c2.bindText(1, schema_.table());
    int found = 0;
    const std::string pre = schema_.table() + "_k";
    while ((rc = c2.step()) == SQLITE_ROW) {
        const std::string n = c2.colBlob(0);
        if (n.compare(0, pre.size(), pre) == 0) ++found;
    }
    if (rc != SQLITE_DONE) return db_.failRead(rc), false;
    if (!keysOk || found != expected) {
        setError(err::KeyFileRebuild);
        return false;
    }
    return true;
}

bool KeyedFile::keepPositions()
{
    idsKept_ = false;
    bool hasTrigger = false;
    {
        Stmt s = db_.prepare(schema_.removalTriggerKept("main"));
        if (!s) return db_.failRead(db_.lastCode()), false;
        const int rc = s.step();
        if (rc == SQLITE_ROW && s.colBlob(0) == schema_.removalTriggerText()) return idsKept_ = true;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) return db_.failRead(rc), false;
        hasTrigger = rc == SQLITE_ROW;
    }
    // A trigger of another text (an earlier program's) keeps the positions
    // too, only at a higher cost (keyed_schema.h): this open may leave it,
    // and does not wait for another writer to replace it (OPEN sets the
    // write wait again).
    idsKept_ = hasTrigger;
    if ((mode_ & 0x0F) == AccessMode::ReadOnly) return true;   // this open adds nothing
    if (hasTrigger) db_.setBusyTimeout(0);
    int rc = db_.exec("BEGIN IMMEDIATE");
    for (const std::string& sql : hasTrigger ? schema_.remakeRemovalTrigger("main") : schema_.keepPositions("main"))
        if (rc == SQLITE_OK) rc = db_.exec(sql);
    if (rc == SQLITE_OK) rc = db_.exec("COMMIT");
    if (rc == SQLITE_OK) return idsKept_ = true;
    db_.exec("ROLLBACK");
    // With its earlier trigger the file keeps its positions as it is: it
    // gets the new one at a later open. A file on a read-only disk, or one
    // this user may only read: nothing can be added to it, and it opens as
    // before.
    if (hasTrigger || (rc & 0xFF) == SQLITE_READONLY) return true;
    db_.fail(rc);
    return false;
}

void KeyedFile::closeDatabase()
{
    db_.close();
    wipeSecret(key_);
    lock_.close();
    writeGuards_.clear();
    transactionWrites_.fill(false);
    holdersAtMark_.fill(false);
}

void KeyedFile::OPEN(int mode)
{
    clearError();
    ownerRefused_ = false;
    if (open_) {
        setError(err::FileAlreadyOpen);
        return;
    }
    if (!resolvePath(false) || isMissing(dbPath_) || refusedAsNoFile(storePaths())) return;
    // A file there that this user may not read is denied, not missing.
    if (::access(dbPath_.c_str(), R_OK) != 0 && errno == EACCES) {
        setError(err::AccessDenied);
        return;
    }
    if (const int e = lock_.open(lockPath_); e != 0) {
        if (!failedOnGivenUpLease()) setError(e == EACCES ? err::AccessDenied : err::FileNotFound);
        return;
    }
    mode_ = mode;
    const bool exclusive = (mode & 0xF0) == AccessMode::DenyAll && (mode & 0x0F) != AccessMode::ReadOnly;
    if ((exclusive && !waitOutBackup()) || !takeShareLocks(mode) || !openDatabase(false) || !checkStructure() ||
        !keepPositions()) {
        const ErrorState saved = currentErrorState();
        closeDatabase();
        currentErrorState() = saved;
        if (ownerRefused_ && ownerRefusal() && refusalsReported()[std::size_t(threadSlot())] == 0) {
            ownerRefusal()(programText(dbPath_));
            currentErrorState() = saved;   // a refusal that came back leaves the open failed
        }
        return;
    }
    db_.setBusyTimeout(writeWaitMs);
    open_ = true;
    for (auto& b : buffers_)
        if (b) b->cursor = ReadCursor{};
}

bool KeyedFile::createInto(SqliteDb& db)
{
    if (int rc = db.exec("BEGIN IMMEDIATE"); rc != SQLITE_OK) return db.fail(rc), false;
    auto fail = [&](int rc) {
        db.fail(rc);
        db.exec("ROLLBACK");
        return false;
    };
    // A superfile table is replaced: its old table, snapshots and meta row go.
    std::vector<std::string> drops;
    {
        Stmt s = db.prepare("SELECT name FROM main.sqlite_master WHERE type = 'table' AND (name = ? OR name LIKE ?)");
        if (s) {
            s.bindText(1, schema_.table());
            s.bindText(2, schema_.table() + "_i%");
            while (s.step() == SQLITE_ROW) drops.push_back(s.colBlob(0));
        }
    }
    for (const auto& t : drops)
        if (int rc = dropOwnTable(db, schema_, t); rc != SQLITE_OK) return fail(rc);
    for (const auto& sql : schema_.createStatements("main"))
        if (int rc = db.exec(sql); rc != SQLITE_OK) return fail(rc);
    Stmt m = db.prepare("INSERT OR REPLACE INTO main.tarvel_meta(tbl, structure, keys_ok) VALUES(?, ?, 1)");
    if (!m) return fail(db.lastCode());
    m.bindText(1, table_);
    // The copy kept in the file carries no owner password: the password is a
    // secret, and the open check does not compare it.
    FileDeclaration kept = decl_;
    kept.owner("").attributes(decl_.fileFlags());
    m.bindBlob(2, storedStructure(kept));
    if (int rc = m.step(); rc != SQLITE_DONE) return fail(rc);
    m.reset();
    if (int rc = db.exec("COMMIT"); rc != SQLITE_OK) return fail(rc);
    return true;
}

std::vector<std::string> KeyedFile::stalePaths() const
{
    return {dbPath_, dbPath_ + "-journal"};
}

std::vector<std::string> KeyedFile::storePaths() const
{
    return {dbPath_, lockPath_, dbPath_ + "-journal"};
}

std::string KeyedFile::pathOnDisk() const
{
    std::string path, table;
    if (!databaseOf(diskName_, encrypted(), path, table)) {
        path = diskName_;
        for (char& c : path)
            if (c == '\\') c = '/';
        return CLIP(path);
    }
    return programText(path);
}

void KeyedFile::CREATE()
{
    clearError();
    if (open_) {
        setError(err::AccessDenied);
        return;
    }
    if (!resolvePath(true)) return;
    // A layout the stored structure cannot carry (a gap between fields, a
    // key on no field) would make a file that no later OPEN accepts.
    FileDeclaration stored;
    if (!decl_.problem().empty() || !readStoredStructure(storedStructure(decl_), stored) ||
        !sameStoredLayout(stored, decl_)) {
        setError(err::InvalidRecordDeclaration);
        return;
    }
    if (!exists(directoryOf(dbPath_))) {
        setError(err::PathNotFound);
        return;
    }
    if (refusedAsNoFile(storePaths())) return;
    const bool hadLock = exists(lockPath_);
    if (const int e = lock_.open(lockPath_); e != 0) {
        if (!failedOnGivenUpLease()) setError(e == EACCES ? err::AccessDenied : err::PathNotFound);
        return;
    }
    mode_ = AccessMode::Exclusive;
    // A whole file is replaced beside SQLite: held first. A superfile's
    // table is replaced through SQLite, whose writes wait for a backup.
    ChangeHold hold;
    if (!(table_.empty() ? holdForChange(hold) : takeShareLocks(AccessMode::Exclusive))) {
        lock_.close();
        return;
    }
    if (table_.empty()) {
        // CREATE replaces the file: no table of an old declaration survives.
        for (const auto& p : stalePaths()) ::unlink(p.c_str());
    }
    const bool hadFile = exists(dbPath_);
    bool ok = openDatabase(true);
    if (ok) {
        db_.setBusyTimeout(writeWaitMs);
        ok = createInto(db_);
    }
    const ErrorState saved = currentErrorState();
    closeDatabase();
    if (!ok) {
        // What a failed create made goes: a half-made file would later open
        // as a damaged one (36) instead of a missing one (2). A table of a
        // superfile that existed before is left to its rolled-back state.
        if (!hadFile)
            for (const auto& p : stalePaths()) ::unlink(p.c_str());
        if (!hadLock) ::unlink(lockPath_.c_str());
        currentErrorState() = saved;
    }
}

void KeyedFile::CLOSE()
{
    clearError();
    if (!open_) return;
    transactionFileClosing(this);
    if (streaming_) FLUSH();
    for (auto& b : buffers_)
        if (b) {
            b->cursor = ReadCursor{};
            b->held = 0;
            b->watched = b->watchArmed = b->holdArmed = false;
        }
    closeDatabase();
    open_ = false;
    streaming_ = false;
}

void KeyedFile::shareOpen()
{
    clearError();
    if (!open_ || (mode_ & 0x0F) != AccessMode::ReadWrite || (mode_ & 0xF0) == AccessMode::DenyNone) return;
    // Where it denies others it holds the only lock on that byte, and any
    // other lock there is a read lock: nothing can refuse it the read
    // locks of a shared open.
    if (takeShareLocks(AccessMode::Shared)) mode_ = AccessMode::Shared;
}

void KeyedFile::REMOVE()
{
    clearError();
    if (open_) {
        setError(err::AccessDenied);
        return;
    }
    if (!resolvePath(false) || isMissing(dbPath_) || refusedAsNoFile(storePaths())) return;
    if (const int e = lock_.open(lockPath_); e != 0) {
        if (!failedOnGivenUpLease()) setError(err::AccessDenied);
        return;
    }
    ChangeHold hold;
    if (!(table_.empty() ? holdForChange(hold) : takeShareLocks(AccessMode::Exclusive))) {
        lock_.close();
        return;
    }
    if (table_.empty()) {
        for (const auto& p : stalePaths())
            if (::unlink(p.c_str()) != 0 && errno != ENOENT && p == dbPath_) setError(err::AccessDenied);
        ::unlink(lockPath_.c_str());
    } else {
        mode_ = AccessMode::Exclusive;
        if (openDatabase(false)) {
            std::vector<std::string> drops;
            {
                Stmt s = db_.prepare("SELECT name FROM main.sqlite_master WHERE type = 'table'");
                while (s && s.step() == SQLITE_ROW) drops.push_back(s.colBlob(0));
            }
            db_.exec("BEGIN IMMEDIATE");
            for (const auto& t : drops) dropOwnTable(db_, schema_, t);
            Stmt d = db_.prepare("DELETE FROM main.tarvel_meta WHERE tbl = ?");
            if (d) {
                d.bindText(1, table_);
                d.step();
            }
            d.reset();
            if (int rc = db_.exec("COMMIT"); rc != SQLITE_OK) {
                db_.fail(rc);
                db_.exec("ROLLBACK");
            }
        }
    }
    const ErrorState saved = currentErrorState();
    closeDatabase();
    currentErrorState() = saved;
}

void KeyedFile::RENAME(const std::string& newName)
{
    clearError();
    if (open_) {
        setError(err::AccessDenied);
        return;
    }
    if (!resolvePath(false) || !table_.empty()) {
        if (ERRORCODE() == 0) setError(err::AccessDenied);
        return;
    }
    if (!exists(dbPath_)) {
        setError(err::FileNotFound);
        return;
    }
    if (refusedAsNoFile(storePaths())) return;
    const std::string target = platform::resolvePath(newName).string();
    // The file moves, and a database at the new name is replaced: each is
    // held as a writer holds it.
    ChangeHold hold, replaced;
    const bool lockOpen = lock_.open(lockPath_) == 0;
    if (!lockOpen) failedOnGivenUpLease();
    if (!lockOpen || !holdForChange(hold) ||
        (target != dbPath_ && !replaced.take(target, target + ".lck", writeWaitMs))) {
        const ErrorState failed = currentErrorState();
        hold.release();
        lock_.close();
        currentErrorState() = failed;
        if (ERRORCODE() == 0) setError(err::AccessDenied);
        return;
    }
    // The file moves with nothing of a crashed writer's transaction left
    // beside it: roll that back first. Should that fail, the journal moves
    // with the file, to be rolled back at its next open.
    recoverJournal();
    const std::string journal = dbPath_ + "-journal";
    if (::rename(dbPath_.c_str(), target.c_str()) != 0) {
        setError(errno == ENOENT ? err::PathNotFound : err::AccessDenied);
    } else {
        if (exists(journal)) ::rename(journal.c_str(), (target + "-journal").c_str());
        ::unlink(lockPath_.c_str());
    }
    lock_.close();
}

void KeyedFile::COPY(const std::string& newName)
{
    clearError();
    if (!resolvePath(false) || !table_.empty()) {
        if (ERRORCODE() == 0) setError(err::AccessDenied);
        return;
    }
    const std::string target = platform::resolvePath(newName).string();
    if (!exists(dbPath_)) {
        setError(err::FileNotFound);
        return;
    }
    if (refusedAsNoFile(storePaths())) return;
    // A consistent copy through the database itself (it may be in use); the
    // copy keeps the file's salt, so the same key opens it.
    std::string key;
    bool noKey = false;
    SqliteDb src;
    if (int rc = src.open(dbPath_, true, false, keyMaker(noKey), key); rc != SQLITE_OK) {
        wipeSecret(key);
        if (!noKey) src.fail(rc);
        return;
    }
    // A database at the new name is replaced: held as a writer holds it.
    ChangeHold replaced;
    if (!replaced.take(target, target + ".lck", writeWaitMs)) {
        wipeSecret(key);
        return;
    }
    ::unlink(target.c_str());
    replaced.release();
    Stmt a = src.prepare("ATTACH DATABASE ? AS copy_target KEY ?");
    if (!a) {
        wipeSecret(key);
        src.fail(src.lastCode());
        return;
    }
    std::string rawKey = key.empty() ? std::string() : sqlcipherRawKey(key);
    wipeSecret(key);
    a.bindText(1, target);
    a.bindSecret(2, rawKey);
    const int rc = a.step();
    a.reset();
    wipeSecret(rawKey);
    if (rc != SQLITE_DONE) {
        src.fail(rc);
        return;
    }
    if (int rc = src.exec("SELECT sqlcipher_export('copy_target')"); rc != SQLITE_OK) src.fail(rc);
    src.exec("DETACH DATABASE copy_target");
}

}  // namespace platform
