// Helpers shared by the shell tests: a headless user, and a program end
// that throws instead of ending the test process.
#pragma once

#include "data/program_halt.h"

#include "tests/support/started_bodies.h"

#include "platform/windows/headless_driver.h"

#include <functional>
#include <source_location>
#include <stdexcept>
#include <string>

namespace shelltest {

// Thrown by the test's end handler where the program would have ended.
struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int s) : std::runtime_error("program ended"), status(s) {}
    int status;
};

using testsupport::BodyEnd;

// A headless display, its runtime and a driver acting as the user; while it
// lives, an end of the program throws ProgramEnded out of the driver's
// action that led to it.
//
// Every body given to start() must run to its end (or end the program)
// before the HeadlessUser goes: a body still waiting then, for a message
// box the test did not expect for instance, fails the test, because the
// checks after the wait never ran. A test that means to leave a body
// waiting says so with BodyEnd::MayStayWaiting.
struct HeadlessUser {
    platform::HeadlessDisplay display;
    platform::Runtime runtime{display};
    platform::Driver user{runtime, display};
    testsupport::StartedBodies bodies;

    HeadlessUser()
    {
        data::setProgramEndHandler([](int status) { throw ProgramEnded(status); });
    }
    ~HeadlessUser()
    {
        bodies.expectAllFinished();
        data::setProgramEndHandler(nullptr);
    }

    // Runs body on a logical thread until everything waits.
    void start(std::function<void()> body, BodyEnd end = BodyEnd::Finishes,
               std::source_location where = std::source_location::current())
    {
        runtime.START(bodies.track(std::move(body), end, where));
        user.run();
    }
    bool boxWaiting() const { return user.messageWaiting(); }
    const platform::MessageRequest& box() const { return user.message(); }
    // Answers the waiting box; returns the status when the program ended.
    int answerEnds(int value)
    {
        try {
            user.answer(value);
        } catch (const ProgramEnded& e) {
            return e.status;
        }
        return -1;
    }
};

}  // namespace shelltest
