// A row of a keyed file's table as its reading statements select it: the
// id, the record image, then the text of each memo, in that column order.
#pragma once

#include "platform/files/keyed_file.h"
#include "platform/files/sqlite_db.h"

#include <cstddef>

namespace platform {

// The row the statement `s` is on, with the file's `memos` memo columns.
inline StoredRow storedRowOf(const Stmt& s, std::size_t memos)
{
    StoredRow row;
    row.id = s.colInt(0);
    row.image = s.colBlob(1);
    row.memos.reserve(memos);
    for (std::size_t m = 0; m < memos; ++m) row.memos.push_back(s.colBlob(2 + int(m)));
    return row;
}

}  // namespace platform
