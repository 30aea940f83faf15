// Logical threads: START, switching in ACCEPT, POST to thread numbers,
// per-thread state.
#include "platform/windows/headless_driver.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/system/paths.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {
namespace {

struct ThreadsTest : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    std::vector<std::string> log;
};

// A window that logs each press of its button and each event posted to it.
void Counter(std::vector<std::string>& log, const std::string& title)
{
    Window w(WINDOW(title).mdi().controls({BUTTON("&Count").name("?Count")}));
    w.OPEN();
    // THREAD() returns the logical thread number the procedure runs on.
    log.push_back(title + " opened on " + std::to_string(THREAD()));
    while (w.ACCEPT()) {
        if (EVENT() == Event::Accepted) log.push_back(title + " count");
        if (EVENT() >= Event::User) log.push_back(title + " user " + std::to_string(EVENT() - Event::User));
        // Stubborn answers CloseWindow with CYCLE, so its loop goes on and the window stays open.
        if (EVENT() == Event::CloseWindow && title == "Stubborn") {
            log.push_back("Stubborn refuses");
            CYCLE();
        }
    }
    log.push_back(title + " closed");
}

TEST_F(ThreadsTest, TwoThreadsInterleaveTheirEvents)
{
    // START returns the new thread's number, counting from 1.
    int a = runtime.START([&] { Counter(log, "A"); }, 25000);
    int b = runtime.START([&] { Counter(log, "B"); }, 25000);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // Pumps until every thread waits in ACCEPT.
    user.run();
    user.window("A").press("?Count");
    user.window("B").press("?Count");
    user.window("A").press("?Count");
    // Closing B ends its loop and its procedure, which frees thread number 2.
    user.window("B").close();
    user.window("A").press("?Count");
    std::vector<std::string> want{"A opened on 1", "B opened on 2", "A count", "B count", "A count", "B closed", "A count"};
    EXPECT_EQ(log, want);
    EXPECT_TRUE(runtime.alive(1));
    EXPECT_FALSE(runtime.alive(2));
    // A freed number is given again.
    EXPECT_EQ(runtime.START([&] { Counter(log, "C"); }), 2);
}

TEST_F(ThreadsTest, PostToThreadNumbersReachesTheirWindows)
{
    runtime.START([&] {
        Window w(WINDOW("Main").controls({BUTTON("&Close others").name("?CloseOthers")}));
        w.OPEN();
        while (w.ACCEPT()) {
            if (EVENT() == Event::OpenWindow) {
                // Threads started from thread 1 take numbers 2 and 3 in order. They run only once
                // Main waits again.
                START([&] { Counter(log, "Plain"); });
                START([&] { Counter(log, "Stubborn"); });
            }
            if (EVENT() == Event::Accepted) {
                // POST with a thread number sends the event to that thread's window. "Plain user
                // 7" is logged before "Plain closed", so posts to one thread arrive in order.
                POST(Event::User + 7, 0, 2);
                // Plain ends at its CloseWindow, Stubborn refuses through CYCLE, and numbers that
                // have no thread are ignored.
                for (int n = 2; n <= MaxLogicalThreads; ++n) POST(Event::CloseWindow, 0, n);   // no thread: ignored
            }
        }
    });
    user.run();
    ASSERT_TRUE(user.hasWindow("Plain"));
    user.window("Main").press("?CloseOthers");
    EXPECT_FALSE(user.hasWindow("Plain"));
    EXPECT_TRUE(user.hasWindow("Stubborn"));
    std::vector<std::string> want{"Plain opened on 2", "Stubborn opened on 3", "Plain user 7", "Plain closed",
                                  "Stubborn refuses"};
    EXPECT_EQ(log, want);
}

// A browse that opens its form on its own thread (the form modal to it);
// a form that refuses stays open at the first CloseWindow.
void BrowseWithForm(std::vector<std::string>& log, const std::string& title, bool formRefuses)
{
    Window browse(WINDOW(title + " browse").mdi().controls({BUTTON("&Change").name("?Change")}));
    browse.OPEN();
    while (browse.ACCEPT()) {
        if (EVENT() == Event::Accepted) {
            // The form runs its own ACCEPT loop inside the browse's loop on the same thread. The
            // browse gets no events until the form's loop ends.
            Window form(WINDOW(title + " form"));
            form.OPEN();
            // The flag is reset after the first refusal, so a later close is taken.
            bool refuse = formRefuses;   // the first close only
            while (form.ACCEPT())
                if (EVENT() == Event::CloseWindow && refuse) {
                    log.push_back(title + " form refuses");
                    refuse = false;
                    CYCLE();
                }
            log.push_back(title + " form closed");
        }
    }
    log.push_back(title + " browse closed");
}

TEST_F(ThreadsTest, AThreadClosedWholeClosesEveryWindowTopFirstUntilOneRefuses)
{
    runtime.START([&] { Counter(log, "Main"); });
    runtime.START([&] { BrowseWithForm(log, "Assets", false); });
    runtime.START([&] { BrowseWithForm(log, "Groups", true); });
    user.run();
    user.window("Assets browse").press("?Change");
    user.window("Groups browse").press("?Change");
    // Threads 2 and 3 each have a form open over their browse. A thread's windows close top first,
    // and Groups form refuses, so the closing stops there and Groups browse stays open.
    for (int n = 1; n <= MaxLogicalThreads; ++n)
        if (n != 1) runtime.closeThread(n);   // threads without windows ignore it
    user.run();
    EXPECT_FALSE(user.hasWindow("Assets form"));
    EXPECT_FALSE(user.hasWindow("Assets browse")) << "the browse under the form closes too";
    EXPECT_TRUE(user.hasWindow("Groups form"));
    EXPECT_TRUE(user.hasWindow("Groups browse")) << "a window that stays open keeps those beneath it";
    EXPECT_TRUE(user.hasWindow("Main"));
    EXPECT_EQ(log, (std::vector<std::string>{"Main opened on 1", "Assets form closed", "Assets browse closed",
                                             "Groups form refuses"}));
    // The refusal ended that closing: the form closed later leaves its browse open.
    user.window("Groups form").close();
    EXPECT_TRUE(user.hasWindow("Groups browse"));
}

void Greeter(std::vector<std::string>* log, std::string who, int times)
{
    for (int i = 0; i < times; ++i) log->push_back("hello " + who);
}

TEST_F(ThreadsTest, StartPassesArguments)
{
    // START can pass arguments on to the procedure. It returns 1 because no thread exists yet.
    EXPECT_EQ(runtime.START(Greeter, 25000, &log, std::string("TARVEL"), 2), 1);
    user.run();
    EXPECT_EQ(log, (std::vector<std::string>{"hello TARVEL", "hello TARVEL"}));
}

TEST_F(ThreadsTest, AStartedThreadRunsOnlyWhenItsStarterWaits)
{
    std::string shared = "before";
    runtime.START([&] {
        Window w(WINDOW("Starter"));
        w.OPEN();
        // The new thread does not run at START. It runs only when its starter waits in ACCEPT, by
        // which time shared holds "after".
        START([&] { log.push_back("new thread sees " + shared); });
        shared = "after";   // set after START, still seen by the new thread
        while (w.ACCEPT()) {}
    });
    user.run();
    EXPECT_EQ(log, std::vector<std::string>{"new thread sees after"});
}

TEST_F(ThreadsTest, EachThreadHasItsOwnErrorStateAndStorage)
{
    // PerThread keeps a separate value for each logical thread, so thread Two reads an empty
    // string.
    static PerThread<std::string> buffer;
    runtime.START([&] {
        Window w(WINDOW("One"));
        w.OPEN();
        // The expected log shows this code as 33.
        setError(err::RecordNotAvailable);
        buffer.get() = "one";
        while (w.ACCEPT())
            if (EVENT() == Event::User) log.push_back("one sees " + std::to_string(ERRORCODE()) + " " + buffer.get());
    });
    runtime.START([&] {
        Window w(WINDOW("Two"));
        w.OPEN();
        // Two runs while One waits, yet it sees neither One's error nor its buffer.
        log.push_back("two sees " + std::to_string(ERRORCODE()) + " '" + buffer.get() + "'");
        setError(err::FileNotFound);
        while (w.ACCEPT()) {}
    });
    user.run();
    // The post wakes thread 1, which still sees its own error and buffer even though Two set
    // FileNotFound.
    runtime.POST(Event::User, 0, 1);
    user.run();
    EXPECT_EQ(log, (std::vector<std::string>{"two sees 0 ''", "one sees 33 one"}));
    // Outside any thread, ERRORCODE reads the process's own state, which no thread touched.
    EXPECT_EQ(ERRORCODE(), 0);   // between threads: the process's own state
}

TEST_F(ThreadsTest, AtMostSixtyFourThreads)
{
    // Once every number from 1 to MaxLogicalThreads is taken, the next START fails and returns 0.
    for (int n = 1; n <= MaxLogicalThreads; ++n) ASSERT_EQ(runtime.START([] {}), n);
    EXPECT_EQ(runtime.START([] {}), 0);
    user.run();
    // The empty procedures finish during run and leave no thread behind.
    EXPECT_EQ(runtime.threadCount(), 0);
}

TEST_F(ThreadsTest, AProcedureFailureReachesTheCallerOfPump)
{
    runtime.START([] { throw std::runtime_error("procedure failed"); });
    // The exception thrown in the procedure propagates out of run, and the thread is removed.
    EXPECT_THROW(user.run(), std::runtime_error);
    EXPECT_EQ(runtime.threadCount(), 0);
}

TEST_F(ThreadsTest, WaitingOutsideAThreadIsAnError)
{
    Window w(WINDOW("Nowhere"));
    w.OPEN();
    w.ACCEPT();   // the OpenWindow event is there at once
    // The first ACCEPT returned at once with OpenWindow. A second one would have to wait, but
    // outside a logical thread nothing can switch, so it throws std::logic_error.
    EXPECT_THROW(w.ACCEPT(), std::logic_error);
}

TEST(ThreadsEnd, ARuntimeEndedWithThreadsWaitingClosesTheirWindows)
{
    HeadlessDisplay display;
    std::vector<std::string> log;
    {
        Runtime runtime(display);
        runtime.START([&] { Counter(log, "Left open"); });
        // The runtime is destroyed while its thread waits in ACCEPT. The thread is unwound, so
        // Counter never logs "closed" and no runtime remains current.
        runtime.pump();
    }
    EXPECT_EQ(log, std::vector<std::string>{"Left open opened on 1"});   // unwound: no "closed" line
    EXPECT_EQ(Runtime::current(), nullptr);
}


// Each thread has its own current directory: a thread starts in its
// starter's, and a change on one thread is never seen by another (a window
// left open elsewhere keeps naming files in its own directory).
TEST_F(ThreadsTest, CurrentDirectoryIsEachThreadsOwn)
{
    testsupport::ScratchDir scratch;
    std::filesystem::create_directories(scratch.file("Data/Reg"));
    const std::string data = scratch.file("Data");
    const std::filesystem::path processDirectory = std::filesystem::current_path();
    std::string seenByOther, otherStartedIn, afterWait;

    runtime.START([&] {
        // The change is made before START, so the new thread begins in data.
        SETPATH(data);
        START([&] {
            otherStartedIn = PATH();
            Window w(WINDOW("Other").mdi());
            w.OPEN();
            while (w.ACCEPT())
                if (EVENT() == Event::Accepted || EVENT() >= Event::User) seenByOther = PATH();
        });
        // The relative "Reg" resolves against this thread's own directory, giving data/Reg. Thread
        // 2, already started, keeps data.
        SETPATH("Reg");
        Window w(WINDOW("Register").mdi().controls({BUTTON("&Go").name("?Go")}));
        w.OPEN();
        while (w.ACCEPT())
            if (EVENT() == Event::Accepted) afterWait = PATH();
    });
    user.run();
    user.window("Register").press("?Go");
    // The test posts from outside any thread to thread 2, which then records the directory it
    // sees.
    POST(Event::User, 0, 2);
    user.run();

    EXPECT_EQ(otherStartedIn, std::filesystem::path(data).string());
    EXPECT_EQ(seenByOther, std::filesystem::path(data).string());
    EXPECT_EQ(afterWait, (std::filesystem::path(data) / "Reg").string());
    EXPECT_EQ(std::filesystem::current_path(), processDirectory) << "the process's own never changes";
}

}  // namespace
}  // namespace platform
