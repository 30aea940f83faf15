// Fuzzes the stored-structure reader: any bytes must give an answer, never a
// crash or a read past the input; what it accepts goes through the checked
// writer and is read again.
#include "platform/files/stored_structure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::FileDeclaration decl;
    std::vector<std::uint8_t> codes;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!platform::readStoredStructure(bytes, decl, nullptr, &codes)) return 0;
    std::string again;
    std::string why;
    if (!platform::writeStoredStructure(decl, again, &why)) return 0;
    platform::FileDeclaration back;
    if (platform::readStoredStructure(again, back)) platform::sameStoredLayout(back, decl);
    return 0;
}
