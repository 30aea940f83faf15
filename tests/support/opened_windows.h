// The windows a step opened: those open now that were not open before it.
// The window checks take a snapshot, open a window as a user would, and
// read what came up.
#pragma once

#include "platform/windows/threads.h"

#include <set>
#include <vector>

namespace testsupport {

inline std::set<platform::Window*> openWindowsNow(const platform::Runtime& runtime)
{
    const auto open = runtime.openWindows();
    return {open.begin(), open.end()};
}

inline std::vector<platform::Window*> windowsOpenedSince(const platform::Runtime& runtime,
                                                         const std::set<platform::Window*>& before)
{
    std::vector<platform::Window*> opened;
    for (platform::Window* w : runtime.openWindows())
        if (!before.count(w)) opened.push_back(w);
    return opened;
}

}  // namespace testsupport
