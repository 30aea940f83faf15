// Running programs: results of waited and not waited runs, failures to
// start, arguments that reach the program untouched (no shell), command-line
// splitting, addresses opened through the desktop's opener (a stand-in
// opener records what it was given), the local DDE socket, and HALT.
#include "platform/system/run.h"

#include "platform/system/dde_server.h"
#include "platform/values/errors.h"
#include "platform/system/halt.h"

#include "tests/support/file_bytes.h"
#include "tests/support/hang_limit.h"
#include "tests/support/started_programs.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using testsupport::readBytes;

// Waits for something a started program does (up to the tests' hang
// limit: a slow machine's scheduler makes it later, never a failure).
bool eventually(const std::function<bool()>& done) { return testsupport::waitUntil(done); }

class RunTest : public ::testing::Test {
protected:
    // scratch is declared before root, so root is taken from a directory already made.
    testsupport::ScratchDir scratch{"tarvel_run"};
    fs::path root = scratch.path();
};

TEST_F(RunTest, WaitingGivesTheExitStatus)
{
    const struct {
        const char* program;
        std::vector<std::string> arguments;
        int result;
    } cases[] = {
        {"/bin/true", {}, 0},
        {"/bin/false", {}, 1},
        {"/bin/sh", {"-c", "exit 7"}, 7},
        {"/bin/sh", {"-c", "kill -TERM $$"}, 128 + SIGTERM},
        {"sh", {"-c", "exit 3"}, 3},   // a bare name is found along PATH
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // An unrelated code is set first, so a zero ERRORCODE shows a completed run clears it even
        // when the program's own exit status is nonzero.
        setError(err::RecordNotFound);
        // A program ended by a signal is reported as 128 plus the signal number, as shells report
        // it: SIGTERM, 15 on Linux, gives 143.
        EXPECT_EQ(runProgram(c.program, c.arguments, RunMode::Wait), c.result);
        EXPECT_EQ(RUNCODE(), c.result);
        EXPECT_EQ(ERRORCODE(), 0);
    }
}

TEST_F(RunTest, AProgramThatCannotStartGivesRunFailedAndTheReason)
{
    fs::path notExecutable = root / "plain.txt";
    std::ofstream(notExecutable) << "text";
    const struct {
        std::string program;
        int code;
    } cases[] = {
        {"/nonexistent/dir/prog", err::FileNotFound},
        {"no-such-program-tarvel", err::FileNotFound},
        {"TanDOR.Exe", err::FileNotFound},
        {"", err::FileNotFound},
        {notExecutable.string(), err::AccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        // A failure to start gives RunFailed, and ERRORCODE holds the reason: a missing path, a
        // bare name not found along PATH, an empty name, or a file without execute permission.
        EXPECT_EQ(runProgram(c.program, {}, RunMode::Wait), RunFailed);
        EXPECT_EQ(RUNCODE(), RunFailed);
        EXPECT_EQ(ERRORCODE(), c.code);
        // Not waiting still reports RunFailed, so the failure to start is known before the call
        // returns.
        EXPECT_EQ(runProgram(c.program, {}, RunMode::NoWait), RunFailed);
    }
}

TEST_F(RunTest, APlantedProgramInTheCurrentDirectoryIsNeverRun)
{
    // A program planted in the current directory (a shared directory, say)
    // under a name the PATH search would try.
    const fs::path marker = root / "ran";
    const fs::path planted = root / "tarvel-planted-program";
    std::ofstream(planted) << "#!/bin/sh\necho ran > '" << marker.string() << "'\n";
    fs::permissions(planted, fs::perms::owner_all);
    const fs::path before = fs::current_path();
    fs::current_path(root);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Each PATH holds an empty entry or an explicit dot, which a shell-style search would take as
    // the current directory, or is empty as a whole; none of them may reach the program planted
    // there.
    for (const char* path : {"", ":/usr/bin:/bin", "/usr/bin::/bin", "/usr/bin:/bin:", ".:/usr/bin", "./:/bin"}) {
        SCOPED_TRACE(path);
        ::setenv("PATH", path, 1);
        // Had the planted script run, it would have written the marker file.
        EXPECT_EQ(runProgram("tarvel-planted-program", {}, RunMode::Wait), RunFailed);
        EXPECT_EQ(ERRORCODE(), err::FileNotFound);
        EXPECT_FALSE(fs::exists(marker));
        if (*path) {
            // Absolute entries in the same PATH are still searched, so the refusal is limited to
            // the current directory.
            EXPECT_EQ(runProgram("sh", {"-c", "exit 4"}, RunMode::Wait), 4);  // absolute entries still count
        }
    }
    ::setenv("PATH", oldPath.c_str(), 1);
    // Both the working directory and PATH are process-wide, so they are put back for the tests
    // that follow.
    fs::current_path(before);
}

TEST_F(RunTest, ArgumentsReachTheProgramUntouched)
{
    // Each argument holds shell syntax, quotes, a glob, a backslash, a newline or nothing at all;
    // any change on the way, or any file named pwned, shows it was split or read by a shell.
    const std::string hostile[] = {
        "a;b", "$(touch pwned)", "`touch pwned`", "x && touch pwned", "two words", "\"quoted\"",
        "'single'", "*", "", "back\\slash", "new\nline", "Caf\xe9",
    };
    fs::path out = root / "out";
    for (const std::string& arg : hostile) {
        SCOPED_TRACE(arg);
        fs::remove(out);
        // With sh -c the word after the script becomes $0, so arg is $1 and the output path $2;
        // printf writes $1 without a newline.
        int result = runProgram("/bin/sh", {"-c", "printf %s \"$1\" > \"$2\"", "sh", arg, out.string()},
                                RunMode::Wait);
        ASSERT_EQ(result, 0);
        // \xe9 is é in Latin-1; arguments go to the system as UTF-8, so the program receives the
        // two bytes C3 A9.
        std::string expected = arg == "Caf\xe9" ? "Caf\xc3\xa9" : arg;   // UTF-8 to the system
        EXPECT_EQ(readBytes(out), expected);
    }
    // Both the test's own directory and root are checked, because a run command would create pwned
    // in whichever directory it ran in.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(root / "pwned"));
}

TEST(SplitCommandLine, WordsAndQuotesOnly)
{
    const struct {
        const char* line;
        std::vector<std::string> words;
    } cases[] = {
        {"tpsfix C:\\DATA\\ASSETS.TPS  /E:C:\\DATA\\ASSETS.tpe /K ",
         {"tpsfix", "C:\\DATA\\ASSETS.TPS", "/E:C:\\DATA\\ASSETS.tpe", "/K"}},
        {"\"C:\\Program Files\\Mail\\mail.exe\" -compose mailto:a@b.c",
         {"C:\\Program Files\\Mail\\mail.exe", "-compose", "mailto:a@b.c"}},
        {"prog \"say \"\"hi\"\"\" x", {"prog", "say \"hi\"", "x"}},
        {"prog \"\" end", {"prog", "", "end"}},
        {"prog a;b $(id) |x", {"prog", "a;b", "$(id)", "|x"}},
        {"   ", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Words are split on runs of blanks and only double quotes group: a quoted span keeps
        // blanks and backslashes, a doubled quote inside one gives a literal quote, an empty pair
        // gives an empty word, and ; $( ) | stay as plain characters inside words.
        EXPECT_EQ(splitCommandLine(c.line), c.words);
    }
}

TEST_F(RunTest, RunSplitsTheCommandLineWithoutAShell)
{
    fs::path out = root / "out";
    // RUN splits the line into a program and its arguments and runs it, returning the exit status
    // when waiting.
    EXPECT_EQ(RUN("/bin/sh -c \"exit 5\"", RunMode::Wait), 5);
    // The -c script is one quoted word with doubled quotes around $1, and a;b $(id) is passed as
    // one word; the output equals that literal text only if no shell read the line itself.
    std::string line = "/bin/sh -c \"printf %s \"\"$1\"\" > " + out.string() + "\" sh \"a;b $(id)\"";
    EXPECT_EQ(RUN(line, RunMode::Wait), 0);
    EXPECT_EQ(readBytes(out), "a;b $(id)");
    // A blank line yields no program name, which counts as a missing file.
    EXPECT_EQ(RUN("   ", RunMode::Wait), RunFailed);
    EXPECT_EQ(ERRORCODE(), err::FileNotFound);
}

TEST_F(RunTest, NotWaitingStartsTheProgramAndLeavesNoZombie)
{
    fs::path out = root / "started";
    // Called without a mode, runProgram returns 0 once the program has started, before it ends.
    EXPECT_EQ(runProgram("/bin/sh", {"-c", "echo > \"$1\"", "sh", out.string()}), 0);
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_TRUE(eventually([&] { return fs::exists(out); }));
    // Once it has ended it is reaped: this process has no child left.
    EXPECT_TRUE(eventually([] {
        int status;
        return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
    }));
}

// Puts a stand-in "xdg-open" first on PATH that writes its arguments, one a
// line, to a file.
class OpenAddressTest : public RunTest {
protected:
    void SetUp() override
    {
        RunTest::SetUp();
        fs::create_directory(root / "bin");
        fs::path opener = root / "bin" / "xdg-open";
        // The script writes to opened.tmp and then renames it to opened, so opened() never reads a
        // half-written file.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                     (root / "opened.tmp").string() + "\"\nmv \"" +
                                     (root / "opened.tmp").string() + "\" \"" +
                                     (root / "opened").string() + "\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        savedPath = std::getenv("PATH");
        // Putting root/bin first makes the search for xdg-open find this script before any
        // installed opener.
        setenv("PATH", ((root / "bin").string() + ":" + savedPath).c_str(), 1);
    }
    void TearDown() override
    {
        // PATH is process-wide, so the saved value is restored for later tests.
        setenv("PATH", savedPath.c_str(), 1);
        RunTest::TearDown();
    }
    // What the opener was given; empty when it was not started.
    std::string opened()
    {
        fs::path p = root / "opened";
        // Waits up to the hang limit for the file, then removes it so the next case waits for its
        // own output.
        if (!eventually([&] { return fs::exists(p); })) return {};
        std::string s = readBytes(p);
        fs::remove(p);
        return s;
    }
    std::string savedPath;
};

TEST_F(OpenAddressTest, WebMailAndLocalAddressesAreOpened)
{
    std::ofstream(root / "faq.htm") << "<html></html>";
    fs::path saved = fs::current_path();
    // FAQ.HTM is resolved against the working directory, so it must be root for the file to be
    // found.
    fs::current_path(root);
    const struct {
        std::string address;
        std::string given;
    } cases[] = {
        {"https://example.com/a b?x=1;y=$(id)", "https://example.com/a b?x=1;y=$(id)\n"},
        {"HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM\n"},
        {"www.example.com   ", "http://www.example.com\n"},
        {"mailto:support@example.com", "mailto:support@example.com\n"},
        {"FAQ.HTM", (root / "faq.htm").string() + "\n"},   // absolute, found in any case
        {"file:///usr/share/doc", "file:///usr/share/doc\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_TRUE(openAddress(c.address));
        EXPECT_EQ(ERRORCODE(), 0);
        EXPECT_EQ(opened(), c.given);
    }
    fs::current_path(saved);
}

TEST_F(OpenAddressTest, OtherSchemesAndMissingFilesAreRefused)
{
    const struct {
        const char* address;
        int code;
    } cases[] = {
        {"javascript:alert(1)", err::AccessDenied},
        {"ftp://example.com/x", err::AccessDenied},
        {"smb://server/share", err::AccessDenied},
        {"-e evil", err::FileNotFound},
        {"/nonexistent/faq.htm", err::FileNotFound},
        {"", err::FileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        // Schemes other than web, mail and file are refused as access denied; a text starting with
        // a dash, a missing file and an empty address are refused as missing, so none of them
        // reaches the opener.
        EXPECT_FALSE(openAddress(c.address));
        EXPECT_EQ(ERRORCODE(), c.code);
    }
    EXPECT_TRUE(testsupport::startedProgramsEnded());
    // Had any refused address been handed to the opener, it would have left the opened file.
    EXPECT_FALSE(fs::exists(root / "opened"));
}

TEST_F(RunTest, DdeServerAcceptsAndAnswersNothing)
{
    std::string path;
    {
        // The socket file is made in the given directory under the service name.
        DdeServer server("RUDIZE", root.string());
        ASSERT_TRUE(server.isOpen()) << ERROR();
        path = server.socketPath();
        EXPECT_EQ(path, (root / "RUDIZE").string());
        // Only the owner may read and write the socket.
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        // With no connection waiting, poll returns 0 without blocking.
        EXPECT_EQ(server.poll(), 0);   // nobody waiting: returns at once

        int clients[2];
        for (int& fd : clients) {
            fd = socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            path.copy(address.sun_path, sizeof address.sun_path - 1);
            // The connections succeed before the server accepts them, since they wait in its
            // listen queue.
            ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        }
        // One poll accepts both waiting connections and returns their count.
        EXPECT_EQ(server.poll(), 2);
        for (int fd : clients) {
            char byte;
            // A read of 0 bytes is end of file: the server closed each connection without sending
            // anything.
            EXPECT_EQ(read(fd, &byte, 1), 0);   // closed without an answer
            close(fd);
        }

        // A second server under the same name in another letter case fails with FileLocked while
        // the first one is open.
        DdeServer second("rudize", root.string());   // the same name, another copy
        EXPECT_FALSE(second.isOpen());
        EXPECT_EQ(ERRORCODE(), err::FileLocked);
    }
    // Leaving the scope closes the server, which removes its socket file.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RunTest, DdeServerTakesOverASocketLeftBehind)
{
    fs::path stale = root / "RUDIZE";
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    stale.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Closing without unlinking leaves a socket file that no one listens on.
    close(fd);   // the socket file stays, nobody listens

    DdeServer server("RUDIZE", root.string());
    // The server opens despite the leftover file, where a live server of the same name gave
    // FileLocked.
    EXPECT_TRUE(server.isOpen()) << ERROR();

    // A name with a directory part is refused, so the socket cannot be made outside the given
    // directory.
    DdeServer hostile("../RUDIZE", root.string());
    EXPECT_FALSE(hostile.isOpen());
}

TEST(Halt, EndsTheProcessWithTheStatus)
{
    // EXPECT_EXIT runs the statement in a child process, so HALT ends only that child and its exit
    // code is compared.
    EXPECT_EXIT(HALT(0), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(HALT(200), ::testing::ExitedWithCode(200), "");
    // The text written to stderr before HALT is matched against the expected pattern, so it is
    // still there when the process ends.
    EXPECT_EXIT(
        {
            std::fputs("Disk Error", stderr);
            HALT(1);
        },
        ::testing::ExitedWithCode(1), "Disk Error");
}

}  // namespace
