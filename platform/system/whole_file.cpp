// Reading a whole file into memory (see whole_file.h).
#include "platform/system/whole_file.h"

#include <cstdio>

namespace platform {

WholeFileRead readWholeFile(const std::string& path, std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return WholeFileRead::CannotOpen;
    // Cleared only after a successful open: on CannotOpen the caller's string is untouched.
    bytes.clear();
    char buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
    // fread returns 0 at end of file and on error alike; ferror tells which.
    bool readError = std::ferror(f) != 0;
    std::fclose(f);
    return readError ? WholeFileRead::CannotRead : WholeFileRead::Read;
}

}  // namespace platform
