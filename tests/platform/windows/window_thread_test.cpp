// Input to a window runs as the window's own logical thread, wherever it
// comes from: between the threads (where the display and the driver report
// it) or inside another thread (a display callback fired while that thread
// ran). A variable that finds its storage by thread, a list whose rows are
// found so, and the error state are the window's; what was current before
// is current again afterwards.
#include "platform/windows/headless_driver.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "platform/windows/window_thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A "buffer" found per call by the running thread, as a THREAD file's is.
PerThread<std::string> notes;

// A form whose entry, text box and list all reach `notes` per call; a
// stored value sets the error state (as a failing field write would).
void NotesForm(const std::string& title, std::vector<std::string>& log)
{
    notes.get() = "stored on " + std::to_string(THREAD());
    const auto bound = USE([] { return notes.get(); },
                           [](const std::string& v) {
                               notes.get() = v;
                               setError(err::RecordNotFound);
                           });
    auto rows = std::make_shared<FunctionListSource>([] { return 1; }, [](int, int) { return notes.get(); });
    Window w(WINDOW(title).controls({
        ENTRY("@s30").name("?Entry").use(bound),
        TEXT().name("?Text").use(bound),
        LIST().name("?List").format("80L@s30@").from(rows),
        BUTTON("&Other").name("?Other"),
    }));
    w.OPEN();
    while (w.ACCEPT()) {
        if (EVENT() == Event::Accepted && FIELD() != w.FEQ("?Other"))
            log.push_back(title + " accepted, error " + std::to_string(ERRORCODE()) + " on " + std::to_string(THREAD()));
        if (EVENT() == Event::User) w.DISPLAY();
    }
}

struct WindowThread : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    std::vector<std::string> log;

    void SetUp() override
    {
        runtime.START([this] { NotesForm("First", log); });
        runtime.START([this] { NotesForm("Second", log); });
        user.run();
        ASSERT_EQ(user.window("Second").window().thread(), 2);
    }
};

TEST_F(WindowThread, InputFromBetweenTheThreadsReachesTheWindowsOwnStorage)
{
    DriverWindow second = user.window("Second");
    second.type("?Entry", "typed on two");
    EXPECT_EQ(notes.get(2), "typed on two");
    EXPECT_EQ(notes.get(1), "stored on 1") << "the first thread's buffer is left alone";
    second.type("?Text", "noted on two");
    EXPECT_EQ(notes.get(2), "noted on two");
    EXPECT_EQ(notes.get(1), "stored on 1");
    // The list's rows as the driver (and the display) reads them: the window's.
    EXPECT_EQ(second.rows("?List"), std::vector<std::string>{"noted on two"});
    EXPECT_EQ(user.window("First").rows("?List"), std::vector<std::string>{"stored on 1"});
    // The failure the write set is the window's thread's, seen by its code;
    // the process's own state, current between the threads, stays clean.
    EXPECT_EQ(log, (std::vector<std::string>{"Second accepted, error 35 on 2", "Second accepted, error 35 on 2"}));
    EXPECT_EQ(THREAD(), 1);
    EXPECT_EQ(ERRORCODE(), 0);
}

TEST_F(WindowThread, InputReportedInsideAnotherThreadReachesItsWindowAndLeavesThatThreadAsItWas)
{
    // The first thread runs when a display callback reports input to the
    // second's window (a window closing moves the keyboard out of an entry).
    Window& second = user.window("Second").window();
    int threadAfter = 0, errorAfter = -1;
    runtime.START([&] {
        setError(err::FileNotFound);
        WindowInput(second).text(second.FEQ("?Entry"), "left on two");
        WindowInput(second).accept(second.FEQ("?Entry"));
        threadAfter = THREAD();
        errorAfter = ERRORCODE();
    });
    user.run();
    EXPECT_EQ(notes.get(2), "left on two");
    EXPECT_EQ(notes.get(1), "stored on 1");
    EXPECT_EQ(threadAfter, 3);
    EXPECT_EQ(errorAfter, err::FileNotFound) << "the reporting thread's own state is current again";
}

TEST_F(WindowThread, ARedisplayKeepsTextTypedAndNotYetAccepted)
{
    Window& first = user.window("First").window();
    const int entry = first.FEQ("?Entry"), text = first.FEQ("?Text");
    WindowInput(first).focus(text);
    WindowInput(first).text(text, "half a note");
    WindowInput(first).text(text, "half a note, typed on");
    runtime.POST(Event::User, 0, 1);   // the window redisplays (as on regaining the focus)
    user.run();
    EXPECT_EQ(first.control(text)->screen, "half a note, typed on");
    EXPECT_EQ(notes.get(1), "stored on 1") << "nothing is accepted by a redisplay";
    // Leaving it accepts what was typed.
    WindowInput(first).focus(first.FEQ("?Other"));
    user.run();
    EXPECT_EQ(notes.get(1), "half a note, typed on");

    // The program giving the variable another value shows that value.
    WindowInput(first).focus(entry);
    WindowInput(first).text(entry, "typed over");
    notes.get(1) = "set by the program";
    runtime.POST(Event::User, 0, 1);
    user.run();
    EXPECT_EQ(first.control(entry)->screen, "set by the program");
    EXPECT_FALSE(first.control(entry)->changed);
}

TEST(AsWindowThreadAlone, AWindowWithoutALiveThreadChangesNothing)
{
    HeadlessDisplay display;
    Runtime runtime(display);
    Window w(WINDOW("Outside"));
    w.OPEN();   // opened outside every thread: it has none
    setError(err::AccessDenied);
    {
        const AsWindowThread as(w);
        EXPECT_EQ(THREAD(), 1);
        EXPECT_EQ(ERRORCODE(), err::AccessDenied);
    }
    clearError();
}

}  // namespace
}  // namespace platform
