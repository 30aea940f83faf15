// The process-wide queues that several procedures share.
//
//   SortedQueue (SQ)   codes and descriptions being re-numbered in
//                      description order
//   RateQueue (DRQ)    the yearly rates edited in a variable write-off form
//
// Text members hold at most their declared width (SQ:DESC 25) and are kept
// without trailing blanks; the queue compares text with trailing blanks
// ignored, so padded and clipped values behave alike. DRQ:RATE holds the
// exact value put in it; a rate of the declared two places is stored
// rounded with Decimal::roundTo(2), as a decimal 5,2 field would round it.
//
// The queues belong to no logical thread (queue.h): all threads run on one
// OS thread, so no lock is needed.
#pragma once

#include "platform/values/decimal.h"
#include "platform/values/queue.h"

#include <cstdint>
#include <string>

namespace model {

struct SortedQueueEntry {
    std::int16_t NUM = 0;      // SQ:NUM
    std::string DESC;          // SQ:DESC, STRING(25)
};

struct RateQueueEntry {
    std::int16_t YEAR = 0;     // DRQ:YEAR
    platform::Decimal RATE;    // DRQ:RATE, decimal 5,2
};

extern platform::Queue<SortedQueueEntry> SortedQueue;
extern platform::Queue<RateQueueEntry> RateQueue;

}  // namespace model
