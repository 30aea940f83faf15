// Something other than a regular file where a data file, its lock file or
// its journal belongs (a named pipe, a directory, a socket, a device) is
// refused by every verb that opens the file, with error 5 and a text that
// names the path and what is there; nothing is opened there (a pipe would
// block the station) and nothing is removed. The reads through the store
// refuse it alike.
#include "keyed_test_support.h"

#include "platform/files/file_key.h"
#include "platform/files/vfs_file.h"

#include "tests/support/watched_pipe.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>

using namespace platform;
using namespace keyedtest;

namespace {

namespace fs = std::filesystem;

// Puts something of `kind` at `path`; false when this system cannot.
bool putAt(const std::string& path, const std::string& kind)
{
    if (kind == "a directory") return fs::create_directory(path);
    if (kind == "a device") return ::symlink("/dev/null", path.c_str()) == 0;   // a link to one
    if (kind == "a socket") {
        const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un at{};
        at.sun_family = AF_UNIX;
        if (s < 0 || path.size() >= sizeof at.sun_path) return false;
        std::strcpy(at.sun_path, path.c_str());
        const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
        ::close(s);
        return bound;
    }
    return false;
}

TEST(NoRegularFile, EveryVerbThatOpensAFileRefusesItWithWhatIsThere)
{
    struct Verb {
        const char* name;
        std::function<void(KeyedFile&)> run;
    } verbs[] = {
        {"OPEN", [](KeyedFile& f) { f.OPEN(AccessMode::Shared); }},
        {"CREATE", [](KeyedFile& f) { f.CREATE(); }},
        {"REMOVE", [](KeyedFile& f) { f.REMOVE(); }},
        {"COPY", [](KeyedFile& f) { f.COPY(f.NAME() + ".copy"); }},
    };
    for (const char* place : {"", ".lck", "-journal"})
        for (const char* kind : {"a named pipe", "a directory", "a socket", "a device"})
            for (const Verb& verb : verbs) {
                SCOPED_TRACE(std::string(verb.name) + " with " + kind + " at the file" + place);
                TempDir dir;
                const std::string name = dir.file("E.DAT");
                if (*place) {
                    KeyedFile made(testDeclaration(), name);
                    made.CREATE();
                    fs::remove(name + place);
                }
                const std::string at = name + place;
                std::optional<testsupport::WatchedPipe> pipe;
                if (std::string(kind) == "a named pipe") {
                    pipe.emplace(at);
                    ASSERT_TRUE(pipe->made());
                } else if (!putAt(at, kind)) {
                    continue;
                }
                KeyedFile f(testDeclaration(), name);
                verb.run(f);
                EXPECT_EQ(ERRORCODE(), err::AccessDenied);
                EXPECT_EQ(ERROR(), at + " is " + kind + ", not a file: it is not opened");
                EXPECT_FALSE(f.isOpen());
                if (pipe) {
                    EXPECT_FALSE(pipe->opened()) << "nothing opened the pipe";
                }
                std::error_code ec;
                EXPECT_TRUE(fs::exists(fs::symlink_status(at, ec))) << "nothing removed what is there";
            }
}

TEST(NoRegularFile, TheReadsThroughTheStoreRefuseIt)
{
    TempDir dir;
    testsupport::WatchedPipe pipe(dir.file("PIPE.DAT"));
    ASSERT_TRUE(pipe.made());
    VfsFile f;
    EXPECT_FALSE(f.open(pipe.path()));
    std::string bytes = "left over";
    EXPECT_FALSE(readFileStart(pipe.path(), 100, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(fileSaltOf(pipe.path()), "");
    EXPECT_FALSE(f.open(dir.path())) << "a directory";
    EXPECT_FALSE(f.open(dir.file("NONE.DAT"))) << "nothing";
    EXPECT_FALSE(pipe.opened());

    // A regular file: read whole, or its start.
    { std::ofstream(dir.file("PLAIN.DAT"), std::ios::binary) << "0123456789"; }
    EXPECT_TRUE(readFileStart(dir.file("PLAIN.DAT"), 4, bytes));
    EXPECT_EQ(bytes, "0123");
    EXPECT_TRUE(readFileStart(dir.file("PLAIN.DAT"), 100, bytes));
    EXPECT_EQ(bytes, "0123456789");
    ASSERT_TRUE(f.open(dir.file("PLAIN.DAT")));
    EXPECT_EQ(f.size(), 10);
    char two[2] = {};
    EXPECT_TRUE(f.read(two, 2, 8));
    EXPECT_EQ(std::string(two, 2), "89");
    EXPECT_FALSE(f.read(two, 2, 9)) << "a short read";
}

}  // namespace
