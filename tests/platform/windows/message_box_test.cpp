// Message boxes, the stop box, BEEP and SETCURSOR through the headless driver.
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace platform {
namespace {

// Members are built in declaration order, so the display exists before the runtime and driver that
// are bound to it.
struct MessageBoxTest : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
};

TEST_F(MessageBoxTest, ButtonsAreShownInOrderAndAnswersAreTheirValues)
{
    // Each case gives the buttons mask passed to MESSAGE, the button values expected in the order
    // shown, and the value the test presses. The shown lists run in ascending value, so
    // Yes+No+Cancel (2+4+64) shows {2, 4, 64}.
    struct Case { int buttons; std::vector<int> shown; int press; };
    const std::vector<Case> cases{
        {Button::OK, {1}, Button::OK},
        {Button::Yes + Button::No, {2, 4}, Button::No},
        {Button::Yes + Button::No + Button::Cancel, {2, 4, 64}, Button::Cancel},
        {Button::Retry + Button::Cancel, {16, 64}, Button::Retry},
        {Button::Abort + Button::Ignore, {8, 32}, Button::Ignore},
        {Button::OK + Button::Cancel, {1, 64}, Button::OK},
    };
    for (const Case& c : cases) {
        int got = -1;
        // START only queues the procedure. It runs when user.run() pumps, and MESSAGE then holds
        // that thread until the driver answers.
        runtime.START([&] { got = MESSAGE("Line one|Line two", "Title", Icon::Question, c.buttons); });
        user.run();
        ASSERT_TRUE(user.messageWaiting()) << c.buttons;
        EXPECT_EQ(user.message().buttonValues(), c.shown) << c.buttons;
        EXPECT_EQ(user.message().defaultButton, c.shown.front()) << "no default given: the first button";
        // A "|" in the text splits it into lines.
        EXPECT_EQ(user.message().lines(), "Line one\nLine two");
        // Answering resumes the waiting thread, and MESSAGE returns the value of the button
        // pressed.
        user.answer(c.press);
        EXPECT_EQ(got, c.press) << c.buttons;
    }
}

TEST_F(MessageBoxTest, OwnLabelsAnswerWithTheirNumber)
{
    int got = 0;
    // With labels given as a string, the buttons are numbered by position, so "Yes" is 1 and "No"
    // is 2. The last argument makes the second button the default.
    runtime.START([&] { got = MESSAGE("Delete it?", "", Icon::None, std::string("Yes|No"), 2); });
    user.run();
    EXPECT_EQ(user.message().buttonLabel(1), "Yes");
    EXPECT_EQ(user.message().defaultButton, 2);
    // Only two labels exist, so 3 names no button: the driver throws and the box keeps waiting.
    EXPECT_THROW(user.answer(3), DriverError);
    user.answer(2);
    EXPECT_EQ(got, 2);
}

TEST_F(MessageBoxTest, ABoxBlocksOnlyItsOwnThread)
{
    std::vector<std::string> log;
    runtime.START([&] {
        Window w(WINDOW("Asker").controls({BUTTON("Ask").name("?Ask")}));
        w.OPEN();
        while (w.ACCEPT())
            if (EVENT() == Event::Accepted) log.push_back("answer " + std::to_string(MESSAGE("Sure?", "Q", Icon::Question, Button::Yes + Button::No)));
    });
    runtime.START([&] {
        Window w(WINDOW("Other").controls({BUTTON("Go").name("?Go")}));
        w.OPEN();
        while (w.ACCEPT())
            if (EVENT() == Event::Accepted) log.push_back("other works");
    });
    user.run();
    user.window("Asker").press("?Ask");
    EXPECT_TRUE(display.isBlocked(user.window("Asker").window()));
    // The test did not answer: the driver says so instead of acting.
    EXPECT_THROW(user.window("Other").press("?Go"), DriverError);
    // The other thread still runs events that reach it.
    WindowInput(user.window("Other").window()).press(user.window("Other").feq("?Go"));
    // The Other thread's press is pumped while Asker's box still waits, so "other works" is logged
    // before the answer.
    user.run();
    user.answer(Button::Yes);
    EXPECT_FALSE(display.isBlocked(user.window("Asker").window()));
    // Yes has the value 2, hence "answer 2".
    EXPECT_EQ(log, (std::vector<std::string>{"other works", "answer 2"}));
}

TEST_F(MessageBoxTest, StopBoxIgnoreReturnsAndAbortHalts)
{
    int halted = -1;
    // The handler records the status and throws, so a halting STOP never returns and the thread
    // unwinds.
    setHaltHandler([&](int status) { halted = status; throw std::runtime_error("halted"); });
    bool after = false;
    // Ignore on the first STOP lets it return and sets after. The second STOP is answered with
    // Abort.
    runtime.START([&] { STOP("Error writing"); after = true; STOP("Again"); });
    user.run();
    EXPECT_EQ(user.message().caption, "Stop");
    EXPECT_EQ(user.message().icon, Icon::Hand);
    user.answer(Button::Ignore);
    EXPECT_TRUE(after);
    // The handler's exception leaves the resumed thread and comes out of the answer call.
    EXPECT_THROW(user.answer(Button::Abort), std::runtime_error);
    EXPECT_EQ(halted, 1);
    // The captured halted is a local of this test, so a handler that writes it must not outlive
    // the test.
    setHaltHandler([](int) {});
}

TEST_F(MessageBoxTest, BeepAndCursor)
{
    runtime.START([] { BEEP(); SETCURSOR(Cursor::Wait); });
    user.run();
    EXPECT_EQ(user.beeps(), 1);
    EXPECT_EQ(user.cursor(), Cursor::Wait);
    // SETCURSOR with no argument clears the cursor, which the driver reads as an empty string.
    runtime.START([] { SETCURSOR(); });
    user.run();
    EXPECT_EQ(user.cursor(), "");
}

}  // namespace
}  // namespace platform
