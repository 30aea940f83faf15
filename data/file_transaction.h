// One file's reads and writes as a transaction of their own.
#pragma once

#include <functional>

namespace platform {
class KeyedFile;
}

namespace data {

// Begins a transaction over `file` (a 2-second wait for other stations),
// runs `work` and commits when it leaves no error; otherwise rolls back,
// keeping work's error. Returns the error code: 0 when committed.
int InFileTransaction(platform::KeyedFile& file, const std::function<void()>& work);

}  // namespace data
