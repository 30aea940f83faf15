// The baselines the benchmarks compare the program with: the asset file
// read and written with SQLite's own statements on a connection of its own,
// with the same SQLCipher build, the same key (derived from the file's
// owner password and salt) and the same pragmas as the keyed file's
// connection (SqliteDb::open), and no record layer, window or calculation.
#pragma once

#include "platform/files/keyed_schema.h"
#include "platform/files/sqlite_db.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>
#include <string>

namespace benchsupport {

class RawAssets {
public:
    // The asset file of the open register (model::AssetMaster's file), or
    // another copy of it at `path`.
    RawAssets();
    explicit RawAssets(const std::string& path);
    bool ok() const { return db_.isOpen(); }

    // Reads `rows` records in the order of `key` (-1: file order) from the
    // start; the rows read.
    long readByKey(int key, long rows);

    // Reads the records with these ids, one keyed read each; the rows read.
    long readByIds(const std::vector<std::int64_t>& ids);
    // The same with `perStatement` ids a statement (id IN (...)), in the
    // order given, each statement a read of its own as the export's are.
    long readByIdsTogether(const std::vector<std::int64_t>& ids, std::size_t perStatement);

    // What to do with a record: keep it as it is, write `image` over it, or
    // delete it.
    struct Change {
        enum Kind { Keep, Write, Delete } kind = Keep;
        std::string image;
    };
    // Reads every record in the order of `key` and applies `change`,
    // committing after every `perTransaction` changes (0: all in one). The
    // records changed.
    long rewrite(int key, long perTransaction, const std::function<Change(std::int64_t id, const std::string& image)>& change);
    // The file's records by id, as stored.
    std::unordered_map<std::int64_t, std::string> images();
    // VACUUM, as PACK does.
    void pack();

private:
    platform::SqliteDb db_;
    platform::KeyedSchema schema_;
};

}  // namespace benchsupport
