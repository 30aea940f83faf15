// Who uses a register's files (see file_users.h).
#include "platform/files/file_users.h"

namespace platform {

namespace {

RegisterUsersHook usersHook = nullptr;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// The last name of `path` ("/" or "\" separated, trailing separators
// aside), and where it starts.
std::string lastName(const std::string& path, std::size_t& start)
{
    std::size_t end = path.size();
    while (end > 0 && isSeparator(path[end - 1])) --end;
    start = end;
    while (start > 0 && !isSeparator(path[start - 1])) --start;
    return path.substr(start, end - start);
}

}  // namespace

void setRegisterUsersHook(RegisterUsersHook hook) { usersHook = hook; }

std::string registerOpenBy(const std::string& directory)
{
    std::size_t start = 0;
    const std::string code = lastName(directory, start);
    const std::vector<std::string> users = usersHook && !code.empty() ? usersHook(code) : std::vector<std::string>{};
    std::string who;
    for (const std::string& user : users) who += (who.empty() ? "" : " or ") + user;
    return who;
}

std::string inUseBy(const std::string& path, const std::string& unknown)
{
    std::size_t start = 0;
    lastName(path, start);
    // A bare name, or a file of the root: no register holds it.
    if (start <= 1) return unknown;
    const std::string who = registerOpenBy(path.substr(0, start - 1));
    return who.empty() ? unknown : who;
}

}  // namespace platform
