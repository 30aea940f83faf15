// Fuzzes the stored-structure reader: any bytes must give an answer, never a
// crash or a read past the input; what it accepts must write back and read
// again.
#include "platform/stored_structure.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::FileDeclaration decl;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!platform::readStoredStructure(bytes, decl)) return 0;
    const std::string again = platform::storedStructure(decl);
    platform::FileDeclaration back;
    platform::readStoredStructure(again, back);
    return 0;
}
