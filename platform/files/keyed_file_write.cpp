// Keyed files: ADD, PUT, DELETE, RECORDS, EMPTY, BUILD, PACK, STREAM, FLUSH
// and SEND.
//
// Every write is one SQLite statement: outside a transaction it commits on
// its own (waiting up to keyedWriteWait() for another station's
// transaction); inside one it runs on the transaction's connection. A write
// drops this process's read-ahead of the file. BUILD recomputes the key
// columns from the record images and recreates the indexes in one SQLite
// transaction, so an interrupted BUILD leaves the file as it was.
#include "platform/values/errors.h"
#include "platform/files/keyed_file.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"
#include "platform/values/text.h"
#include "platform/files/transaction.h"
#include "platform/values/logical_thread.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace platform {

namespace {

void bindKey(Stmt& s, int& p, const KeyValues& values, bool asNull)
{
    for (const KeyValue& v : values) {
        if (asNull) {
            s.bindNull(p++);
            continue;
        }
        switch (v.kind) {
        case KeyValue::Kind::Null: s.bindNull(p); break;
        case KeyValue::Kind::Integer: s.bindInt(p, v.i); break;
        case KeyValue::Kind::Real: s.bindReal(p, v.r); break;
        case KeyValue::Kind::Blob: s.bindBlob(p, v.b); break;
        }
        ++p;
    }
}

bool optionIs(std::string_view option, std::string_view name, std::string& value)
{
    const auto eq = option.find('=');
    std::string_view n = option.substr(0, eq);
    while (!n.empty() && n.back() == ' ') n.remove_suffix(1);
    if (compareTextNoCase(n, name) != 0 || n.size() != name.size()) return false;
    value = eq == std::string_view::npos ? std::string() : std::string(option.substr(eq + 1));
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    return true;
}

}  // namespace

void KeyedFile::bindRecord(Stmt& s, int& p, const std::string& image, const std::vector<std::string>& memos)
{
    s.bindBlob(p++, image);
    for (std::size_t k = 0; k < decl_.keys().size(); ++k) {
        const int key = int(k);
        if (decl_.keys()[k].isIndex() || schema_.keyColumns(key) == 0) continue;
        const bool absent = decl_.keys()[k].opt() && keyBlank(key, image);
        bindKey(s, p, keyValues(key, image), absent);
    }
    for (std::size_t m = 0; m < decl_.memos().size(); ++m) {
        std::string_view text = m < memos.size() ? std::string_view(memos[m]) : std::string_view();
        if (text.size() > decl_.memos()[m].size) text = text.substr(0, decl_.memos()[m].size);
        s.bindBlob(p++, text);
    }
}

// A write outside a transaction takes its turn behind the stations that
// already wait for the file (sqlite_db.h, WriteTurn); inside one, LOGOUT
// took the turn.
WriteTurn KeyedFile::writeTurn(const Route& r)
{
    const bool direct = r.db == &db_;
    return WriteTurn(direct ? &db_ : nullptr, lockPath_, direct && lock_.othersHold(LineBase, LinePlaces, true));
}

void KeyedFile::ADD()
{
    clearError();
    if (!requireWrite()) return;
    FileBuffer& b = buffer();
    b.record.resize(decl_.recordLength(), ' ');
    Route r = route();
    WriteTurn turn = writeTurn(r);
    if (!turn.ok()) {
        setError(err::FileLocked);
        return;
    }
    Stmt s = r.db->prepare(schema_.addCached(r.schema, idsKept_));
    if (!s) {
        r.db->fail(r.db->lastCode());
        return;
    }
    int p = 1;
    bindRecord(s, p, b.record, b.memos);
    const int rc = s.step();
    s.reset();
    dropAllReadAhead();
    if (rc != SQLITE_DONE) {
        r.db->fail(rc);
        return;
    }
    b.current = r.db->lastRowId();
    b.readCopy = b.record;
    b.watched = false;
}

void KeyedFile::APPEND() { ADD(); }

void KeyedFile::PUT()
{
    clearError();
    if (!requireWrite()) return;
    FileBuffer& b = buffer();
    if (!requireCurrent(b) || !guardAgainstHolders(b)) return;
    b.record.resize(decl_.recordLength(), ' ');
    // Only the keys whose values changed are written: their indexes alone
    // are touched. That is sound only while the stored image is the copy
    // read, so the narrow UPDATE also requires it; an unwatched PUT over a
    // record that another station changed falls back to writing every key.
    std::uint64_t changed = 0;
    for (std::size_t k = 0; k < decl_.keys().size() && k < 64; ++k) {
        if (decl_.keys()[k].isIndex() || schema_.keyColumns(int(k)) == 0) continue;
        if (leavesSameBytes(leaves_[k], b.readCopy, b.record)) continue;   // most writes leave keys alone
        const bool opt = decl_.keys()[k].opt();
        if (keyValues(int(k), b.readCopy) != keyValues(int(k), b.record) ||
            (opt && keyBlank(int(k), b.readCopy) != keyBlank(int(k), b.record)))
            changed |= std::uint64_t(1) << k;
    }
    if (decl_.keys().size() > 64) changed = ~std::uint64_t(0);
    Route r = route();
    WriteTurn turn = writeTurn(r);
    if (!turn.ok()) {
        releaseWriteGuards();
        setError(err::FileLocked);
        return;
    }
    auto update = [&](std::uint64_t keysSet, bool guarded) {
        const std::string sqlId = r.schema + (guarded ? "=" : "~") + std::to_string(keysSet);
        auto it = updateSql_.find(sqlId);
        if (it == updateSql_.end()) it = updateSql_.emplace(sqlId, schema_.updateRecord(r.schema, guarded, keysSet)).first;
        Stmt s = r.db->prepare(it->second);
        if (!s) return r.db->lastCode();
        int p = 1;
        s.bindBlob(p++, b.record);
        for (std::size_t k = 0; k < decl_.keys().size(); ++k) {
            const int key = int(k);
            if (decl_.keys()[k].isIndex() || schema_.keyColumns(key) == 0) continue;
            if (k < 64 && !(keysSet >> k & 1)) continue;
            const bool absent = decl_.keys()[k].opt() && keyBlank(key, b.record);
            bindKey(s, p, keyValues(key, b.record), absent);
        }
        for (std::size_t m = 0; m < decl_.memos().size(); ++m) {
            std::string_view text = m < b.memos.size() ? std::string_view(b.memos[m]) : std::string_view();
            if (text.size() > decl_.memos()[m].size) text = text.substr(0, decl_.memos()[m].size);
            s.bindBlob(p++, text);
        }
        s.bindInt(p++, b.current);
        if (guarded) s.bindBlob(p++, b.readCopy);
        const int rc = s.step();
        return rc;
    };
    int rc = update(changed, true);
    if (rc == SQLITE_DONE && r.db->changes() == 0 && !b.watched) rc = update(~std::uint64_t(0), false);
    if (r.db == &db_) releaseWriteGuards();
    if (rc != SQLITE_DONE) {
        dropAllReadAhead();
        r.db->fail(rc);
        return;
    }
    if (r.db->changes() == 0) {
        setError(b.watched ? err::RecordChanged : err::RecordNotFound);
        return;
    }
    const std::string old = b.readCopy;
    if (r.db != &db_) readBeforeTransaction_.try_emplace({std::clamp(THREAD(), 0, 64), b.current}, old);
    b.readCopy = b.record;
    cursorsAfterPut(b.current, old, b);
}

void KeyedFile::DELETE()
{
    clearError();
    if (!requireWrite()) return;
    FileBuffer& b = buffer();
    if (!requireCurrent(b) || !guardAgainstHolders(b)) return;
    Route r = route();
    WriteTurn turn = writeTurn(r);
    if (!turn.ok()) {
        releaseWriteGuards();
        setError(err::FileLocked);
        return;
    }
    Stmt s = r.db->prepare(schema_.deleteCached(r.schema));
    if (!s) {
        if (r.db == &db_) releaseWriteGuards();
        r.db->fail(r.db->lastCode());
        return;
    }
    s.bindInt(1, b.current);
    const int rc = s.step();
    s.reset();
    if (r.db == &db_) releaseWriteGuards();
    if (rc != SQLITE_DONE) {
        r.db->fail(rc);
        return;
    }
    cursorsAfterDelete(b.current);
    if (r.db->changes() == 0) {
        setError(err::RecordNotFound);
        return;
    }
    if (b.held == b.current) RELEASE();
    b.current = 0;
    b.watched = false;
}

long KeyedFile::RECORDS()
{
    clearError();
    if (!requireOpen()) return 0;
    Route r = route();
    Stmt s = r.db->prepare("SELECT count(*) FROM " + r.schema + "." + schema_.table());
    if (!s) {
        r.db->failRead(r.db->lastCode());
        return 0;
    }
    const int rc = s.step();
    if (rc != SQLITE_ROW) {
        r.db->failRead(rc);
        return 0;
    }
    return long(s.colInt(0));
}

// EMPTY empties the table in one step (SQLite frees its pages whole), which
// SQLite does only for a table without a delete trigger: so the trigger
// that records removals is dropped and made again around it, after the
// highest id held is recorded as removed (keyed_schema.h). No other writer
// ever sees the table without its trigger, whether this file is open
// exclusively or shared: all of it runs in one write transaction of this
// connection (its own, or inside the transaction open on this thread, a
// savepoint of it), which holds the database's write lock from its first
// statement to its end, so no other connection, of this program or of
// another station, writes the file in between; and with a rollback journal
// other connections read only what is committed, which has the trigger
// before and after. Whatever fails undoes all of it, trigger included (the
// savepoint alone inside an open transaction, whose files the caller then
// commits or rolls back as it would).
//
// A table that holds no record is left as it is: no id held to record, no
// row to remove, and its trigger stays. So emptying an empty file writes
// nothing to it (its bytes and its time of change stay); only an INDEX
// snapshot that exists is dropped, as for any EMPTY. The test is made
// inside the write transaction, so no other writer adds a record between
// it and the end.
void KeyedFile::EMPTY()
{
    clearError();
    if (!requireWrite()) return;
    Route r = route();
    const bool own = !r.db->inTransaction();
    if (int rc = r.db->exec(own ? "BEGIN IMMEDIATE" : "SAVEPOINT tarvel_empty"); rc != SQLITE_OK) {
        r.db->fail(rc);
        return;
    }
    int rc = SQLITE_OK;
    bool holdsRecords = true;
    {
        Stmt any = r.db->prepare("SELECT 1 FROM " + r.schema + "." + schema_.table() + " LIMIT 1");
        rc = any ? any.step() : r.db->lastCode();
        holdsRecords = rc == SQLITE_ROW;
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
    }
    // A file that cannot give positions (opened where it cannot be written)
    // has no trigger: its table empties in one step as it is.
    std::vector<std::string> steps;
    if (holdsRecords)
        steps = idsKept_ ? schema_.emptyKeepingPositions(r.schema)
                         : std::vector<std::string>{"DELETE FROM " + r.schema + "." + schema_.table()};
    for (const std::string& sql : steps)
        if (rc == SQLITE_OK) rc = r.db->exec(sql);
    for (std::size_t k = 0; rc == SQLITE_OK && k < decl_.keys().size(); ++k)
        if (decl_.keys()[k].isIndex())
            rc = r.db->exec("DROP TABLE IF EXISTS " + r.schema + "." + schema_.table() + "_i" + std::to_string(k));
    if (rc == SQLITE_OK) rc = r.db->exec(own ? "COMMIT" : "RELEASE tarvel_empty");
    dropAllReadAhead();
    if (rc != SQLITE_OK) {
        r.db->fail(rc);
        if (own) {
            r.db->exec("ROLLBACK");
        } else {
            r.db->exec("ROLLBACK TO tarvel_empty");
            r.db->exec("RELEASE tarvel_empty");
        }
    }
}

bool KeyedFile::rebuildKeys(const std::vector<int>& keys)
{
    Route r = route();
    SqliteDb& db = *r.db;
    const std::string& sc = r.schema;
    const bool own = !db.inTransaction();
    if (own && db.exec("BEGIN IMMEDIATE") != SQLITE_OK) return db.fail(db.lastCode()), false;
    auto fail = [&](int rc) {
        db.fail(rc);
        if (own) db.exec("ROLLBACK");
        return false;
    };
    std::vector<int> keyed, indexes;
    for (int k : keys) {
        if (schema_.keyColumns(k) == 0) continue;
        (schema_.isIndex(k) ? indexes : keyed).push_back(k);
    }
    for (int k : keyed)
        if (int rc = db.exec(schema_.dropKeyIndex(sc, k)); rc != SQLITE_OK) return fail(rc);
    for (int k : indexes)
        for (const auto& sql : schema_.createIndexSnapshot(sc, k))
            if (int rc = db.exec(sql); rc != SQLITE_OK) return fail(rc);
    // Recompute the key columns from the images, a slice of ids at a time.
    std::string set;
    for (int k : keyed)
        for (int c = 0; c < schema_.keyColumns(k); ++c) set += (set.empty() ? "" : ", ") + schema_.keyColumn(k, c) + " = ?";
    const std::string t = sc + "." + schema_.table();
    std::int64_t after = 0;
    for (;;) {
        std::vector<std::pair<std::int64_t, std::string>> slice;
        {
            Stmt s = db.prepare("SELECT id, img FROM " + t + " WHERE id > ? ORDER BY id LIMIT 2000");
            if (!s) return fail(db.lastCode());
            s.bindInt(1, after);
            int rc;
            while ((rc = s.step()) == SQLITE_ROW) slice.emplace_back(s.colInt(0), s.colBlob(1));
            if (rc != SQLITE_DONE) return fail(rc);
        }
        if (slice.empty()) break;
        for (const auto& [id, img] : slice) {
            if (!set.empty()) {
                Stmt u = db.prepare("UPDATE " + t + " SET " + set + " WHERE id = ?");
                if (!u) return fail(db.lastCode());
                int p = 1;
                for (int k : keyed) {
                    const bool absent = decl_.keys()[std::size_t(k)].opt() && keyBlank(k, img);
                    bindKey(u, p, keyValues(k, img), absent);
                }
                u.bindInt(p, id);
                if (int rc = u.step(); rc != SQLITE_DONE) return fail(rc);
            }
            for (int k : indexes) {
                if (decl_.keys()[std::size_t(k)].opt() && keyBlank(k, img)) continue;
                std::string cols, qs;
                for (int c = 0; c < schema_.keyColumns(k); ++c) {
                    cols += schema_.keyColumn(k, c) + ", ";
                    qs += "?, ";
                }
                Stmt ins = db.prepare("INSERT INTO " + t + "_i" + std::to_string(k) + "(" + cols + "id) VALUES(" + qs + "?)");
                if (!ins) return fail(db.lastCode());
                int p = 1;
                bindKey(ins, p, keyValues(k, img), false);
                ins.bindInt(p, id);
                if (int rc = ins.step(); rc != SQLITE_DONE) return fail(rc);
            }
        }
        after = slice.back().first;
    }
    for (int k : keyed)
        if (int rc = db.exec(schema_.createKeyIndex(sc, k)); rc != SQLITE_OK) return fail(rc);
    Stmt m = db.prepare("UPDATE " + sc + ".tarvel_meta SET keys_ok = 1 WHERE tbl = ?");
    if (!m) return fail(db.lastCode());
    m.bindText(1, table_);
    if (int rc = m.step(); rc != SQLITE_DONE) return fail(rc);
    m.reset();
    if (own)
        if (int rc = db.exec("COMMIT"); rc != SQLITE_OK) return fail(rc);
    dropAllReadAhead();
    return true;
}

void KeyedFile::BUILD()
{
    std::vector<int> all;
    for (std::size_t k = 0; k < decl_.keys().size(); ++k) {
        if (!decl_.keys()[k].isIndex()) {
            all.push_back(int(k));
            continue;
        }
        // An INDEX is rebuilt only when it was built before.
        if (open_) {
            Route r = route();
            Stmt t = r.db->prepare("SELECT 1 FROM " + r.schema + ".sqlite_master WHERE type = 'table' AND name = ?");
            if (t) {
                t.bindText(1, schema_.table() + "_i" + std::to_string(k));
                if (t.step() == SQLITE_ROW) all.push_back(int(k));
            }
        }
    }
    clearError();
    if (open_) {
        if (requireWrite()) rebuildKeys(all);
        return;
    }
    // A closed file is opened exclusively for the build: this is how a file
    // that fails to open with 46 is mended.
    if (!resolvePath(false)) return;
    if (!std::filesystem::exists(dbPath_)) {
        setError(err::FileNotFound);
        return;
    }
    if (lock_.open(lockPath_) != 0) {
        if (!failedOnGivenUpLease()) setError(err::AccessDenied);
        return;
    }
    mode_ = AccessMode::Exclusive;
    if (takeShareLocks(mode_) && openDatabase(false)) {
        checkStructure();
        if (ERRORCODE() == 0 || ERRORCODE() == err::KeyFileRebuild) {
            clearError();
            db_.setBusyTimeout(keyedWriteWait());
            open_ = true;
            if (!rebuildKeys(all) && damaged() && table_.empty()) {
                // The damage is in a key the database cannot even drop:
                // copy the records into a new file instead.
                clearError();
                if (!rebuildByCopy() && damaged()) setError(err::InvalidDataFile);
            }
            open_ = false;
        }
    }
    const ErrorState saved = currentErrorState();
    closeDatabase();
    currentErrorState() = saved;
}

// Copies every record (id, image, memos) into a new database with freshly
// computed keys, then puts it in the old one's place with one rename. Runs
// with the file locked exclusively; the original stays untouched unless the
// copy is complete.
bool KeyedFile::rebuildByCopy()
{
    // A new empty file under a name nobody can guess (never through a link
    // planted in the shared directory); the database is made inside it.
    std::filesystem::path made;
    const int fd = createBeside(dbPath_, made);
    if (fd < 0) return setFileError(errno, std::strerror(errno)), false;
    ::close(fd);
    const std::string tmp = made.string();
    SqliteDb copy;
    auto discard = [&] {
        copy.close();
        ::unlink(tmp.c_str());
        ::unlink((tmp + "-journal").c_str());
        return false;
    };
    if (int rc = copy.open(tmp, true, false, fileKey()); rc != SQLITE_OK) return copy.fail(rc), discard();
    if (!createInto(copy)) return discard();
    // The statements live in this block only: they must be gone before
    // their connections close.
    const bool copied = [&] {
        if (int rc = copy.exec("BEGIN IMMEDIATE"); rc != SQLITE_OK) return copy.fail(rc), false;
        Stmt read = db_.prepare("SELECT id, img" + schema_.memoColumnList() + " FROM main." + schema_.table() + " ORDER BY id");
        if (!read) return db_.fail(db_.lastCode()), false;
        Stmt ins = copy.prepare(schema_.insertRecord("main", true));
        if (!ins) return copy.fail(copy.lastCode()), false;
        int rc;
        while ((rc = read.step()) == SQLITE_ROW) {
            std::vector<std::string> memos;
            for (std::size_t m = 0; m < decl_.memos().size(); ++m) memos.push_back(read.colBlob(2 + int(m)));
            ins.bindInt(1, read.colInt(0));
            int p = 2;
            bindRecord(ins, p, read.colBlob(1), memos);
            if (int w = ins.step(); w != SQLITE_DONE) return copy.fail(w), false;
            ins.reset();
        }
        if (rc != SQLITE_DONE) return db_.failRead(rc), false;
        // The ids removed before stay given out (keyed_schema.h). A file
        // too damaged to tell keeps at least its highest id held.
        Stmt last = db_.prepare(schema_.lastRemovedId("main"));
        if (last && last.step() == SQLITE_ROW) {
            Stmt set = copy.prepare(schema_.setLastRemovedId("main"));
            if (!set) return copy.fail(copy.lastCode()), false;
            set.bindInt(1, last.colInt(0));
            if (int w = set.step(); w != SQLITE_DONE) return copy.fail(w), false;
        }
        return true;
    }();
    if (!copied) return discard();
    if (int rc = copy.exec("COMMIT"); rc != SQLITE_OK) return copy.fail(rc), discard();
    copy.close();
    db_.close();
    if (::rename(tmp.c_str(), dbPath_.c_str()) != 0) {
        setFileError(errno, std::strerror(errno));
        return discard();
    }
    ::unlink((dbPath_ + "-journal").c_str());
    return true;
}

// After a failed BUILD: whether the failure came from damage. A damaged
// page can make SQLite report a full disk (a page number past any limit):
// the file's own check tells.
bool KeyedFile::damaged()
{
    if (ERRORCODE() == err::InvalidDataFile) return true;
    if (ERRORCODE() != err::FileSystemError) return false;
    SqliteDb check;
    if (check.open(dbPath_, false, true, fileKey(), keyedWriteWait()) != SQLITE_OK) return false;
    bool bad = true;
    if (Stmt s = check.prepare("PRAGMA main.quick_check(1)")) {
        const int rc = s.step();
        if (rc == SQLITE_BUSY) return false;
        bad = rc != SQLITE_ROW || s.colBlob(0) != "ok";
    }
    if (bad) setError(err::InvalidDataFile);
    return bad;
}

void KeyedFile::BUILD(KeyId key)
{
    clearError();
    if (!requireWrite()) return;
    if (key.index < 0 || std::size_t(key.index) >= decl_.keys().size()) {
        setError(err::InvalidIndexString);
        return;
    }
    rebuildKeys({key.index});
}

void KeyedFile::PACK() { compact(nullptr); }

void KeyedFile::compact(const bool* givenUp)
{
    clearError();
    if (!requireWrite()) return;
    if (db_.inTransaction()) return;   // inside STREAM: nothing to compact yet
    if (const int rc = db_.execLong("VACUUM", givenUp); rc != SQLITE_OK) db_.fail(rc);
}

FilePack::FilePack(KeyedFile& file)
{
    run_->file = &file;
    clearError();
    if (!file.requireWrite()) {
        run_->error = ERRORCODE();
        run_->errorText = ERROR();
        run_->ended = true;
        clearError();
        return;
    }
    if (file.db_.inTransaction()) {   // inside STREAM: nothing to compact yet
        run_->ended = true;
        return;
    }
    if (startLogicalThread([run = run_] { run->compact(); }) == 0) run_->compact();
}

void FilePack::Run::compact()
{
    file->compact(&givenUp);
    error = ERRORCODE();
    errorText = ERROR();
    compacted = error == 0;
    clearError();
    ended = true;
}

FilePack::~FilePack()
{
    cancel();
    // Its thread ends it at its next look. Where nothing can be let run
    // (off the logical threads), that thread ends it later by itself,
    // keeping what it shares.
    while (!run_->ended && waitLettingOthersRun(1)) {
    }
}

bool FilePack::wait(std::chrono::milliseconds most)
{
    const auto until = std::chrono::steady_clock::now() + most;
    while (!run_->ended && std::chrono::steady_clock::now() < until && waitLettingOthersRun(1)) {
    }
    return run_->ended;
}

bool FilePack::pastCancel() const
{
    // Until it ends, the file's connection is the compaction's: its journal
    // opens only when its last part writes the file itself.
    return !run_->ended && run_->file->db_.writingMainPages();
}

void FilePack::cancel()
{
    if (!run_->ended) run_->givenUp = true;
}

void KeyedFile::STREAM()
{
    clearError();
    if (!requireOpen() || streaming_ || inTransaction()) return;
    if (int rc = db_.exec("BEGIN IMMEDIATE"); rc != SQLITE_OK) {
        db_.fail(rc);
        return;
    }
    streaming_ = true;
}

void KeyedFile::FLUSH()
{
    clearError();
    if (!streaming_) return;
    streaming_ = false;
    if (int rc = db_.exec("COMMIT"); rc != SQLITE_OK) {
        db_.fail(rc);
        db_.exec("ROLLBACK");
    }
}

std::string KeyedFile::SEND(std::string_view option)
{
    clearError();
    std::string value;
    // Sequential reads always read ahead up to 512 rows at a time.
    if (optionIs(option, "QUICKSCAN", value)) return {};
    // A lock of a station that died went with its process (os_lock.h): there
    // is nothing left to break, and a live holder's lock is never broken.
    if (optionIs(option, "Recover", value)) return {};
    if (optionIs(option, "HELD", value)) return buffer().held && buffer().held == buffer().current ? "ON" : "OFF";
    return {};
}

}  // namespace platform
