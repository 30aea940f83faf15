// SQLite's opens keep only regular files (and directories, which it opens to
// sync them): a named pipe or a device that lies where a database is opened,
// put there after every check made before the open, is refused at the open
// itself and holds nothing; a regular file's descriptor is as SQLite would
// have had it.
#include "platform/files/store_open_guard.h"

#include "platform/files/sqlite_db.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <cerrno>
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
        {"/dev/null", O_RDWR, false},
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
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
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
