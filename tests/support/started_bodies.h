// Bodies a test runs on logical threads, and the check that each of them
// ran to its end.
//
// A body that waits (for a message box, a window's input) returns control to
// the test; if nothing ever answers, the rest of the body silently never runs
// and its checks with it. StartedBodies wraps each body so that its end is
// recorded, and expectAllFinished() fails the running test for every body
// that did not end, naming the line that started it. A body ends when it
// returns or when an exception leaves it (the program ending, a failure the
// test sees from the driver); a body the test means to leave waiting is
// started with BodyEnd::MayStayWaiting.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <source_location>
#include <vector>

namespace testsupport {

enum class BodyEnd {
    Finishes,         // must return (or leave by an exception) before the check
    MayStayWaiting,   // the test leaves it waiting on purpose
};

class StartedBodies {
public:
    // The body to start in its place: the same code, recording its end.
    std::function<void()> track(std::function<void()> body, BodyEnd end, std::source_location where)
    {
        auto state = std::make_shared<State>(State{end, where});
        started_.push_back(state);
        return [body = std::move(body), state] {
            try {
                body();
            } catch (...) {
                state->ended = true;
                throw;
            }
            state->ended = true;
        };
    }

    // How many bodies are tracked: where a later check may start.
    std::size_t count() const { return started_.size(); }

    // Fails the running test once for each body from number `from` on
    // (0: every one) that must finish and has not; forgets those checked.
    void expectAllFinished(std::size_t from = 0)
    {
        for (std::size_t i = from; i < started_.size(); ++i) {
            const State& s = *started_[i];
            if (!s.ended && s.end == BodyEnd::Finishes)
                ADD_FAILURE_AT(s.where.file_name(), static_cast<int>(s.where.line()))
                    << "a body started here never finished: it still waits (for a message box or a "
                       "window), so its code after the wait, checks included, did not run";
        }
        if (from < started_.size()) started_.resize(from);
    }

private:
    struct State {
        BodyEnd end;
        std::source_location where;
        bool ended = false;
    };
    std::vector<std::shared_ptr<State>> started_;
};

}  // namespace testsupport
