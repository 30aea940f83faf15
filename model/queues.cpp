// The process-wide queues.
#include "model/queues.h"

namespace model {

platform::Queue<SortedQueueEntry> SortedQueue;
platform::Queue<RateQueueEntry> RateQueue;

}  // namespace model
