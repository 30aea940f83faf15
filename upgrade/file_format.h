// ReadFileFormat: a file's declaration as the stored structure the history
// keeps (the bytes are platform/stored_structure.h's 32-bit form), without
// its owner password.
//
// The result follows the library's convention:
//   1       the declaration's driver is not in the driver list (nothing written)
//   2       more than 64 keys or 128 memos, or a structure that would reach
//           MAXDEFSIZE bytes (a stop box says which; nothing written)
//   other   the length written + 1
// The driver name at positions 2 to 4 is the name under which the driver
// was registered (DR:NAME), so a history written under "Qln" reads "Qln"
// whatever case the declaration spells its driver in. A written structure
// is at most MAXDEFSIZE - 1 bytes: the drift check reads one byte past it.
#pragma once

#include "platform/files/file_declaration.h"
#include "upgrade/upgrade_library.h"

#include <string>

namespace upgrade {

inline constexpr std::size_t MaxKeys = 64;
inline constexpr std::size_t MaxMemos = 128;

long ReadFileFormat(const std::vector<DriverEntry>& drivers, const platform::FileDeclaration& decl,
                    std::string& fmt);

// The DR:NAME of the declaration's driver; empty when none is registered.
std::string registeredDriverName(const std::vector<DriverEntry>& drivers, const platform::FileDeclaration& decl);

}  // namespace upgrade
