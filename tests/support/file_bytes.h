// Whole files as byte strings for tests: readBytes gives every byte of a
// file (empty when it cannot be opened), writeBytes replaces a file's
// contents with exactly the bytes given. No newline translation either way.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

inline std::string readBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeBytes(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

}  // namespace testsupport
