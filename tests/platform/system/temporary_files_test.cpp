// The program's own temporaries: their names, made locked before they are
// named (with unnamed files and without), and the sweep that removes only
// the ones nobody holds, never through a link.
#include "platform/system/temporary_files.h"

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

const std::string Hex = "0123456789abcdef01234567";

TEST(TemporaryFiles, NamesOfTemporariesAndOfWhichTarget)
{
    struct Case {
        std::string name;
        bool temporary;
        const char* of;   // the target it belongs to, when one
    };
    const Case cases[] = {
        {".gardix.ini." + Hex + ".tmp", true, "gardix.ini"},
        {".Tarvel.ini." + Hex + ".tmp", true, "Tarvel.ini"},
        {".tarvel-backup-20260101-093000.tar." + Hex + ".tmp", true, "tarvel-backup-20260101-093000.tar"},
        {".a." + Hex + ".tmp", true, "a"},
        {"." + std::string(".") + Hex + ".tmp", false, nullptr},              // no target
        {".gardix.ini." + std::string(24, 'A') + ".tmp", false, nullptr},      // upper case
        {".gardix.ini." + Hex.substr(1) + ".tmp", false, nullptr},             // 23 digits
        {".gardix.ini.0." + Hex + ".tmp", true, "gardix.ini.0"},               // a target "gardix.ini.0"
        {".gardix.ini." + Hex + "0.tmp", false, nullptr},                      // 25 digits
        {".gardix.ini." + Hex + ".tmp.old", false, nullptr},
        {"gardix.ini." + Hex + ".tmp", false, nullptr},                        // no leading dot
        {".gardix.ini-" + Hex + ".tmp", false, nullptr},
        {"notes.tmp", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isTemporaryName(c.name), c.temporary) << c.name;
        if (c.of) {
            EXPECT_TRUE(isTemporaryOf(c.name, c.of)) << c.name;
        }
        EXPECT_FALSE(isTemporaryOf(c.name, "gardix.in")) << c.name;
        EXPECT_FALSE(isTemporaryOf(c.name, "")) << c.name;
    }
}

// Both ways of making one give a locked file of a temporary's name and the
// mode asked for, which a sweep leaves while it is open and removes once it
// is closed.
TEST(TemporaryFiles, MadeLockedUnderATemporarysNameWithUnnamedFilesAndWithout)
{
    struct Restore {
        ~Restore() { setUnnamedFilesUnsupported(false); }
    } restore;
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "with unnamed files" : "without");
        setUnnamedFilesUnsupported(!unnamed);
        testsupport::ScratchDir dir("tarvel-temporaries");
        const fs::path target = fs::path(dir.path()) / "gardix.ini";
        fs::path temp;
        const int fd = createBeside(target, temp, 0600);
        ASSERT_GE(fd, 0) << std::strerror(errno);
        EXPECT_EQ(temp.parent_path(), fs::path(dir.path()));
        EXPECT_TRUE(isTemporaryOf(temp.filename().string(), "gardix.ini")) << temp;
        struct stat st {};
        ASSERT_EQ(::lstat(temp.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        const mode_t mask = ::umask(0);
        ::umask(mask);
        EXPECT_EQ(st.st_mode & 0777, 0600 & ~mask);
        const int other = ::open(temp.c_str(), O_RDONLY);
        ASSERT_GE(other, 0);
        EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "locked";
        ::close(other);

        removeStaleTemporariesOf(target);
        EXPECT_TRUE(fs::exists(temp)) << "in use: kept";
        ::close(fd);
        removeStaleTemporariesOf(target);
        EXPECT_FALSE(fs::exists(temp)) << "left: removed";
        EXPECT_TRUE(fs::is_empty(dir.path())) << "nothing else made";
    }
}

// The sweep of a target's temporaries takes only plain files of that
// target's temporaries' names: a link of such a name is neither followed
// nor removed, a directory stays, and so does everything else.
TEST(TemporaryFiles, TheSweepTakesOnlyPlainFilesOfTheTargetsTemporaries)
{
    testsupport::ScratchDir dir("tarvel-temporaries"), outside("tarvel-outside");
    const fs::path d = dir.path();
    testsupport::writeBytes(fs::path(outside.path()) / "KEEP", "outside");
    const std::string left = ".gardix.ini." + Hex + ".tmp";
    testsupport::writeBytes(d / left, "left");
    fs::create_symlink(fs::path(outside.path()) / "KEEP", d / (".gardix.ini." + std::string(23, 'a') + "b.tmp"));
    fs::create_directory(d / (".gardix.ini." + std::string(24, 'c') + ".tmp"));
    testsupport::writeBytes(d / (".Tarvel.ini." + Hex + ".tmp"), "another file's");
    testsupport::writeBytes(d / "gardix.ini", "[setup]\n");
    std::set<std::string> before;
    for (const fs::directory_entry& e : fs::directory_iterator(d)) before.insert(e.path().filename().string());

    removeStaleTemporariesOf(d / "gardix.ini");
    std::set<std::string> after;
    for (const fs::directory_entry& e : fs::directory_iterator(d)) after.insert(e.path().filename().string());
    ASSERT_EQ(before.erase(left), 1u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(testsupport::readBytes(fs::path(outside.path()) / "KEEP"), "outside");
}

}  // namespace
