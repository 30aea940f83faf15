// Keyed files: many records read by id in one statement.
#include "platform/files/keyed_file.h"
#include "platform/files/stored_row.h"

#include "platform/values/errors.h"

#include <sqlcipher/sqlite3.h>

#include <unordered_map>

namespace platform {

namespace {

// Ids asked a statement: one cached statement serves every batch (the
// places left over are bound to NULL, which matches no id).
constexpr std::size_t IdsPerStatement = 64;

}  // namespace

bool KeyedFile::fetchByIds(const std::vector<std::int64_t>& ids, std::vector<StoredRow>& rows)
{
    rows.clear();
    if (!requireOpen()) return false;
    Route r = route();
    std::string sql = schema_.readById(r.schema);   // "... WHERE id = ?"
    std::string list = "IN (?";
    for (std::size_t i = 1; i < IdsPerStatement; ++i) list += ",?";
    sql.replace(sql.rfind("= ?"), std::string::npos, list + ")");
    const std::size_t memos = decl_.memos().size();
    std::unordered_map<std::int64_t, StoredRow> found;
    for (std::size_t from = 0; from < ids.size(); from += IdsPerStatement) {
        Stmt s = r.db->prepare(sql);
        if (!s) return r.db->failRead(r.db->lastCode()), false;
        for (std::size_t i = 0; i < IdsPerStatement; ++i) {
            if (from + i < ids.size()) s.bindInt(int(i) + 1, ids[from + i]);
            else s.bindNull(int(i) + 1);
        }
        int rc;
        while ((rc = s.step()) == SQLITE_ROW) {
            StoredRow row = storedRowOf(s, memos);
            found.emplace(row.id, std::move(row));
        }
        if (rc != SQLITE_DONE) {
            s.reset();
            r.db->failRead(rc);
            return false;
        }
    }
    rows.reserve(found.size());
    for (std::int64_t id : ids)
        if (auto it = found.find(id); it != found.end()) rows.push_back(std::move(it->second)), found.erase(it);
    return true;
}

}  // namespace platform
