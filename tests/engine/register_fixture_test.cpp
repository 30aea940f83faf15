// The register fixture's promise: code run with onThread either finishes or
// fails the test, so the checks it holds cannot be skipped quietly.
#include "tests/engine/register_fixture.h"

#include "platform/windows/window.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace platform;
using namespace engine_test;

namespace {

using FixtureChecks = RegisterFixture;

// Before the check, code stopped by its own window passed without a word.
TEST_F(FixtureChecks, CodeLeftWaitingOnAWindowFailsTheTest)
{
    bool reached = false;
    EXPECT_NONFATAL_FAILURE(onThread([&] {
                                Window w(WINDOW("Left open").controls({BUTTON("OK").name("?OK")}));
                                w.OPEN();
                                while (w.ACCEPT()) {
                                }
                                reached = true;
                            }),
                            "never finished");
    EXPECT_FALSE(reached);
}

TEST_F(FixtureChecks, AnUnexpectedBoxFailsTheTestAndIsAnswered)
{
    bool reached = false;
    EXPECT_NONFATAL_FAILURE(onThread([&] {
                                MESSAGE("Surprise", "Unexpected");
                                reached = true;
                            }),
                            "unexpected message: Unexpected: Surprise");
    EXPECT_TRUE(reached) << "answered, the code goes on to its end";
}

}  // namespace
