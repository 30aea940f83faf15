// Start-up registration of the program's data files with the upgrade
// library: every row of model::fileTable(), in its order, with its label,
// its declaration's record prefix and structure version; a file that
// was stored under an earlier label also gets that label as an alternate
// name, so a file kept under it is taken over.
#pragma once

#include "platform/files/keyed_file.h"

#include <functional>
#include <string_view>

namespace upgrade {

// Registers every data file with ds_UsingFile, and right after a file with
// an earlier label that label with ds_AlternateFileName. fileOf gives the
// program's file of a label.
void registerDataFiles(const std::function<platform::KeyedFile&(std::string_view label)>& fileOf);

}  // namespace upgrade
