// The asset-register operations Main runs: open, create, delete and close.
//
// Every operation changes only its own thread's current directory (paths.h)
// and returns to the data directory whatever happens, so windows on other
// threads never see the register directory as theirs.
#pragma once

namespace shell {

// Ends work on the open register: no files are closed here (each window
// closes its own) and the disk names stay; Main clears the register name.
// With no register open it says so and changes nothing.
void CloseAssetRegister();

}  // namespace shell
