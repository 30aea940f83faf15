// The programs this test process has started (through the code under
// test): whether one still runs, and a wait for all of them to end. A check
// that the code under test started nothing waits for that state, never for
// a time: once every program this process started has ended, one started
// by mistake has done all it would do (written its mark or record),
// however slowly a loaded machine ran it.
#pragma once

#include "tests/support/hang_limit.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <unistd.h>

namespace testsupport {

// Whether a process this one started still runs (one that has ended but
// is not yet reaped has done all it will do).
inline bool startedProgramRunning()
{
    const std::string parent = std::to_string(::getpid());
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
        std::ifstream in(it->path() / "stat");
        std::string line;
        if (!std::getline(in, line)) continue;   // not a process, or gone meanwhile
        // "pid (name) state ppid ...": the name may hold blanks and ')'.
        std::istringstream rest(line.substr(line.rfind(')') + 1));
        std::string state, ppid;
        if (rest >> state >> ppid && ppid == parent && state != "Z" && state != "X") return true;
    }
    return false;
}

// Waits until no program this process started runs (at most the hang
// limit); true then.
inline bool startedProgramsEnded()
{
    return waitUntil([] { return !startedProgramRunning(); });
}

}  // namespace testsupport
