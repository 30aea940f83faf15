// The locks the kernel lists in /proc/locks, for tests that wait until
// another process has taken one (a state, not a time).
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// A lock as /proc/locks lists it:
//   "1: POSIX  ADVISORY  WRITE <pid> <major>:<minor>:<inode> <start> <end>"
// (an open file description lock: "OFDLCK", its owner -1).
struct SystemLock {
    std::string kind, type, start;
    long owner = 0;
    ino_t inode = 0;
};

inline std::vector<SystemLock> systemLocks()
{
    std::vector<SystemLock> found;
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream words(line);
        std::string number, advisory, id;
        SystemLock l;
        if (!(words >> number >> l.kind >> advisory >> l.type >> l.owner >> id >> l.start)) continue;
        l.inode = ino_t(std::stoull(id.substr(id.rfind(':') + 1)));
        found.push_back(l);
    }
    return found;
}

inline ino_t inodeOf(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace testsupport
