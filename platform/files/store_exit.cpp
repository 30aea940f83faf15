// The stores' end before the static destructors (see store_exit.h).
#include "platform/files/store_exit.h"

#include "platform/files/transaction.h"

#include <openssl/crypto.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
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
    // Once, from whichever thread opens the first store: the cipher's
    // library is made ready first, so that its own exit cleanup, registered
    // then, runs after this end.
    static std::once_flag registered;
    std::call_once(registered, [] {
        // (An empty set of options would return at once, registering nothing.)
        OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
        std::atexit(endStoresNow);
    });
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
