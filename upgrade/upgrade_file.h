// The file upgrade's entry: the steps before the search for the structure a
// file was written with, and the hand-over to the conversion
// (conversion.h).
//
// upgradeFile(library, file, options), options bit 0 = refresh:
//   1. names the history and opens Upg2 (M2 when it does not open);
//   2. serialises the current declaration (driver not registered: returns
//      quietly; too large: M14);
//   3. finds the record prefix among the declaration's field and memo names
//      (M3 when none has ":" or "_") and its registration (M4, only with
//      "/debugqv7", when the prefix is not registered);
//   4. hands the file to the conversion, then closes Upg2.
// On every path the caller's file is left closed, and on every path but a
// conversion it is left exactly as it was: the caller's second open then
// fails as its first did and its own recovery goes on.
#pragma once

#include "platform/files/keyed_file.h"
#include "upgrade/upgrade_library.h"

#include <string>

namespace upgrade {

enum class UpgradeOutcome {
    NotAttempted,  // a step before the search stopped it (a message may have shown)
    NothingFound,  // no stored structure opens the file; nothing was converted
    Converted,     // the file now stands in its current structure
    Failed,        // a structure was found but the conversion failed (a
                   // message said why); the file is left exactly as it was
};

UpgradeOutcome upgradeFile(UpgradeLibrary& library, platform::KeyedFile& file, long options);

// The record prefix of a declaration: the text before ":" of the first field
// or memo name, in name order, that has one; else before "_". Upper case;
// empty when no name has either.
std::string prefixOfDeclaration(const platform::FileDeclaration& decl);

}  // namespace upgrade
