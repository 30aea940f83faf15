// The end signals once the event loop has returned: one caught while the
// program was on its way out is not lost (the process ends killed by it as
// the loop would have ended it), and one sent later ends the process by its
// default action at once. Each case runs in a child process, which the
// signal ends.
#include "tests/support/child_process.h"

#include "platform/qt/qt_end_signals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <csignal>
#include <optional>

namespace {

using testsupport::Child;

TEST(EndSignalsQt, ASignalAfterTheEventLoopHasReturnedEndsTheProcessByIt)
{
    const struct {
        const char* name;
        bool beforeTheEnd;   // sent while the signals are caught, else after
        int signal;
    } cases[] = {
        {"SIGTERM caught, not yet taken", true, SIGTERM},
        {"SIGHUP caught, not yet taken", true, SIGHUP},
        {"SIGTERM once released", false, SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Child child([&c](Child&) {
            int argc = 1;
            char name[] = "end-signals";
            char* argv[] = {name, nullptr};
            QCoreApplication app(argc, argv);
            {
                std::optional<platform::qt::QtEndSignals> caught(std::in_place);
                // No event loop looks at the pipe any more.
                if (c.beforeTheEnd) ::raise(c.signal);
                caught.reset();
            }
            if (!c.beforeTheEnd) ::raise(c.signal);
            return 0;   // the signal was swallowed
        });
        ASSERT_TRUE(child.started());
        EXPECT_EQ(child.wait(), -c.signal);
    }
}

}  // namespace
