// ViewAssetQueue: a window that lists the entries of AssetQueue (asset
// number, sub-code, indicator, group, cost centre, department); it changes
// nothing.
#pragma once

namespace reports {

// Runs on the caller's thread (the Main frame starts it on a thread of its
// own); OK and Cancel both close it.
void ViewAssetQueue();

}  // namespace reports
