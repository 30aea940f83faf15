// SQLite's opens keep only regular files (and directories, which it opens to
// sync them): a named pipe or a device that lies where a database is opened,
// put there after every check made before the open, is refused at the open
// itself and holds nothing; a regular file's descriptor is as SQLite would
// have had it. The engine's own devices go through (its randomness, and
// what fills a standard descriptor a process started without), and a file
// under another process's lease is waited for, told, with a Cancel that
// fails the open, and never opened read-only.
#include "platform/files/store_open_guard.h"

#include "keyed_test_support.h"
#include "tests/support/child_process.h"

#include "platform/files/sqlite_db.h"
#include "platform/system/backup_wait.h"
#include "platform/system/lease_open.h"
#include "platform/values/logical_thread.h"
#include "tests/support/hang_limit.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace platform;

namespace {

using OpenCall = int (*)(const char*, int, int);

OpenCall sqlitesOpen()
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return reinterpret_cast<OpenCall>(vfs->xGetSystemCall(vfs, "open"));
}

// Every open SQLite makes while it lives, with what it gave back.
class RecordedOpens {
public:
    RecordedOpens()
    {
        inner() = sqlitesOpen();
        opens().clear();
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&recorded));
    }
    ~RecordedOpens()
    {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(inner()));
    }
    // The descriptor the open of `path` gave; -2 when it was never opened.
    int of(const std::string& path) const
    {
        for (const auto& [p, fd] : opens())
            if (p == path) return fd;
        return -2;
    }

private:
    static OpenCall& inner()
    {
        static OpenCall call = nullptr;
        return call;
    }
    static std::vector<std::pair<std::string, int>>& opens()
    {
        static std::vector<std::pair<std::string, int>> all;
        return all;
    }
    static int recorded(const char* path, int flags, int mode)
    {
        const int fd = inner()(path, flags, mode);
        opens().emplace_back(path, fd);
        return fd;
    }
};

// A lease that is not let go: the open waits without blocking the program
// (its rounds let the other logical threads run), from the first second a
// notice names the file, and the notice's Cancel fails the open as a file
// in use (32), saying so; the file is not opened read-only instead, and
// the notice comes down.
struct LeaseScreen {
    std::vector<std::string> shown;
    int up = 0, rounds = 0;
};
LeaseScreen leaseScreen;

struct CancelledNotice final : WaitNotice {
    CancelledNotice() { ++leaseScreen.up; }
    ~CancelledNotice() override { --leaseScreen.up; }
    void change(const std::string& text) override { leaseScreen.shown.push_back(text); }
    bool cancelled() const override { return true; }   // the user's Cancel, at once
};

TEST(StoreOpenGuard, AWaitForALeaseIsToldAndItsCancelFailsTheOpenAsAFileInUse)
{
    ASSERT_TRUE(guardStoreOpens());
    keyedtest::TempDir dir;
    const std::string path = dir.file("L.DAT");
    {
        KeyedFile f(keyedtest::testDeclaration(), path);
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    testsupport::Child holder([&](testsupport::Child& parent) {
        ::signal(SIGIO, SIG_IGN);   // told of the break, and never letting go
        const int fd = ::open(path.c_str(), O_RDONLY);
        if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) return 1;
        parent.send('L');
        parent.receive();   // held, whatever the breaks, until the test ends
        return 0;
    });
    char step = 0;
    ASSERT_TRUE(holder.receive(step) && step == 'L') << "no lease taken (needs root or the file's owner)";

    leaseScreen = LeaseScreen{};
    setWaitNoticeHook([](const std::string& title, const std::string& text) -> std::unique_ptr<WaitNotice> {
        leaseScreen.shown.push_back(title);
        leaseScreen.shown.push_back(text);
        return std::make_unique<CancelledNotice>();
    });
    setWaitHook([](int ms) {
        ++leaseScreen.rounds;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return true;
    });
    KeyedFile f(keyedtest::testDeclaration(), path);
    f.OPEN(AccessMode::Shared);
    const int code = ERRORCODE();
    const std::string text = ERROR();
    setWaitHook(nullptr);
    setWaitNoticeHook(nullptr);
    EXPECT_EQ(code, err::FileLocked);
    EXPECT_EQ(text, leaseGivenUpText(path));
    EXPECT_FALSE(f.isOpen()) << "not opened read-only in its place";
    ASSERT_EQ(leaseScreen.shown.size(), 2u) << "one notice, given up at once";
    EXPECT_EQ(leaseScreen.shown[0], "Waiting for a File Server");
    EXPECT_NE(leaseScreen.shown[1].find(path), std::string::npos) << leaseScreen.shown[1];
    EXPECT_NE(leaseScreen.shown[1].find("This station has waited 1 second for it."), std::string::npos);
    EXPECT_EQ(leaseScreen.up, 0) << "the notice came down";
    EXPECT_GT(leaseScreen.rounds, 0) << "the others ran while it waited";
    holder.send('.');
    EXPECT_EQ(holder.wait(), 0);
}

}  // namespace

TEST(StoreOpenGuard, SqlitesOpenKeepsOnlyRegularFilesAndDirectories)
{
    ASSERT_TRUE(guardStoreOpens());
    testsupport::ScratchDir dir("open-guard");
    const std::string file = dir.path() + "/DATA.DAT", pipe = dir.path() + "/PIPE.DAT";
    std::ofstream(file) << "bytes";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        std::string path;
        int flags;
        bool kept;
    } const cases[] = {
        {file, O_RDWR, true},
        {file, O_RDONLY, true},
        {dir.path(), O_RDONLY, true},   // SQLite syncs the directory of a journal
        {pipe, O_RDWR, false},
        {pipe, O_RDONLY, false},        // would wait for a writer without the guard
        {"/dev/null", O_RDWR, true},    // fills a closed standard descriptor
        {"/dev/urandom", O_RDONLY, true},
        {"/dev/zero", O_RDONLY, false}, // no device of the engine's own
    };
    const OpenCall open = sqlitesOpen();
    for (const Case& c : cases) {
        errno = 0;
        const int fd = open(c.path.c_str(), c.flags | O_CLOEXEC, 0644);
        if (!c.kept) {
            EXPECT_EQ(fd, -1) << c.path;
            EXPECT_EQ(errno, EACCES) << c.path;
            continue;
        }
        ASSERT_GE(fd, 0) << c.path;
        EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << c.path << ": a kept descriptor blocks as SQLite's own";
        ::close(fd);
    }
}

TEST(StoreOpenGuard, ANamedPipeInPlaceOfADatabaseFailsItsOpenAndHoldsNothing)
{
    testsupport::ScratchDir dir("open-guard");
    const std::string pipe = dir.path() + "/ASS_MAST.DAT";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // In a child, so that an open or a read that waits on the pipe fails
    // this test instead of holding the suite.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Read-only: SQLite's own open of a pipe for reading waits for a writer.
        SqliteDb db;
        _exit(db.open(pipe, false, true, std::string()) == SQLITE_OK ? 1 : 0);
    }
    int status = 0;
    const auto giveUp = std::chrono::steady_clock::now() + testsupport::hangLimit();
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > giveUp) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            FAIL() << "the open waits on the pipe";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the pipe was opened as a database";
}

TEST(StoreOpenGuard, SqlitesRandomnessIsReadFromTheSystem)
{
    ASSERT_TRUE(guardStoreOpens());
    RecordedOpens recorded;
    sqlite3_randomness(0, nullptr);   // the next draw seeds afresh
    unsigned char bytes[16];
    sqlite3_randomness(sizeof bytes, bytes);
    EXPECT_GE(recorded.of("/dev/urandom"), 0) << "seeded from the time and the process id alone";
}

// Runs `body` in a child and gives its exit status.
int inChild(const std::function<int()>& body)
{
    testsupport::Child child([&](testsupport::Child&) { return body(); });
    return child.wait();
}

TEST(StoreOpenGuard, AProcessStartedWithoutItsStandardDescriptorsOpensAndWritesItsFiles)
{
    ASSERT_TRUE(guardStoreOpens());
    keyedtest::TempDir dir;
    const int status = inChild([&] {
        // SQLite puts /dev/null where a database's descriptor would be 0 to 2.
        ::close(0);
        ::close(1);
        ::close(2);
        KeyedFile f(keyedtest::testDeclaration(), dir.file("R.DAT"));
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        if (ERRORCODE() != 0) return 10;
        keyedtest::fill(f, "ONE", "", "", 1);
        f.ADD();
        if (ERRORCODE() != 0) return 11;
        f.CLOSE();
        return 0;
    });
    EXPECT_EQ(status, 0) << "10: the open failed, 11: the record was not added";
    KeyedFile f(keyedtest::testDeclaration(), dir.file("R.DAT"));
    f.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(f.RECORDS(), 1);
}

// A file server's lease, as another process on the server holds one: a read
// lease on a data file and on its lock file, let go 3 seconds after the
// first break. Opening either for writing waits for it, as a plain open
// does; neither is opened read-only meanwhile.
TEST(StoreOpenGuard, AFileUnderAnotherProcesssLeaseIsWaitedForAndWritten)
{
    ASSERT_TRUE(guardStoreOpens());
    keyedtest::TempDir dir;
    {
        KeyedFile f(keyedtest::testDeclaration(), dir.file("L.DAT"));
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    const std::string leased[] = {dir.file("L.DAT"), dir.file("L.DAT.lck")};
    testsupport::Child holder([&](testsupport::Child& parent) {
        static volatile sig_atomic_t broken = 0;
        ::signal(SIGIO, [](int) { broken = 1; });
        std::vector<int> fds;
        for (const std::string& path : leased) {
            const int fd = ::open(path.c_str(), O_RDONLY);
            if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) return 1;
            fds.push_back(fd);
        }
        parent.send('L');
        while (!broken) ::usleep(1000);
        ::sleep(3);
        for (int fd : fds) ::fcntl(fd, F_SETLEASE, F_UNLCK);
        parent.send('R');
        parent.receive();   // the files stay open (read-only) until the end
        return 0;
    });
    char step = 0;
    ASSERT_TRUE(holder.receive(step) && step == 'L') << "no lease taken (needs root or the files' owner)";

    KeyedFile f(keyedtest::testDeclaration(), dir.file("L.DAT"));
    f.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_TRUE(holder.receive(step, std::chrono::milliseconds(0)) && step == 'R')
        << "opened before the lease was let go";
    keyedtest::fill(f, "SAVED", "", "", 1);
    f.ADD();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    f.CLOSE();
    f.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    EXPECT_EQ(f.RECORDS(), 1);
    holder.send('.');
    EXPECT_EQ(holder.wait(), 0);
}
