// The page queue (see page_queue.h).
#include "platform/reports/page_queue.h"

#include "platform/reports/page_file.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <unistd.h>

namespace platform {

bool makePageDirectory(std::string& directory, std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    // An empty `TMPDIR` counts as unset.
    std::string base = (tmp && *tmp) ? tmp : "/tmp";
    std::string pattern = base + "/tarvel-pages-XXXXXX";
    // `mkdtemp` overwrites the trailing `XXXXXX` in place, so it needs a writable, NUL-terminated
    // copy. It creates the directory with mode 0700.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) {
        error = "cannot create a directory for report pages under " + base;
        return false;
    }
    directory = buf.data();
    return true;
}

std::string pageFileName(const std::string& directory, std::uint32_t number) {
    char name[32];
    // Five digits at least: number 42 gives "/page-00042.tvpg". Larger numbers just widen, and 32
    // bytes holds any `uint32_t`.
    std::snprintf(name, sizeof name, "/page-%05u.tvpg", number);
    return directory + name;
}

bool readQueuedPage(const PageQueue& queue, std::size_t position, Page& page, std::string& error) {
    // Positions are 1-based: 0 and `size()+1` are both refused with a message.
    if (position < 1 || position > queue.size()) {
        error = "no page " + std::to_string(position) + " in the page queue";
        return false;
    }
    return readPageFile(queue[position - 1], page, error);
}

void freePageQueue(PageQueue& queue) {
    std::set<std::string> directories;
    for (const std::string& name : queue) {
        // Failures to delete are ignored; the queue is emptied regardless.
        std::remove(name.c_str());
        auto slash = name.rfind('/');
        // Only directories made by makePageDirectory are ever removed.
        if (slash != std::string::npos && name.find("/tarvel-pages-") != std::string::npos) {
            directories.insert(name.substr(0, slash));
        }
    }
    // rmdir refuses a directory that still holds files: another queue's
    // pages in it are left alone.
    for (const std::string& dir : directories) ::rmdir(dir.c_str());
    queue.clear();
}

}  // namespace platform
