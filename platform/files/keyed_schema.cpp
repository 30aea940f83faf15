// SQL text of a keyed file's table, indexes and reads (see keyed_schema.h).
#include "platform/files/keyed_schema.h"

namespace platform {

// Accepts 1 to 64 characters, each an ASCII letter, digit, '_' or '$'. For example "orders_2$"
// passes, while "a-b" and "" fail.
bool validTableName(const std::string& name)
{
    if (name.empty() || name.size() > 64) return false;
    for (unsigned char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$'))
            return false;
    return true;
}

namespace {

// `text` between two `quote`s, inner quotes doubled: an SQL identifier
// ('"') or string literal ('\'').
std::string quoted(std::string_view text, char quote)
{
    // Each inner quote is doubled. With quote '\'' the text a'b becomes 'a''b'.
    std::string out(1, quote);
    for (char c : text) {
        if (c == quote) out.push_back(quote);
        out.push_back(c);
    }
    out.push_back(quote);
    return out;
}

// A string literal; used only for the table key, itself a checked table
// name (or empty).
std::string textLiteral(std::string_view text) { return quoted(text, '\''); }

}  // namespace

// Used where a name must be an SQL identifier rather than a literal.
std::string quotedIdentifier(std::string_view name) { return quoted(name, '"'); }

bool KeyedSchema::ownsTable(std::string_view name) const
{
    if (name == table_) return true;
    // The size bounds allow 1 to 3 digits after "_i". With table "rec", "rec_i0" and "rec_i12"
    // pass, but "rec_i1234" is too long.
    if (name.size() < table_.size() + 3 || name.size() > table_.size() + 5 ||
        name.substr(0, table_.size()) != table_ || name.substr(table_.size(), 2) != "_i")
        return false;
    const std::string_view key = name.substr(table_.size() + 2);
    // Leading zeros are refused, so "rec_i07" fails and each key number has exactly one owned
    // spelling.
    if (key.size() > 1 && key[0] == '0') return false;
    for (char c : key)
        if (c < '0' || c > '9') return false;
    return true;
}

// The database table is "rec" when `table` is empty and "t_<table>" otherwise, while tableKey_
// keeps the name as given for the tarvel_meta and tarvel_ids literals. Per key it records the leaf
// count and the INDEX, DUP and OPT flags. Only KEYs with at least one column go to keyedKeys_, so
// only they get columns in the record table; an INDEX's columns exist only in its snapshot table.
KeyedSchema::KeyedSchema(const FileDeclaration& decl, const std::string& table)
{
    tableKey_ = table;
    table_ = table.empty() ? "rec" : "t_" + table;
    for (std::size_t k = 0; k < decl.keys().size(); ++k) {
        const KeyDecl& kd = decl.keys()[k];
        columns_.push_back(int(decl.keyLeaves(int(k)).size()));
        index_.push_back(kd.isIndex());
        dup_.push_back(kd.dup());
        opt_.push_back(kd.opt());
        if (!kd.isIndex() && columns_.back() > 0) keyedKeys_.push_back(int(k));
    }
    memos_ = int(decl.memos().size());
}

bool KeyedSchema::orderHasId(int key) const
{
    // File order (-1), INDEX keys and DUP keys can repeat key values, so id is added as the last
    // order column to make every position distinct. Unique KEYs order on their columns alone.
    return key < 0 || index_[std::size_t(key)] || dup_[std::size_t(key)];
}

std::string KeyedSchema::keyColumn(int key, int c) const
{
    // For example key 2, column 0 gives "k2_0".
    return "k" + std::to_string(key) + "_" + std::to_string(c);
}

std::string KeyedSchema::keyColumnList(int key, const std::string& alias) const
{
    std::string out;
    for (int c = 0; c < keyColumns(key); ++c) {
        if (c) out += ", ";
        // With alias "x" and two columns the result is "x.k1_0, x.k1_1".
        out += alias.empty() ? keyColumn(key, c) : alias + "." + keyColumn(key, c);
    }
    return out;
}

std::string KeyedSchema::memoColumnList() const
{
    std::string out;
    for (int m = 0; m < memos_; ++m) out += ", m" + std::to_string(m);
    return out;
}

std::string KeyedSchema::createKeyIndex(const std::string& schema, int key) const
{
    const bool unique = !dup_[std::size_t(key)];
    // SQLite puts the schema on the index name and takes the table unqualified. For example a DUP
    // key 1 with two columns in "main" gives: CREATE INDEX IF NOT EXISTS main.rec_k1 ON rec(k1_0,
    // k1_1, id).
    std::string sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX IF NOT EXISTS " + schema + "." +
                      table_ + "_k" + std::to_string(key) + " ON " + table_ + "(" + keyColumnList(key);
    // Appending id keeps index entries in the same order as orderedRead's ORDER BY for DUP keys.
    if (!unique) sql += ", id";
    sql += ")";
    // Not a partial index, although OPT records carry NULLs: this SQLite
    // rewrites every partial index on every UPDATE, which would make a PUT
    // that changes no key touch all OPT keys. Reads skip the NULLs instead.
    return sql;
}

std::string KeyedSchema::dropKeyIndex(const std::string& schema, int key) const
{
    return "DROP INDEX IF EXISTS " + schema + "." + table_ + "_k" + std::to_string(key);
}

std::vector<std::string> KeyedSchema::createIndexSnapshot(const std::string& schema, int key) const
{
    const std::string t = schema + "." + table_ + "_i" + std::to_string(key);
    std::string cols;
    // The trailing ", " lets "id" follow directly, both in the column list and in the PRIMARY KEY.
    for (int c = 0; c < keyColumns(key); ++c) cols += keyColumn(key, c) + ", ";
    // The snapshot is dropped first, so a rebuild starts empty. As a WITHOUT ROWID table it is
    // stored in key-then-id order.
    return {"DROP TABLE IF EXISTS " + t,
            "CREATE TABLE " + t + "(" + cols + "id INTEGER NOT NULL, PRIMARY KEY(" + cols + "id)) WITHOUT ROWID"};
}

std::vector<std::string> KeyedSchema::createStatements(const std::string& schema) const
{
    std::vector<std::string> out;
    out.push_back("CREATE TABLE IF NOT EXISTS " + schema +
                  ".tarvel_meta(tbl TEXT PRIMARY KEY, structure BLOB NOT NULL, keys_ok INTEGER NOT NULL)");
    std::string t = "CREATE TABLE " + schema + "." + table_ + "(id INTEGER PRIMARY KEY, img BLOB NOT NULL";
    for (int k : keyedKeys_)
        for (int c = 0; c < keyColumns(k); ++c) t += ", " + keyColumn(k, c);
    for (int m = 0; m < memos_; ++m) t += ", m" + std::to_string(m) + " BLOB";
    t += ")";
    out.push_back(t);
    for (int k : keyedKeys_) out.push_back(createKeyIndex(schema, k));
    // These come after the record table because the seeding INSERT reads max(id) from it and the
    // trigger is defined on it.
    for (std::string& sql : keepPositions(schema)) out.push_back(std::move(sql));
    return out;
}

namespace {

// The removal trigger from after its name to its end: `key` is the table's
// row in tarvel_ids (a literal). The unary + reads tarvel_ids whole (a
// trigger's UPDATE may not say NOT INDEXED).
std::string removalTriggerBody(const std::string& table, const std::string& key)
{
    // "last < OLD.id" keeps last from ever falling. Removing id 5 after id 9 leaves last at 9.
    return " AFTER DELETE ON " + table + " BEGIN UPDATE OR IGNORE tarvel_ids SET last = OLD.id WHERE +tbl = " + key +
           " AND last < OLD.id; END";
}

}  // namespace

std::vector<std::string> KeyedSchema::keepPositions(const std::string& schema) const
{
    // Every statement here is IF NOT EXISTS or OR IGNORE, so running the list again changes
    // nothing that exists.
    const std::string key = textLiteral(tableKey_);
    return {"CREATE TABLE IF NOT EXISTS " + schema + ".tarvel_ids(tbl TEXT PRIMARY KEY, last INTEGER NOT NULL)",
            // What was removed before the table existed is not known: the
            // highest id held now is the least the next id must pass.
            "INSERT OR IGNORE INTO " + schema + ".tarvel_ids(tbl, last) SELECT " + key + ", ifnull(max(id), 0) FROM " +
                schema + "." + table_,
            "CREATE TRIGGER IF NOT EXISTS " + schema + "." + table_ + "_gone" + removalTriggerBody(table_, key)};
}

std::vector<std::string> KeyedSchema::remakeRemovalTrigger(const std::string& schema) const
{
    // The drop is needed because CREATE TRIGGER IF NOT EXISTS would keep an old text. The
    // tarvel_ids statements that follow are no-ops when the table and row are already present.
    std::vector<std::string> out{"DROP TRIGGER IF EXISTS " + schema + "." + table_ + "_gone"};
    for (std::string& sql : keepPositions(schema)) out.push_back(std::move(sql));
    return out;
}

std::string KeyedSchema::removalTriggerText() const
{
    // SQLite keeps a CREATE statement without its schema and IF NOT EXISTS.
    return "CREATE TRIGGER " + table_ + "_gone" + removalTriggerBody(table_, textLiteral(tableKey_));
}

std::string KeyedSchema::removalTriggerKept(const std::string& schema) const
{
    return "SELECT sql FROM " + schema + ".sqlite_master WHERE type = 'trigger' AND name = " +
           textLiteral(table_ + "_gone");
}

std::vector<std::string> KeyedSchema::emptyKeepingPositions(const std::string& schema) const
{
    const std::string t = schema + "." + table_, highest = "(SELECT max(id) FROM " + t + ")";
    // This runs before the DELETE, while max(id) still sees the rows. For ids 1..7 with last 3,
    // last becomes 7 and the next add gets 8. On an empty table max(id) is NULL, "last < NULL" is
    // not true, and nothing changes.
    return {"UPDATE " + schema + ".tarvel_ids SET last = " + highest + " WHERE tbl = " + textLiteral(tableKey_) +
                " AND last < " + highest,
            "DROP TRIGGER IF EXISTS " + t + "_gone", "DELETE FROM " + t,
            "CREATE TRIGGER " + t + "_gone" + removalTriggerBody(table_, textLiteral(tableKey_))};
}

std::string KeyedSchema::lastRemovedId(const std::string& schema) const
{
    return "SELECT last FROM " + schema + ".tarvel_ids WHERE tbl = " + textLiteral(tableKey_);
}

std::string KeyedSchema::setLastRemovedId(const std::string& schema) const
{
    // There is one parameter, the new value of last.
    return "UPDATE " + schema + ".tarvel_ids SET last = ? WHERE tbl = " + textLiteral(tableKey_);
}

std::string KeyedSchema::orderedRead(const std::string& schema, int key, int direction, int bound) const
{
    // An INDEX is read from its snapshot "x" joined to the record table "r". Any other key, or
    // file order, reads the record table directly.
    const bool viaIndex = key >= 0 && index_[std::size_t(key)];
    const std::string r = viaIndex ? "r" : table_;
    const std::string src = viaIndex ? "x" : table_;
    std::string orderCols;
    std::string keyCols;
    if (key >= 0) {
        keyCols = keyColumnList(key, src);
        orderCols = keyCols;
        if (orderHasId(key)) orderCols += ", " + src + ".id";
    } else {
        orderCols = r + ".id";
    }
    std::string sql = "SELECT " + r + ".id, " + r + ".img";
    for (int m = 0; m < memos_; ++m) sql += ", " + r + ".m" + std::to_string(m);
    sql += ", " + orderCols;
    if (viaIndex)
        sql += " FROM " + schema + "." + table_ + "_i" + std::to_string(key) + " AS x JOIN " + schema + "." + table_ +
               " AS r ON r.id = x.id";
    else
        sql += " FROM " + schema + "." + table_;
    std::vector<std::string> where;
    // Only a non-INDEX OPT key is filtered here. A blank record stores NULL key columns, so
    // testing the first column is enough.
    if (key >= 0 && !viaIndex && opt_[std::size_t(key)]) where.push_back(keyColumn(key, 0) + " IS NOT NULL");
    // A unique key has no id among its order columns, so an inclusive bound with id becomes a
    // bound on the key columns alone.
    if (bound == 2 && key >= 0 && !orderHasId(key)) bound = 1;
    const char* incl = direction > 0 ? " >= " : " <= ";
    const char* excl = direction > 0 ? " > " : " < ";
    auto params = [](int n) {
        std::string p;
        for (int i = 0; i < n; ++i) p += i ? ", ?" : "?";
        return p;
    };
    if (key < 0) {
        // For file order the order column is the id alone, so bounds 1 and 2 give the same test.
        if (bound == 2 || bound == 1) where.push_back(orderCols + incl + "?");
        if (bound == 3) where.push_back(orderCols + excl + "?");
    } else {
        const int n = keyColumns(key);
        const int nOrder = n + (orderHasId(key) ? 1 : 0);
        // Row-value comparisons walk the columns in declared order. For example, DUP key 0 with
        // two columns, +1 and bound 3 gives (rec.k0_0, rec.k0_1, rec.id) > (?, ?, ?).
        if (bound == 1) where.push_back("(" + keyCols + ")" + incl + "(" + params(n) + ")");
        if (bound == 2) where.push_back("(" + orderCols + ")" + incl + "(" + params(nOrder) + ")");
        if (bound == 3) where.push_back("(" + orderCols + ")" + excl + "(" + params(nOrder) + ")");
    }
    for (std::size_t i = 0; i < where.size(); ++i) sql += (i ? " AND " : " WHERE ") + where[i];
    std::string order;
    const std::string dir = direction > 0 ? "" : " DESC";
    std::size_t start = 0;
    // This splits orderCols at ", " and gives every column the same direction. Descending
    // components are stored inverted, so one direction serves the whole key.
    while (start <= orderCols.size()) {
        std::size_t comma = orderCols.find(", ", start);
        std::string col = orderCols.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        order += (order.empty() ? "" : ", ") + col + dir;
        if (comma == std::string::npos) break;
        start = comma + 2;
    }
    // The limit is the last parameter, bound after any bound values.
    sql += " ORDER BY " + order + " LIMIT ?";
    return sql;
}

const std::string& KeyedSchema::orderedReadCached(const std::string& schema, int key, int direction, int bound) const
{
    std::string id = schema;
    // The character alone repeats: keys 63 and -1 both give '0'. The decimal key appended at the
    // end keeps the two ids apart.
    id += char('0' + (key + 1) % 64);
    id += char(direction > 0 ? '+' : '-');
    id += char('0' + bound);
    id += std::to_string(key);
    return cachedText(id, [&] { return orderedRead(schema, key, direction, bound); });
}

const std::string& KeyedSchema::addCached(const std::string& schema, bool freshIds) const
{
    // With and without fresh ids the statement text differs, so each is cached under its own id.
    return cachedText((freshIds ? "add:" : "add without ids:") + schema,
                      [&] { return insertRecord(schema, false, freshIds); });
}

const std::string& KeyedSchema::deleteCached(const std::string& schema) const
{
    return cachedText("delete:" + schema, [&] { return deleteRecord(schema); });
}

std::string KeyedSchema::insertRecord(const std::string& schema, bool withId, bool freshIds) const
{
    // Values are bound in this order: the id when withId, then img, then the KEY columns in
    // keyedKeys_ order, then the memos.
    std::string cols = withId || freshIds ? "id, img" : "img", vals = withId ? "?, ?" : "?";
    // NULL unless the last record was removed: SQLite then gives max(id) + 1.
    // The highest id is read as the table's last row, not through max(),
    // an aggregate's calls.
    if (!withId && freshIds)
        vals = "(SELECT last + 1 FROM " + schema + ".tarvel_ids NOT INDEXED WHERE tbl = " + textLiteral(tableKey_) +
               " AND last >= ifnull((SELECT id FROM " + schema + "." + table_ + " ORDER BY id DESC LIMIT 1), 0)), ?";
    for (int k : keyedKeys_)
        for (int c = 0; c < keyColumns(k); ++c) {
            cols += ", " + keyColumn(k, c);
            vals += ", ?";
        }
    for (int m = 0; m < memos_; ++m) {
        cols += ", m" + std::to_string(m);
        vals += ", ?";
    }
    return "INSERT INTO " + schema + "." + table_ + "(" + cols + ") VALUES(" + vals + ")";
}

std::string KeyedSchema::updateRecord(const std::string& schema, bool watched, std::uint64_t keysSet) const
{
    std::string set = "img = ?";
    for (int k : keyedKeys_) {
        // Keys numbered 64 or above have no bit in the mask, so they are always written.
        if (k < 64 && !(keysSet >> k & 1)) continue;
        for (int c = 0; c < keyColumns(k); ++c) set += ", " + keyColumn(k, c) + " = ?";
    }
    for (int m = 0; m < memos_; ++m) set += ", m" + std::to_string(m) + " = ?";
    // Values are bound as img, the chosen key columns, the memos, then id. When watched, the old
    // image is bound last, and the UPDATE changes no row if the stored image differs from it.
    return "UPDATE " + schema + "." + table_ + " SET " + set + " WHERE id = ?" + (watched ? " AND img = ?" : "");
}

std::string KeyedSchema::deleteRecord(const std::string& schema) const
{
    return "DELETE FROM " + schema + "." + table_ + " WHERE id = ?";
}

std::string KeyedSchema::readById(const std::string& schema) const
{
    // The column order id, img, memos matches the front of orderedRead's columns.
    return "SELECT id, img" + memoColumnList() + " FROM " + schema + "." + table_ + " WHERE id = ?";
}

}  // namespace platform
