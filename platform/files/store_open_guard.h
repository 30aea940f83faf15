// Every file the store opens is opened without waiting, and kept only when
// it is a regular file (or a directory, which SQLite opens to sync it).
//
// The checks before an open (file_kind.h) name what lies at a data file's
// path, but something else can be put there between the check and the
// open by anyone who can write the shared directory: a named pipe then
// holds SQLite's open or its first read for as long as nobody writes it.
// So SQLite's own `open` is replaced, through its VFS's system-call table,
// by one that opens with O_NONBLOCK, looks at what it opened, closes a
// pipe, a device or a socket at once (EACCES: SQLite then cannot open the
// file) and gives back a regular file's descriptor with O_NONBLOCK taken
// off again, exactly as SQLite would have had it.
//
// Closing what was refused drops no lock: the locks of this process are on
// regular files, and what was refused is none.
#pragma once

namespace platform {

// Puts the guard in place, once for the process; every opening of the
// store calls it first (SqliteDb, VfsFile). True when it is in place.
bool guardStoreOpens();

}  // namespace platform
