// The conversion of a data file from the structure it was written with to
// its current one: the search of the structure history, the move aside, the
// record copy and the key build.
//
// convertFile() is called by upgradeFile() (upgrade_file.h) with Upg2 open
// and the file's registration found; it must leave the caller's file
// closed, and must leave it untouched whenever it answers NothingFound.
//
// The search tries the file's own name, its alternate name and its table
// name alone, each with the stored structures of its prefix from the
// registered version down (from 32767 with "/DOWNGRADE"); a structure counts
// only when the file opens with it. The new file is written whole under a
// temporary name beside the original ("dstmp" and three digits, the
// original's extension), keys built and committed, and then renamed over the
// file's own name in one step, the original held exclusively throughout: a
// process killed at any moment leaves the old file or the new one, never a
// mixture. Any failure (no temporary name M5, the new file not created or
// opened M6, the source not read M7, a record refused M8, the keys not
// built) removes the temporary file and leaves the original as it was.
// Records dropped as duplicates and values that did not fit are counted;
// when there are any (or with the backup option) the original is kept under
// a backup name that the closing message names.
//
// One upgrade runs at a time in the process: a lock is held around it.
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
    bool sourceIsDatFile = false;
    // Filled by the conversion, for its caller and the tests.
    long recordsCopied = 0;
    long recordsDropped = 0;     // duplicates of a unique key
    long valuesCut = 0;          // values that did not fit their new field
    std::string backupName;      // where the original was kept, when it was
    int matchedVersion = -1;
};

UpgradeOutcome convertFile(ConversionRequest& request);

}  // namespace upgrade
