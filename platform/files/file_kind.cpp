// What lies where a data file belongs (see file_kind.h).
#include "platform/files/file_kind.h"

#include <sys/stat.h>

namespace platform {

namespace {

const char* kindOf(mode_t mode)
{
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "no regular file";
}

}  // namespace

std::string notAFileProblem(const std::string& path, unsigned mode)
{
    if (S_ISREG(mode)) return {};
    return path + " is " + kindOf(mode_t(mode)) + ", not a file";
}

std::string notAFileProblem(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 ? std::string() : notAFileProblem(path, st.st_mode);
}

}  // namespace platform
