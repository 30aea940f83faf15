// The drift check's byte comparison (see drift_check.h).
#include "upgrade/drift_check.h"

#include "upgrade/history_file.h"

#include <algorithm>
#include <vector>

namespace upgrade {

Drift compareStructures(std::string_view stored, std::string_view current)
{
    // Positions below are 1-based, as the buffers are described; one spare
    // byte past MAXDEFSIZE keeps "i + 1" inside the buffer.
    std::vector<char> copy(MAXDEFSIZE + 2, '\0');
    std::copy_n(stored.begin(), std::min(stored.size(), MAXDEFSIZE), copy.begin() + 1);
    std::vector<char> now = copy;
    std::copy_n(current.begin(), std::min(current.size(), MAXDEFSIZE), now.begin() + 1);

    const bool storedWide = copy[1] == '1';
    const bool currentWide = now[1] == '1';
    if (storedWide != currentWide) return Drift::NotCompared;

    const std::size_t n = std::min(current.size(), MAXDEFSIZE) + 1;
    int zeros = 0;
    for (std::size_t i = 1; i <= n && i <= MAXDEFSIZE; ++i) {
        if (copy[i] == '\0') ++zeros;
        if (zeros == 2) copy[i + 1] = now[i + 1];
        if (copy[i] != now[i]) return Drift::Changed;
    }
    return Drift::Same;
}

}  // namespace upgrade
