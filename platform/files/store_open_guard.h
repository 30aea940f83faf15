// Every file the store opens is opened without waiting on what is no
// regular file, and kept only when it is one the store may open.
//
// The checks before an open (file_kind.h) name what lies at a data file's
// path, but something else can be put there between the check and the
// open by anyone who can write the shared directory: a named pipe then
// holds SQLite's open or its first read for as long as nobody writes it.
// So SQLite's own `open` is replaced, through its VFS's system-call table,
// by one that opens without waiting on a pipe (lease_open.h: a regular
// file under another process's lease is still waited for, told, with a
// Cancel, while the windows go on), looks at what it opened, closes a pipe, a socket or a
// device at once (EACCES: SQLite then cannot open the file) and gives back
// the descriptor exactly as SQLite would have had it. The engine's own
// device opens go through: /dev/urandom for its randomness, and /dev/null,
// which fills descriptors 0 to 2 when the process started without one.
//
// Closing what was refused drops no lock: the locks of this process are on
// regular files, and what was refused is none.
#pragma once

namespace platform {

// Puts the guard in place, once for the process; every opening of the
// store calls it first (SqliteDb, VfsFile). True when it is in place.
bool guardStoreOpens();

}  // namespace platform
