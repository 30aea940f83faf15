// The conversion of a data file from the structure it was written with to
// its current one: the search of the structure history, the move aside, the
// record copy and the key build.
//
// convertFile() is called by upgradeFile() (upgrade_file.h) with Upg2 open
// and the file's registration found; it must leave the caller's file
// closed, and must leave it untouched whenever it answers NothingFound.
//
// Not built yet: it answers NothingFound and touches nothing, so the
// data-file open routine goes on to its own recovery.
#pragma once

#include "platform/files/keyed_file.h"
#include "upgrade/upgrade_file.h"
#include "upgrade/upgrade_library.h"

#include <string>

namespace upgrade {

struct ConversionRequest {
    UpgradeLibrary& library;
    platform::KeyedFile& file;   // the program's file: its name and current declaration
    std::string fileName;        // its disk name, read once at entry
    std::string prefix;          // upper case
    UsingFileEntry registration; // its entry in UsingFileQueue
    std::string currentFormat;   // its current stored structure
    bool refresh = false;        // rewrite a healthy file in place
    bool oem = false;            // the declaration carries OEM
};

UpgradeOutcome convertFile(ConversionRequest& request);

}  // namespace upgrade
