// Where a data file that failed lies, for the box that tells it: its path
// as it lies on disk (with "/", never the program's own "\" names), and
// the register it belongs to, so that a user with several registers knows
// which file to mend.
#pragma once

#include "platform/files/keyed_file.h"

#include <string>

namespace data {

// "|File: /data/ACME/ASS_MAST.DAT (register ACME)": a line to end a box's
// text with. `registerCode` blank: a file of the data directory.
std::string failingFilePlace(const platform::KeyedFile& file, const std::string& registerCode);

}  // namespace data
