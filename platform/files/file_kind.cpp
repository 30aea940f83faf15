// What lies where a data file belongs (see file_kind.h).
#include "platform/files/file_kind.h"

#include <algorithm>
#include <filesystem>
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

OutputFile outputFileAt(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path at = fs::absolute(path, ec);
    if (ec || at.filename().empty()) return {path, notAFileProblem(path)};
    // As many links as the system itself follows in one name.
    for (int links = 0; links <= 40; ++links) {
        // The directory as it lies on the disk, then the name in it.
        const fs::path directory = fs::canonical(at.parent_path(), ec);
        const auto linkToNothing = [&] {
            return OutputFile{{}, path + " is a link to " + at.string() + ", which is not there"};
        };
        if (ec) return links == 0 ? OutputFile{at.string(), {}} : linkToNothing();   // the write says why
        const fs::path name = directory / at.filename();
        struct stat st {};
        const bool there = ::lstat(name.c_str(), &st) == 0;
        if (there && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
            return {{}, path + " is " + kindOf(st.st_mode) + ", not a file"};
        // The system's own trees: their links lead to whatever a process
        // holds open (/dev/stdout), never to a report's file.
        for (const fs::path tree : {"/dev", "/proc"})
            if (std::mismatch(tree.begin(), tree.end(), name.begin(), name.end()).first == tree.end())
                return {{}, path + " leads into " + tree.string() +
                                ", where the system's devices and processes lie, not files"};
        if (!there) return links == 0 ? OutputFile{name.string(), {}} : linkToNothing();   // a new file
        if (S_ISREG(st.st_mode)) return {name.string(), {}};
        const fs::path target = fs::read_symlink(name, ec);
        if (ec) return {{}, path + " is a link that cannot be read"};
        at = target.is_absolute() ? target : directory / target;
    }
    return {{}, path + " leads through too many links"};
}

}  // namespace platform
