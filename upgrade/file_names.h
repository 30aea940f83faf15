// The library's helpers on names and stored layouts.
//
// nSplit splits a file name: the drive when the second character is ":",
// the directory up to and including the last separator, then the name and
// the extension (from the last "." of what is left, the "." included).
// "C:\DATA\REG1\ASS_MAST.DAT" gives "C:", "\DATA\REG1\", "ASS_MAST", ".DAT".
// Both "\" and "/" separate directories.
//
// ConvertGroup widens the record layout of a stored structure's 16-bit form
// (its header's and each GROUP's size, entry count and length, 2 bytes each)
// to the 32-bit form (4 bytes each), the groups' lengths measured again:
// the layout bytes the 32-bit writer makes for the same fields. Empty when
// the layout is cut short or a group covers more entries than follow it.
//
// LoadDstQueue and LoadSrcQueue are the field lists of the conversion's
// destination and source (record_conversion.h).
#pragma once

#include "platform/files/file_declaration.h"
#include "upgrade/record_conversion.h"

#include <string>
#include <string_view>
#include <vector>

namespace upgrade {

struct SplitName {
    std::string drive, directory, name, extension;
};
SplitName nSplit(std::string_view fullName);

std::string ConvertGroup(std::string_view layout16);

std::vector<FieldRow> LoadDstQueue(const platform::FileDeclaration& file);
std::vector<FieldRow> LoadSrcQueue(const platform::FileDeclaration& file);

}  // namespace upgrade
