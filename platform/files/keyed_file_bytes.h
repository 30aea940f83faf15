// BYTES of a keyed file: the size its records take, the number of records
// times the record length (the store's own pages and keys not counted), so
// that a run measuring its progress by record lengths reaches 100 %.
#pragma once

#include "platform/files/keyed_file.h"

namespace platform {

// 0 with the error set when the file is not open or cannot be counted.
inline long long BYTES(KeyedFile& file)
{
    const long records = file.RECORDS();
    return static_cast<long long>(records) * file.declaration().recordLength();
}

}  // namespace platform
