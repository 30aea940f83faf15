// An open that never waits on what is no regular file, yet waits for a
// file server's lease as a plain open does.
//
// Opening with O_NONBLOCK keeps a named pipe (or a device) from holding the
// open until someone writes it. But on a regular file under another
// process's lease (a file server's oplock, an NFS delegation, fcntl
// F_SETLEASE) the same flag makes an open that would break the lease fail
// at once with EWOULDBLOCK, where a plain open waits for the holder to let
// go: callers then fall back to reading only, and the first write fails.
//
// openNotWaitingOnPipes opens with O_NONBLOCK; when a lease refused it, it
// takes the file by a path-only descriptor (which breaks no lease and
// opens no pipe), makes sure that it is a regular file, and opens that very
// file again without O_NONBLOCK, which waits for the lease as before. What
// it gives back never has O_NONBLOCK unless the caller asked for it.
#pragma once

namespace platform {

using OpenCall = int (*)(const char* path, int flags, int mode);

// `flags` as for open(2); returns the descriptor, or -1 with errno set
// (EACCES when a lease lies on what is no longer a regular file).
int openNotWaitingOnPipes(OpenCall open, const char* path, int flags, int mode);

}  // namespace platform
