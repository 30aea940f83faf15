// Helpers shared by the shell tests: a headless user, and a program end
// that throws instead of ending the test process.
#pragma once

#include "data/program_halt.h"

#include "platform/windows/headless_driver.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace shelltest {

// Thrown by the test's end handler where the program would have ended.
struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int s) : std::runtime_error("program ended"), status(s) {}
    int status;
};

// A headless display, its runtime and a driver acting as the user; while it
// lives, an end of the program throws ProgramEnded out of the driver's
// action that led to it.
struct HeadlessUser {
    platform::HeadlessDisplay display;
    platform::Runtime runtime{display};
    platform::Driver user{runtime, display};

    HeadlessUser()
    {
        data::setProgramEndHandler([](int status) { throw ProgramEnded(status); });
    }
    ~HeadlessUser() { data::setProgramEndHandler(nullptr); }

    // Runs body on a logical thread until everything waits.
    void start(std::function<void()> body)
    {
        runtime.START(std::move(body));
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
