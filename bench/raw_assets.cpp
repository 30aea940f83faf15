// The raw SQLite baselines (see raw_assets.h).
#include "raw_assets.h"

#include "model/asset_master.h"
#include "platform/files/file_key.h"

#include <sqlite3.h>

#include <cstdio>
#include <vector>

namespace benchsupport {

using namespace platform;

// Delegates with the database path of the asset file that is currently open.
RawAssets::RawAssets() : RawAssets(model::AssetMaster().databasePath()) {}

RawAssets::RawAssets(const std::string& path)
    : schema_(model::AssetMaster().declaration(), model::AssetMaster().tableName())
{
    std::string key;
    // The key comes from the owner password and this file's salt. If derivation fails, the
    // constructor returns without opening, and ok() reports false.
    if (!deriveFileKey(model::AssetMaster().declaration().ownerPassword(), fileSaltOf(path), key)) return;
    // A failed open is logged with SQLite's code and message, then the connection is closed so
    // ok() reports false.
    if (const int rc = db_.open(path, false, false, key); rc != SQLITE_OK) {
        std::fprintf(stderr, "raw open of %s: %d %s\n", path.c_str(), rc, db_.lastMessage().c_str());
        db_.close();
    }
    wipeSecret(key);
}

namespace {

// The keyed file's own ordered read from the start of the key, to its end.
Stmt orderedFromStart(SqliteDb& db, const KeyedSchema& schema, int key)
{
    Stmt s = db.prepare(schema.orderedRead("main", key, 1, 0));
    if (s) s.bindInt(sqlite3_bind_parameter_count(s.get()), -1);   // LIMIT: none
    return s;
}

}  // namespace

long RawAssets::readByKey(int key, long rows)
{
    Stmt s = orderedFromStart(db_, schema_, key);
    long n = 0;
    // Stops after `rows` rows or at the end. Only rows whose image column is non-empty are
    // counted.
    while (n < rows && s.step() == SQLITE_ROW) {
        const std::string image = s.colBlob(1);
        n += image.empty() ? 0 : 1;
    }
    return n;
}

long RawAssets::readByIds(const std::vector<std::int64_t>& ids)
{
    long n = 0;
    for (std::int64_t id : ids) {
        // A fresh statement is prepared for every id, so each read pays for its own prepare.
        Stmt s = db_.prepare("SELECT img FROM main." + schema_.table() + " WHERE id = ?1");
        s.bindInt(1, id);
        if (s.step() == SQLITE_ROW && !s.colBlob(0).empty()) ++n;
    }
    return n;
}

long RawAssets::readByIdsTogether(const std::vector<std::int64_t>& ids, std::size_t perStatement)
{
    // One IN list with perStatement placeholders; for example, 3 gives "IN (?,?,?)".
    std::string sql = "SELECT id, img FROM main." + schema_.table() + " WHERE id IN (?";
    for (std::size_t i = 1; i < perStatement; ++i) sql += ",?";
    sql += ")";
    long n = 0;
    for (std::size_t from = 0; from < ids.size(); from += perStatement) {
        Stmt s = db_.prepare(sql);
        for (std::size_t i = 0; i < perStatement; ++i) {
            // The last chunk may be short, and its spare placeholders are bound to NULL, which
            // matches no id. For example, 7 ids at 3 a statement make the third statement bind id
            // 7, NULL, NULL.
            if (from + i < ids.size()) s.bindInt(int(i) + 1, ids[from + i]);
            else s.bindNull(int(i) + 1);
        }
        while (s.step() == SQLITE_ROW)
            if (!s.colBlob(1).empty()) ++n;
    }
    return n;
}

long RawAssets::rewrite(int key, long perTransaction, const std::function<Change(std::int64_t, const std::string&)>& change)
{
    struct Pending {
        std::int64_t id;
        Change change;
    };
    std::vector<Pending> batch;
    long changed = 0;
    // Applies the pending changes in one BEGIN IMMEDIATE … COMMIT, then adds their count to the
    // total; an empty batch does nothing.
    const auto apply = [&] {
        if (batch.empty()) return;
        db_.exec("BEGIN IMMEDIATE");
        for (const Pending& p : batch) {
            if (p.change.kind == Change::Write) {
                Stmt u = db_.prepare("UPDATE main." + schema_.table() + " SET img = ?1 WHERE id = ?2");
                u.bindBlob(1, p.change.image);
                u.bindInt(2, p.id);
                u.step();
            } else {
                Stmt d = db_.prepare("DELETE FROM main." + schema_.table() + " WHERE id = ?1");
                d.bindInt(1, p.id);
                d.step();
            }
        }
        db_.exec("COMMIT");
        changed += long(batch.size());
        batch.clear();
    };
    {
        // The read statement's scope ends before the last apply, so that commit runs with no read
        // open.
        Stmt s = orderedFromStart(db_, schema_, key);
        while (s.step() == SQLITE_ROW) {
            Change c = change(s.colInt(0), s.colBlob(1));
            if (c.kind == Change::Keep) continue;
            batch.push_back({s.colInt(0), std::move(c)});
            // With perTransaction 0, nothing is applied during the read, and everything goes into
            // the final apply. With 250 and 1,000 changes, there are four commits.
            if (perTransaction > 0 && long(batch.size()) >= perTransaction) apply();
        }
    }
    apply();
    return changed;
}

std::unordered_map<std::int64_t, std::string> RawAssets::images()
{
    std::unordered_map<std::int64_t, std::string> out;
    Stmt s = db_.prepare("SELECT id, img FROM main." + schema_.table());
    while (s.step() == SQLITE_ROW) out.emplace(s.colInt(0), s.colBlob(1));
    return out;
}

// Rebuilds the database file.
void RawAssets::pack() { db_.exec("VACUUM"); }

}  // namespace benchsupport
