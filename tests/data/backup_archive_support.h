// Helpers for the backup archive's tests: a whole backup in small steps,
// and an archive as GNU tar lists it (name -> size).
#pragma once

#include "data/backup_archive.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>

namespace testsupport {

// Small steps by default: members are cut across them.
inline bool backup(const std::string& data, const std::string& target, std::string& archive, std::string& problem,
                   std::uint64_t stepBytes = 1000)
{
    data::BackupArchive a;
    bool ok = a.start(data, target);
    while (ok && !a.written()) ok = a.step(stepBytes);
    ok = ok && a.finish();
    problem = a.problem();
    archive = a.archivePath();
    return ok;
}

// What `tar -tvf` shows: every member's name and size. Empty when tar
// fails or complains.
inline std::map<std::string, unsigned long long> tarListing(const std::string& archive)
{
    std::map<std::string, unsigned long long> members;
    FILE* out = ::popen(("tar --numeric-owner -tvf '" + archive + "' 2>&1").c_str(), "r");
    if (!out) return members;
    char line[4096];
    bool clean = true;
    while (std::fgets(line, sizeof line, out)) {
        // "-rw-rw---- 0/0  1024 2026-01-01 10:00 name"
        std::istringstream words(line);
        std::string mode, owner, date, time, name;
        unsigned long long size = 0;
        if (!(words >> mode >> owner >> size >> date >> time) || mode.size() != 10) clean = false;
        std::getline(words >> std::ws, name);
        if (!name.empty() && name.back() == '\n') name.pop_back();
        members[name] = size;
    }
    if (::pclose(out) != 0 || !clean) members.clear();
    return members;
}

}  // namespace testsupport
