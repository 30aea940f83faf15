// Who uses a register's files (see file_users.h).
#include "platform/files/file_users.h"

namespace platform {

namespace {

RegisterUsersHook usersHook = nullptr;

// The name of the directory that holds `path` ("/" or "\" separated).
std::string registerOf(const std::string& path)
{
    const auto last = path.find_last_of("/\\");
    if (last == std::string::npos || last == 0) return {};
    const auto before = path.find_last_of("/\\", last - 1);
    return path.substr(before == std::string::npos ? 0 : before + 1, last - (before == std::string::npos ? 0 : before + 1));
}

}  // namespace

void setRegisterUsersHook(RegisterUsersHook hook) { usersHook = hook; }

std::string inUseBy(const std::string& path, const std::string& unknown)
{
    const std::string code = registerOf(path);
    const std::vector<std::string> users = usersHook && !code.empty() ? usersHook(code) : std::vector<std::string>{};
    if (users.empty()) return unknown;
    std::string who;
    for (const std::string& user : users) who += (who.empty() ? "" : " or ") + user;
    return who;
}

}  // namespace platform
