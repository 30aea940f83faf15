// Text fields in a raw record image, for tests: putText writes `text` cut or
// blank-padded to exactly `size` bytes at `offset`; getText reads those bytes
// back without their trailing blanks. Neither checks the offset: the caller
// passes an image long enough for the field.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace testsupport {

inline void putText(std::string& record, std::size_t offset, std::size_t size, std::string_view text)
{
    std::string v(text.substr(0, size));
    v.resize(size, ' ');
    record.replace(offset, size, v);
}

inline std::string getText(const std::string& record, std::size_t offset, std::size_t size)
{
    std::string v = record.substr(offset, size);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    return v;
}

}  // namespace testsupport
