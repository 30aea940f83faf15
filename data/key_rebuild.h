// RebuildKeys: rebuilds the keys of the global lookup files and of every
// register's files in one pass, then ends the program so that the next
// start finds consistent keys.
//
// Guarantees:
//  1. Every file-level failure is shown in a box of its own and the pass goes
//     on with the next file or register; a register whose code is not a
//     register code is reported and skipped without any path built from it.
//  2. A register file is opened exclusively: a file in use elsewhere is
//     reported, never rebuilt under another station. So is a file that this
//     station's owner passwords do not open: the pass reports it as any file
//     that does not open, and neither it nor the program ends there.
//  3. BuildRequired in [setup] of GarDix.ini in the data directory is set to
//     0 at the end, also after failures or a cancel, and however else the
//     program ends during the pass (a fatal box, a halt), so that the next
//     start is a normal one.
//  4. The closing message says whether every file was rebuilt. A pass
//     without failures ends the program normally (status 0); a pass with a
//     failure or a cancel says so and ends with a failure status.
#pragma once

namespace data {

[[noreturn]] void RebuildKeys();

// The text of the closing message after a pass with failures or a cancel.
extern const char* const KeyRebuildFailedText;

}  // namespace data
