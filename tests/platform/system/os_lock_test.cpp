// What a lock file may be: only a regular file is opened for locks; a link,
// a named pipe (which would hold the open until a writer came), a socket
// or a directory planted at its name is refused as access denied, at once
// and without being read.
#include "platform/system/os_lock.h"

#include "tests/support/scratch_dir.h"
#include "tests/support/watched_pipe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sys/socket.h>
#include <sys/un.h>

using namespace platform;
namespace fs = std::filesystem;

TEST(OsLockFile, OnlyARegularFileIsOpenedForLocks)
{
    testsupport::ScratchDir dir("os-lock");
    const std::string base = dir.path() + "/";

    std::ofstream(base + "plain.lck") << "";
    fs::create_directory(base + "folder.lck");
    fs::create_symlink(base + "plain.lck", base + "link.lck");
    testsupport::WatchedPipe pipe(base + "pipe.lck");
    ASSERT_TRUE(pipe.made());
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un at{};
    at.sun_family = AF_UNIX;
    const std::string sockPath = base + "socket.lck";
    ASSERT_LT(sockPath.size(), sizeof at.sun_path);
    sockPath.copy(at.sun_path, sockPath.size());
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);

    struct Case {
        const char* name;
        int open, openExisting;
    } const cases[] = {
        {"plain.lck", 0, 0},
        {"missing.lck", 0, ENOENT},   // open makes it; openExisting never does
        {"folder.lck", EACCES, EACCES},
        {"link.lck", EACCES, EACCES},
        {"pipe.lck", EACCES, EACCES},
        {"socket.lck", EACCES, EACCES},
    };
    for (const Case& c : cases) {
        const std::string path = base + c.name;
        OsLockFile existing;
        EXPECT_EQ(existing.openExisting(path), c.openExisting) << c.name;
        OsLockFile made;
        EXPECT_EQ(made.open(path), c.open) << c.name;
        if (c.open == 0) {
            EXPECT_TRUE(made.lockWrite(0)) << c.name;
        }
    }
    EXPECT_TRUE(fs::is_fifo(pipe.path())) << "the pipe is refused, never replaced";
    ::close(sock);
}
