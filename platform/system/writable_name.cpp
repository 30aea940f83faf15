// File names made from data (see writable_name.h).
#include "platform/system/writable_name.h"

namespace platform {

std::string writableFileName(std::string_view text, std::string_view fallback)
{
    std::string name;
    name.reserve(text.size());
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\') name += '-';
        else if (u < 0x20 || u == 0x7F) name += ' ';
        else name += c;
    }
    // Leading blanks and dots go together, so "..x" becomes "x"; empty text, or text of only
    // blanks and dots, gives the fallback.
    const std::size_t first = name.find_first_not_of(" .");
    if (first == std::string::npos) return std::string(fallback);
    name.erase(0, first);
    if (name.size() > MaxWritableName) name.resize(MaxWritableName);
    // Trailing blanks go after the cut, which may expose some; the first character is no blank, so
    // find never gives npos.
    name.erase(name.find_last_not_of(' ') + 1);
    return name;
}

}  // namespace platform
