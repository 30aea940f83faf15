// Host name and the kernel's random source.
#include "platform/system/machine.h"

#include "platform/values/text.h"

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <sys/random.h>
#include <unistd.h>
#include <utility>

namespace platform {

std::string machineName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return fromUtf8(name);
}

void randomBytes(void* buffer, std::size_t size)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::getrandom(p, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            // No random source is a broken machine: never fall back to a
            // predictable one.
            throw std::runtime_error("the system's random source cannot be read");
        }
        p += got;
        size -= std::size_t(got);
    }
}

long RANDOM(long low, long high)
{
    if (low > high) std::swap(low, high);
    const std::uint64_t span = std::uint64_t(high) - std::uint64_t(low) + 1;
    std::uint64_t draw = 0;
    if (span == 0) {   // the whole range of long
        randomBytes(&draw, sizeof draw);
        return long(draw);
    }
    // The largest multiple of span that fits: draws above it are rejected.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    do {
        randomBytes(&draw, sizeof draw);
    } while (draw >= limit);
    return long(std::uint64_t(low) + draw % span);
}

}  // namespace platform
