// The SQL shape of one keyed file inside its database.
//
// A data file is one table; a superfile ("name\!table") holds several:
//
//   table <t>        id INTEGER PRIMARY KEY   the record id (file order)
//                    img BLOB                 the record's byte image
//                    k<K>_<c>                 key columns of KEY K (keyed_key_codec.h)
//                    m<M> BLOB                memo M (kept last: scans skip them)
//   index <t>_k<K>   on the columns of KEY K, then id for DUP keys; UNIQUE
//                    without DUP; with OPT a blank record carries NULL key
//                    columns, which every read of the key skips
//   table <t>_i<K>   the snapshot of INDEX K as of its last BUILD
//   tarvel_meta      tbl, structure (stored-structure bytes), keys_ok
//   tarvel_ids       tbl, last: the highest record id ever removed from
//                    the table (0: none)
//   trigger <t>_gone after every delete from <t>: raises tarvel_ids.last to
//                    the removed id
//
// Record ids are positions, and a position is never given to another
// record: a new record's id lies above every id the table holds and every
// id it ever removed (max(max(id), last) + 1), so a station that still
// holds the position of a record another station removed finds no record
// there, never a newer one. The trigger lives in the database, so every
// writer records its removals, inside the very statement (and transaction)
// that removes; and an add computes its id inside its own INSERT, so two
// stations never hand out one id. A file made before tarvel_ids existed
// gets the table and the trigger the first time it is opened for writing
// (last starts at its highest id: what was removed before is not known).
//
// What the rule costs:
//  - The trigger's step can never fail the delete that fires it. A delete
//    that fires a trigger may change several rows, and one whose code may
//    end in an ABORT (a NOT NULL check, any function call) keeps a statement
//    journal inside a transaction, to undo its own rows: every removal
//    would. So the UPDATE is OR IGNORE (the NOT NULL check of `last` then
//    only skips a row, and OLD.id is never NULL) and calls no function. A
//    file whose trigger has another text (the earlier one had no OR IGNORE)
//    gets this one at its first open for writing, as a file without one
//    does; table, columns and meaning stay, so programs of either text share
//    the files.
//  - An add reads its table's row of tarvel_ids and the table's last id. It
//    gives the id in the INSERT only when the highest removed id is at or
//    above the highest id held (the last record was removed); otherwise it
//    leaves it NULL and SQLite gives max(id) + 1 itself, appending.
//    tarvel_ids holds a row per table of the database: read whole, it costs
//    less than through its index. Its text is built once (addCached).
//  - A table with a delete trigger cannot be emptied in one step: EMPTY
//    records the highest id held in tarvel_ids, drops the trigger, empties
//    the table and makes the trigger again, all in one transaction
//    (keyed_file_write.cpp says why no other writer sees the table without
//    it).
//
// <t> is "rec" for a plain data file and "t_<table>" inside a superfile.
// Every name below is generated from numbers and a checked table name, never
// from record data, so no value is ever pasted into SQL.
#pragma once

#include "platform/files/file_declaration.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

class KeyedSchema {
public:
    KeyedSchema() = default;
    KeyedSchema(const FileDeclaration& decl, const std::string& table);

    const std::string& table() const { return table_; }
    // True only for the exact names of this table's own SQL tables: the
    // table itself and its index snapshots (<table>_i<key>). A name read
    // from a database file reaches SQL only after this check.
    bool ownsTable(std::string_view name) const;
    const std::string& tableKey() const { return tableKey_; }  // tarvel_meta.tbl
    int keyColumns(int key) const { return columns_[std::size_t(key)]; }
    bool isIndex(int key) const { return index_[std::size_t(key)]; }
    bool orderHasId(int key) const;  // DUP keys, INDEXes and file order (-1)

    // DDL, for a schema prefix such as "main" or "f0".
    std::vector<std::string> createStatements(const std::string& schema) const;
    std::string createKeyIndex(const std::string& schema, int key) const;
    std::string dropKeyIndex(const std::string& schema, int key) const;
    std::vector<std::string> createIndexSnapshot(const std::string& schema, int key) const;

    // Name of column c (0-based) of key K, and the comma list of them.
    std::string keyColumn(int key, int c) const;
    std::string keyColumnList(int key, const std::string& alias = {}) const;
    std::string memoColumnList() const;  // ", m0, m1" or ""

    // Ordered read: direction +1 / -1, bound: 0 none, 1 inclusive on key
    // columns only, 2 inclusive with id, 3 exclusive with id (or on key columns
    // only for unique keys). key -1 is file order. Columns read: id, img,
    // memos, then the order columns.
    std::string orderedRead(const std::string& schema, int key, int direction, int bound) const;
    // The same text, built once per combination and kept.
    const std::string& orderedReadCached(const std::string& schema, int key, int direction, int bound) const;
    // Ids (see above): the statements that make a table keep its positions
    // (the table of removed ids, this table's row in it, the trigger), each
    // safe to run again; those that replace a trigger of another text; the
    // trigger's text as the database keeps it, and the query that reads the
    // kept text (no row: no trigger).
    std::vector<std::string> keepPositions(const std::string& schema) const;
    std::vector<std::string> remakeRemovalTrigger(const std::string& schema) const;
    std::string removalTriggerText() const;
    std::string removalTriggerKept(const std::string& schema) const;
    // EMPTY of a table that keeps its positions, to run in one transaction:
    // the highest id held recorded as removed, then the table emptied in one
    // step between dropping and making again its trigger.
    std::vector<std::string> emptyKeepingPositions(const std::string& schema) const;
    // The highest id ever removed from the table, and setting it (a
    // rebuild by copy carries it over).
    std::string lastRemovedId(const std::string& schema) const;
    std::string setLastRemovedId(const std::string& schema) const;
    // withId: the record id is the first value (a rebuild keeps the ids).
    // Without it the id is one above every id held or ever removed
    // (freshIds; false only for a file not yet given tarvel_ids, opened
    // where it cannot be written).
    std::string insertRecord(const std::string& schema, bool withId = false, bool freshIds = true) const;
    // The statements of ADD (without id) and DELETE, built once per schema
    // and kept, as the reads are.
    const std::string& addCached(const std::string& schema, bool freshIds) const;
    const std::string& deleteCached(const std::string& schema) const;
    // keysSet: bit K set when KEY K's columns are written (unchanged keys are
    // left alone, so their indexes are not touched).
    std::string updateRecord(const std::string& schema, bool watched, std::uint64_t keysSet = ~std::uint64_t(0)) const;
    std::string deleteRecord(const std::string& schema) const;
    std::string readById(const std::string& schema) const;

private:
    std::string tableKey_, table_;
    std::vector<int> columns_;
    std::vector<bool> index_, dup_, opt_;
    int memos_ = 0;
    std::vector<int> keyedKeys_;  // KEYs (not INDEXes) with columns
    // Statement texts by what they are for and their schema (orderedReadCached,
    // addCached, deleteCached): the one kept under `id`, built when missing.
    template <typename Build> const std::string& cachedText(const std::string& id, Build build) const
    {
        auto it = textCache_.find(id);
        if (it == textCache_.end()) it = textCache_.emplace(id, build()).first;
        return it->second;
    }
    mutable std::unordered_map<std::string, std::string> textCache_;
};

// True when a superfile table name is safe to use inside SQL identifiers.
bool validTableName(const std::string& name);
// An SQL identifier in double quotes, inner quotes doubled.
std::string quotedIdentifier(std::string_view name);

}  // namespace platform
