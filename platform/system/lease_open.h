// An open that never waits on what is no regular file, and waits for a
// file server's lease the way every wait of the store waits: told, with a
// Cancel, while the other logical threads (the windows) go on.
//
// Opening with O_NONBLOCK keeps a named pipe (or a device) from holding the
// open until someone writes it. But on a regular file under another
// process's lease (a file server's oplock, an NFS delegation, fcntl
// F_SETLEASE) the same flag makes an open that would break the lease fail
// at once with EWOULDBLOCK, where a plain open blocks, up to the kernel's
// lease-break time (45 s by default), with nothing shown.
//
// openNotWaitingOnPipes opens with O_NONBLOCK; when a lease refused it, it
// tries again in short rounds (each try with O_NONBLOCK too, so none can
// block, whatever lies at the path by then), letting the other logical
// threads run between them, until the holder lets the file go or the
// kernel ends the lease. From the first second on a notice (backup_wait.h:
// the store's wait notice) names the file and how long the wait has
// lasted; its Cancel gives the wait up: the open fails (EWOULDBLOCK), and
// so does the read-only open that SQLite and the lock files try next after
// a failed read-write one, so that a given-up file is never opened
// read-only in its place. What it gives back never has O_NONBLOCK unless
// the caller asked for it.
//
//   opened --------------------------------------------> descriptor
//   refused by a lease --> rounds: try again --opened--> descriptor
//                              |  '--1 s: notice (file, how long)
//                              '--Cancel--> -1, and the wait recorded as
//                                           given up (takeLeaseGivenUp)
#pragma once

#include <string>

namespace platform {

using OpenCall = int (*)(const char* path, int flags, int mode);

// `flags` as for open(2); returns the descriptor, or -1 with errno set.
int openNotWaitingOnPipes(OpenCall open, const char* path, int flags, int mode);

// The notice's title, and the text of the error of an open whose lease
// wait its user gave up.
inline constexpr const char* LeaseNoticeTitle = "Waiting for a File Server";
std::string leaseGivenUpText(const std::string& path);

// The path whose lease wait its user gave up, when that is what made the
// latest failed open on this thread fail ("" otherwise), and forgets it: a
// caller that maps a failed open to an error asks it first, so that a
// given-up wait fails as a file in use (32), never as a missing file.
std::string takeLeaseGivenUp();

}  // namespace platform
