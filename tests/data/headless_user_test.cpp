// The headless user's own promise: a test whose body was left waiting
// fails, so checks after an unexpected message box cannot be skipped quietly.
#include "data_test_support.h"

#include "platform/windows/message_box.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace shelltest;
using namespace platform;

namespace {

// A body stopped by a box that nobody answers: before the check, the test
// ended green with the EXPECT after MESSAGE never run.
TEST(HeadlessUser, ABodyLeftWaitingForABoxFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(
        {
            HeadlessUser u;
            u.start([] {
                MESSAGE("Unexpected", "Surprise");
                ADD_FAILURE() << "not reached while the box waits";
            });
        },
        "never finished");
}

TEST(HeadlessUser, ABodyThatFinishesOrIsAllowedToWaitPasses)
{
    HeadlessUser u;
    bool after = false;
    u.start([&] {
        MESSAGE("Expected", "Question", Icon::Question, Button::Yes | Button::No);
        after = true;
    });
    ASSERT_TRUE(u.boxWaiting());
    u.user.answer(Button::Yes);
    EXPECT_TRUE(after);

    u.start([] { MESSAGE("Left open", "On purpose"); }, BodyEnd::MayStayWaiting);
    EXPECT_TRUE(u.boxWaiting());
}

// A body the program's end cut short has ended: the test sees the end.
TEST(HeadlessUser, AProgramEndEndsTheBody)
{
    HeadlessUser u;
    u.start([] {
        if (MESSAGE("Stop?", "End", Icon::Question, Button::Yes | Button::No) == Button::Yes)
            data::EndProgram(3);
    });
    EXPECT_EQ(u.answerEnds(Button::Yes), 3);
}

}  // namespace
