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

std::string notAFileProblem(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
    return path + " is " + kindOf(st.st_mode) + ", not a file";
}

}  // namespace platform
