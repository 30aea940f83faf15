// How long a test waits for a state before it takes what it waits for as
// hung: one limit for every test and walk, TARVEL_HUNG_AFTER in seconds,
// set once in the top CMakeLists.txt and handed to each test through its
// environment. A wait for a state (another station's answer, a program's
// end, a file gone) is bounded by this limit and by nothing shorter, so a
// loaded machine makes a test slower, never wrong; the limit only stops
// what would otherwise wait for ever. A test program run by hand, outside
// ctest, takes the value the build was configured with.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace testsupport {

#ifndef TARVEL_HUNG_AFTER
#error "TARVEL_HUNG_AFTER: the tests' hang limit is set by the top CMakeLists.txt"
#endif

inline std::chrono::seconds hangLimit()
{
    const char* set = std::getenv("TARVEL_HUNG_AFTER");
    const long seconds = set ? std::strtol(set, nullptr, 10) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : TARVEL_HUNG_AFTER);
}

// Looks at `state` every few milliseconds until it holds or the hang limit
// has passed; true when it holds.
template <class State>
bool waitUntil(State state, std::chrono::milliseconds every = std::chrono::milliseconds(5))
{
    const auto giveUp = std::chrono::steady_clock::now() + hangLimit();
    while (!state()) {
        if (std::chrono::steady_clock::now() >= giveUp) return state();
        std::this_thread::sleep_for(every);
    }
    return true;
}

}  // namespace testsupport
