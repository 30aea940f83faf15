// Who uses a register's files, as far as the site knows: for the refusals
// of a file in use, which name the stations that may hold it, and for the
// operations that remove or replace a register's files, which must not run
// while another station has the register open.
//
// A file's share locks (os_lock.h) say that someone uses it, never who:
// the locks carry no owner that another station could read. What the site
// does know is which register each running copy has open (the security
// layer keeps an entry per running copy, with its user, its station and
// its register); a register's file in use elsewhere is held by one of the
// copies that have that register open. So a refusal names those copies,
// as a wait for a backup names the backup's user and station. A copy that
// is gone never counts: its entry is not believed. A station that has the
// register open holds none of its files while it is idle, so only the
// entries tell that it is there: an operation that would remove or
// replace the register's files asks registerOpenBy first. One that only
// changes records, in a transaction, need not: such a station reads what
// was committed in its next window. The security layer installs the hook;
// without one nothing is known.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The other running copies that have the register of this code open, each
// as "<user> at station <station>".
using RegisterUsersHook = std::vector<std::string> (*)(const std::string& registerCode);
void setRegisterUsersHook(RegisterUsersHook hook);

// Who has the register whose directory is `directory` ("/" or "\"
// separated; its code is the directory's own name) open at another
// running copy: "<user> at station <station>", several joined by " or ";
// "" when nobody is known to.
std::string registerOpenBy(const std::string& directory);

// Who may hold the file at `path` (a register's file: its register is the
// name of the directory that holds it): registerOpenBy that directory, or
// `unknown` when nobody is known to.
std::string inUseBy(const std::string& path, const std::string& unknown = "another station or window");

}  // namespace platform
