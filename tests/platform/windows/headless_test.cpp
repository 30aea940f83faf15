// The test driver refuses what a user could not do, and says why.
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

struct HeadlessTest : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};

    void SetUp() override
    {
        // The program opens the window and loops in ACCEPT. The test acts on it through user, and
        // each action lets the program run until it waits again.
        runtime.START([] {
            Window w(WINDOW("Driven").controls({
                ENTRY("@s5").name("?Ro").readOnly(),
                ENTRY("@s5").name("?Off").disable(),
                ENTRY("@s5").name("?Hidden").hide(),
                BUTTON("Ask").name("?Ask"),
            }));
            w.OPEN();
            while (w.ACCEPT())
                if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Ask")) MESSAGE("Unexpected", "Surprise");
        });
        // Runs the program until it waits in ACCEPT, so the window is open before each test
        // starts.
        user.run();
    }

    // Returns the DriverError's message, or "no failure" if the action does not throw. Any other
    // exception passes through.
    static std::string failure(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const DriverError& e) {
            return e.what();
        }
        return "no failure";
    }
};

TEST_F(HeadlessTest, ActionsAUserCouldNotDoFailClearly)
{
    auto w = user.window("Driven");
    struct Case { std::function<void()> action; std::string message; };
    const std::vector<Case> cases{
        {[&] { user.window("Missing"); }, "no open window titled \"Missing\"; open: \"Driven\""},
        {[&] { w.press("?Nope"); }, "window \"Driven\" has no control ?Nope"},
        {[&] { w.type("?Off", "x"); }, "control ?Off is disabled"},
        {[&] { w.type("?Hidden", "x"); }, "control ?Hidden is hidden"},
        {[&] { w.type("?Ro", "x"); }, "control ?Ro is read-only"},
        {[&] { user.answer(Button::OK); }, "no message box is waiting"},
        {[&] { user.choose(1); }, "no popup menu is waiting"},
    };
    for (auto& c : cases) EXPECT_EQ(failure(c.action), c.message);
}

TEST_F(HeadlessTest, AClosedWindowFailsClearly)
{
    auto w = user.window("Driven");
    w.close();
    EXPECT_EQ(failure([&] { w.press("?Ask"); }), "window \"Driven\" is closed");
}

TEST_F(HeadlessTest, AnUnexpectedMessageBoxFailsTheNextAction)
{
    auto w = user.window("Driven");
    w.press("?Ask");
    // The waiting box blocks every further action. The message gives the box's title, then its
    // text: MESSAGE took the text "Unexpected" first and the title "Surprise" second.
    EXPECT_EQ(failure([&] { w.press("?Ask"); }), "a message box waits for an answer: \"Surprise\": \"Unexpected\"");
    EXPECT_THROW(user.expectNothingWaiting(), DriverError);
    // Answering the box lets the program go back to ACCEPT, after which nothing is waiting.
    user.answer(Button::OK);
    EXPECT_NO_THROW(user.expectNothingWaiting());
}

}  // namespace
}  // namespace platform
