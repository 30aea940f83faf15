// The data files a host names to the upgrade entries (ds_File in gardix.h):
// each description, a name on disk and a declaration as stored-structure
// bytes, is made a declared file the first time it is named and kept for
// the rest of the run. The upgrade library holds on to the files registered
// with it (it reads their declarations again at every ds_SetUPGPath), so a
// file it was given never goes.
#pragma once

#include "exports/gardix.h"

#include "platform/files/keyed_file.h"

namespace gardix {

// The declared file a description stands for, the same object for the same
// name and bytes; null when it names no file or its bytes are not a stored
// structure (the error state then says why).
platform::KeyedFile* hostFile(const ds_File* file);

}  // namespace gardix
