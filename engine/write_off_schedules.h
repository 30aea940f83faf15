// The write-off schedules of one side (Variation for book, TaxVariation for
// tax) held in memory for a run over many assets.
//
// A batch recalculation looks up the schedule of every variable write-off
// asset; each keyed look-up outside a transaction takes and drops the
// file's database lock. The run reads the file once instead and asks the
// copy; before each step it calls refresh(), which reads the file again
// when its change stamp moved (another station or window changed it).
//
// Guarantees:
//  1. find() answers as the keyed look-up by the schedule key (ASSET_KEY,
//     OPT NOCASE) would: the same key values, the first record in key order
//     for equal keys, a blank key never found.
//  2. A change to the file is seen at the next refresh(). While the thread's
//     transaction holds the file, or when the file could not be read whole,
//     the copy is not used (usable() false) and the caller looks up itself.
#pragma once

#include "engine/depreciation.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

class WriteOffSchedules {
public:
    explicit WriteOffSchedules(Side side) : side_(side) {}

    // Reads the file when it is new or changed (the file must be open).
    void refresh();
    bool usable() const { return usable_; }
    // The schedule whose key matches the key fields in the file's record
    // buffer, into `schedule`; false when there is none.
    bool find(WriteOffSchedule& schedule) const;

private:
    bool readAll();

    Side side_;
    bool usable_ = false;
    bool loaded_ = false;
    std::uint64_t stamp_ = 0;
    // Each record's bytes by its key: a large register holds many schedules,
    // and bytes take a fraction of the room of decoded rates.
    std::unordered_map<std::string, std::string> byKey_;
};

}  // namespace engine
