// The directories of a site that hold a copy of a file (see site_directories.h).
#include "upgrade/site_directories.h"

#include "model/file_table.h"

#include "platform/system/paths.h"

#include <algorithm>

namespace upgrade {

namespace {

namespace fs = std::filesystem;

// True only for a regular file of that name; the error_code form turns an unreadable path into
// false instead of an exception.
bool holdsRegular(const fs::path& directory, const std::string& name)
{
    std::error_code ec;
    return fs::is_regular_file(platform::resolvePath(platform::programText(directory) + "/" + name), ec);
}

// A directory counts as a data directory when it holds the disk file of the "Company" entry; no
// such entry, or an empty path, gives false.
bool isDataDirectory(const fs::path& directory)
{
    const model::FileEntry* list = model::findFile("Company");
    return list && !directory.empty() && holdsRegular(directory, std::string(list->diskName));
}

// Subdirectories that are not symlinks, sorted so registers come back in name order; an unreadable
// directory yields none.
std::vector<fs::path> registersOf(const fs::path& dataDirectory)
{
    std::vector<fs::path> registers;
    std::error_code ec;
    for (const fs::directory_entry& d : fs::directory_iterator(dataDirectory, ec))
        if (d.is_directory(ec) && !d.is_symlink(ec)) registers.push_back(d.path());
    std::sort(registers.begin(), registers.end());
    return registers;
}

}  // namespace

std::vector<std::string> otherSiteDirectoriesHolding(const fs::path& file, std::size_t most)
{
    const fs::path own = file.parent_path();
    std::vector<fs::path> candidates;
    if (isDataDirectory(own)) {
        candidates = registersOf(own);
    } else if (const fs::path data = own.parent_path(); data != own && isDataDirectory(data)) {
        candidates.push_back(data);
        for (fs::path& r : registersOf(data))
            if (r != own) candidates.push_back(std::move(r));
    }
    const std::string name = platform::programText(file.filename());
    std::vector<std::string> found;
    for (const fs::path& c : candidates) {
        // Checked before each test, so most == 0 gives no results. Example: /site/R1/x.dat, with
        // registers R1 and R2, tests /site and then /site/R2.
        if (found.size() == most) break;
        if (holdsRegular(c, name)) found.push_back(platform::programText(c));
    }
    return found;
}

}  // namespace upgrade
