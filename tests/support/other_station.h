// The other station of a two-station test: a forked child running the same
// program code headless, which does one step per line it is sent and
// answers each with a line. It is forked before this process opens any
// data file, so the two share nothing but the directories. Each waits for
// the other's line (an answer, the next step) until the other is gone or
// the tests' hang limit has passed (hang_limit.h): a loaded machine makes
// a step slower, never a failure. "q" ends the child, which runs its quit
// step first and says "bye"; kill() ends it at once.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/hang_limit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

class OtherStation {
public:
    // `step` answers one step in the child; `quit` runs there before it ends.
    OtherStation(const std::function<std::string(const std::string&)>& step, const std::function<void()>& quit)
        : child_([step, quit](Child& self) {
              for (;;) {
                  const std::string line = self.receiveLine(hangLimit());
                  if (line == "<no answer>") return 1;
                  if (line == "q") {
                      quit();
                      self.sendLine("bye");
                      return 0;
                  }
                  self.sendLine(step(line));
              }
          })
    {
    }
    bool started() const { return child_.started(); }

    // Asks for one step and gives the answer ("<no answer>" when none came).
    std::string ask(const std::string& step)
    {
        child_.sendLine(step);
        return child_.receiveLine(hangLimit());
    }
    // Ends the child: it says "bye" and ends with status 0 (killed when it
    // does not answer, so that the wait ends).
    void end()
    {
        if (!started() || killed_) return;
        child_.sendLine("q");
        const std::string said = child_.receiveLine(hangLimit());
        EXPECT_EQ(said, "bye");
        if (said != "bye") child_.kill();
        EXPECT_EQ(child_.wait(), 0);
    }

    // Kills the child where it stands, as a crash or a power cut would end
    // that station, and waits for it to be gone.
    void kill()
    {
        if (!started() || killed_) return;
        child_.kill();
        child_.wait();
        killed_ = true;
    }

private:
    Child child_;
    bool killed_ = false;
};

}  // namespace testsupport
