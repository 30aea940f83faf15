// The progress window of a run that goes on by itself between its events
// (a pack on a thread of its own), driven as its user would: once the run
// can no longer be given up the window says so, its Cancel is done and
// nothing closes it before the run's end; given up before that, it says it
// is being cancelled and stays until the run has ended, which it then tells
// as it is.
#include "ui/run_progress.h"

#include "platform/windows/headless_driver.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <optional>

using namespace platform;

namespace {

constexpr const char* Title = "Processing Records";

struct RunGoingOnByItself : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};

    // The run as its thread would leave it between the window's events.
    bool ended = false, pastCancel = false, givenUp = false;
    std::optional<bool> cancelled;   // the window's answer, once it has closed

    void SetUp() override { openWindow(); }
    // The run starts with its window.
    void openWindow()
    {
        ended = pastCancel = givenUp = false;
        cancelled.reset();
        runtime.START([this] {
            cancelled = ui::runProgressWindow("Packing the asset file",
                                              {.start = [] {},
                                               .slice = [](TimeSlice&) {},
                                               .cancel =
                                                   [this] {
                                                       if (!ended && !pastCancel) givenUp = true;
                                                   },
                                               .ended = [this] { return ended; },
                                               .completed = [this] { return ended && !givenUp; },
                                               .pastCancel = [this] { return pastCancel; }});
        });
        user.run();
        ASSERT_TRUE(user.hasWindow(Title));
    }
    DriverWindow window() { return user.window(Title); }
    std::string said() { return window().read("?ProgressPctText"); }
    // Every way its user would close it.
    void triesToCloseIt()
    {
        window().key(Key::Esc);
        window().close();
        user.fireTimers();
    }
};

TEST_F(RunGoingOnByItself, PastItsCancelTheWindowSaysSoAndStaysToTheEnd)
{
    user.fireTimers();
    EXPECT_EQ(said(), "");
    EXPECT_TRUE(window().enabled("?ProgressCancel"));

    pastCancel = true;
    user.fireTimers();
    EXPECT_EQ(said(), "It can no longer be cancelled.");
    EXPECT_FALSE(window().enabled("?ProgressCancel"));
    triesToCloseIt();
    EXPECT_TRUE(user.hasWindow(Title)) << "nothing closes it before its end";
    EXPECT_FALSE(givenUp);

    ended = true;
    user.fireTimers();
    EXPECT_FALSE(user.hasWindow(Title));
    ASSERT_TRUE(cancelled.has_value());
    EXPECT_FALSE(*cancelled) << "not given up";
}

TEST_F(RunGoingOnByItself, GivenUpBeforeTheWindowSaysItIsCancellingAndStaysToTheEnd)
{
    // By its Cancel, by Escape, by its close box: each gives the run up.
    for (const int way : {0, 1, 2}) {
        SCOPED_TRACE(way);
        if (way > 0) ASSERT_NO_FATAL_FAILURE(openWindow());
        if (way == 0) window().press("?ProgressCancel");
        else if (way == 1) window().key(Key::Esc);
        else window().close();
        EXPECT_TRUE(givenUp);
        EXPECT_EQ(said(), "Cancelling ...");
        EXPECT_FALSE(window().enabled("?ProgressCancel"));
        triesToCloseIt();
        EXPECT_TRUE(user.hasWindow(Title)) << "it stays until the run has ended";

        ended = true;
        user.fireTimers();
        EXPECT_FALSE(user.hasWindow(Title));
        ASSERT_TRUE(cancelled.has_value());
        EXPECT_TRUE(*cancelled);
    }
}

// Given up in the moment before its last part began: the window then says
// that it can no longer be cancelled, and the run ends as it ends.
TEST_F(RunGoingOnByItself, GivenUpTooLateTheWindowSaysItCanNoLongerBeCancelled)
{
    window().press("?ProgressCancel");
    ASSERT_EQ(said(), "Cancelling ...");
    pastCancel = true;
    user.fireTimers();
    EXPECT_EQ(said(), "It can no longer be cancelled.");
    EXPECT_TRUE(user.hasWindow(Title));
    ended = true;
    user.fireTimers();
    EXPECT_FALSE(user.hasWindow(Title));
}

}  // namespace
