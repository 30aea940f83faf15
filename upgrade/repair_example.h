// The example file a repair of a multi-table ("Tps") file works from: an
// empty file with the structure of the program's own declaration, named
// after the damaged file (lower case, ".tpe" in place of the first ".tps",
// else in front of its "\!", else appended).
//
// ds_MakeTPE answers, as text:
//   "1"  the declaration's structure cannot be stored
//   "2"  the file is not on the driver registered as "Tps" (so every data
//        file of the program, which are all "Qln": none is created)
//   "3"  creating the example failed (the error state says why)
//   otherwise the example's name, the empty file created there.
#pragma once

#include "platform/files/keyed_file.h"

#include <memory>
#include <string>

namespace upgrade {

std::string ds_MakeTPE(platform::KeyedFile& file);
std::string exampleFileName(const std::string& fileName);

// A declaration rebuilt from stored-structure bytes, ready to open or
// create under fileName. A structure whose driver was never registered is
// refused (M10, null), never left without one; oem marks the file OEM.
std::unique_ptr<platform::KeyedFile> MakeFile(const std::string& format, const std::string& fileName, bool oem);

}  // namespace upgrade
