// A fair waiting line on a lock file (see waiting_line.h).
#include "platform/system/waiting_line.h"

#include <algorithm>
#include <optional>

namespace platform {

namespace {

// The highest place taken in the line, walking up from one taken place to
// the next (as many steps as there are waiters); false when the line is empty.
bool highestPlace(const OsLockFile& file, std::uint64_t& top)
{
    bool any = false;
    std::uint64_t from = 0, at = 0;
    while (from < LinePlaces && file.othersHold(LineBase + from, LinePlaces - from, true, &at)) {
        if (at < LineBase + from) break;  // a lock over the whole range: not a place
        top = at - LineBase;
        any = true;
        from = top + 1;
    }
    return any;
}

}  // namespace

WaitingLine::~WaitingLine() { leave(); }

void WaitingLine::join(const std::string& lockPath)
{
    leave();
    if (!file_.isOpen() || path_ != lockPath) {
        path_.clear();
        if (file_.open(lockPath) != 0) return;
        path_ = lockPath;
    }
    // Two stations that come at once may find the same end: one of them
    // takes the place after it, the other looks again.
    for (int attempt = 0; attempt < 64; ++attempt) {
        std::uint64_t top = 0;
        const std::uint64_t next = highestPlace(file_, top) ? top + 1 : 0;
        if (next >= LinePlaces) break;
        if (file_.lockWrite(LineBase + next)) {
            place_ = next;
            placed_ = true;
            return;
        }
        if (!file_.othersHold(LineBase + next, 1, true)) break;  // no write locks here (read-only file)
    }
}

bool WaitingLine::waitForTurn(std::chrono::steady_clock::time_point& deadline, BackupWait* wait)
{
    if (!placed_) return true;
    const auto length = deadline - std::chrono::steady_clock::now();
    std::optional<BackupWait> own;
    if (!wait) wait = &own.emplace();
    // The turn passes when the waiter before finishes: look often, so that
    // the file does not stand idle between two stations (a commit takes a
    // few milliseconds). Outside logical threads nothing else needs the
    // time: look more often still. While a backup holds the file, the
    // rounds are slower (BackupWait::pause).
    return wait->waitWhile([this] { return place_ > 0 && file_.othersHold(LineBase, place_, true); }, deadline, length,
                           [this] { return backupHolds(file_); }, std::chrono::microseconds(200));
}

void WaitingLine::leave()
{
    if (placed_) file_.unlock(LineBase + place_);
    placed_ = false;
}

}  // namespace platform
