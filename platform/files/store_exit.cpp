// The stores' end before the static destructors (see store_exit.h).
#include "platform/files/store_exit.h"

#include "platform/files/transaction.h"

#include <atomic>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<bool> ending{false};

// Destroyed as its OS thread calls exit() (or returns from its start),
// before the static objects: the stores end there.
struct StoreExit {
    ~StoreExit() { endStoresNow(); }
};

}  // namespace

void armStoreExit()
{
    // The logical threads, and with them every transaction, run on the
    // process's main thread; another thread's end is no end of the program.
    if (::syscall(SYS_gettid) != ::getpid()) return;
    thread_local StoreExit armed;
    (void)armed;
}

bool storesEnding() { return ending.load(); }

void endStoresNow()
{
    if (ending.exchange(true)) return;
    endEveryTransaction();
}

void leaveToTheEnd(const void* held)
{
    // Never destroyed: what it holds outlives every static destructor.
    static auto* left = new std::vector<const void*>;
    if (held) left->push_back(held);
}

}  // namespace platform
