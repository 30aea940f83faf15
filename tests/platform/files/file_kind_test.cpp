// Where a file the user names is written: followed through its links to a
// regular file, and refused, with what lies there, where no report may go.
#include "platform/files/file_kind.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

TEST(OutputFile, FollowsLinksToAFileAndRefusesWhatIsNoFile)
{
    testsupport::ScratchDir scratch("tarvel-output");
    // The expected paths below are built from d and are fully resolved, so the scratch path is
    // made canonical first.
    const std::string d = fs::canonical(scratch.path()).string();
    std::ofstream(d + "/old.pdf") << "the last print";
    fs::create_directory(d + "/sub");
    ASSERT_EQ(::mkfifo((d + "/pipe.pdf").c_str(), 0600), 0);
    // A relative link target is taken from the link's own directory: link.pdf reaches old.pdf,
    // chain.pdf reaches it through link.pdf, and reports stands for sub.
    fs::create_symlink("old.pdf", d + "/link.pdf");
    fs::create_symlink(d + "/link.pdf", d + "/chain.pdf");
    fs::create_symlink("sub", d + "/reports");
    fs::create_symlink("gone/x.pdf", d + "/dangling.pdf");
    // A link to /dev/null is refused as a device, as /dev/full is. /dev/stdout, and links leading
    // into /dev or /proc, are refused by where they lead.
    fs::create_symlink("/dev/stdout", d + "/stdout.pdf");
    fs::create_symlink("/proc/self/fd/1", d + "/fd.pdf");
    fs::create_symlink("/dev/null", d + "/null.pdf");
    // loop.pdf points at itself, so following it never ends in a file.
    fs::create_symlink("loop.pdf", d + "/loop.pdf");
    const struct {
        std::string path;
        std::string file;      // what is written
        std::string problem;   // or why nothing is
    } cases[] = {
        {d + "/new.pdf", d + "/new.pdf", ""},
        {d + "/old.pdf", d + "/old.pdf", ""},
        {d + "/link.pdf", d + "/old.pdf", ""},
        {d + "/chain.pdf", d + "/old.pdf", ""},
        {d + "/reports/new.pdf", d + "/sub/new.pdf", ""},
        {d + "/missing/new.pdf", d + "/missing/new.pdf", ""},   // the write tells
        {d + "/dangling.pdf", "", d + "/dangling.pdf is a link to " + d + "/gone/x.pdf, which is not there"},
        {d + "/pipe.pdf", "", d + "/pipe.pdf is a named pipe, not a file"},
        {d + "/sub", "", d + "/sub is a directory, not a file"},
        {d + "/reports", "", d + "/reports is a directory, not a file"},
        {d + "/null.pdf", "", d + "/null.pdf is a device, not a file"},
        {"/dev/full", "", "/dev/full is a device, not a file"},
        {"/dev/stdout", "", "/dev/stdout leads into /dev, where the system's devices and processes lie, not files"},
        {d + "/stdout.pdf", "",
         d + "/stdout.pdf leads into /dev, where the system's devices and processes lie, not files"},
        {d + "/fd.pdf", "", d + "/fd.pdf leads into /proc, where the system's devices and processes lie, not files"},
        {d + "/loop.pdf", "", d + "/loop.pdf leads through too many links"},
    };
    // Links are followed in the directories of a path too, so reports/new.pdf is written as
    // sub/new.pdf. A name that does not exist yet is accepted, even under a missing directory,
    // while a link whose target is missing is refused.
    for (const auto& c : cases) {
        const platform::OutputFile out = platform::outputFileAt(c.path);
        EXPECT_EQ(out.problem, c.problem) << c.path;
        // Where a problem is told, the file is not checked.
        if (c.problem.empty()) EXPECT_EQ(out.file, c.file) << c.path;
    }
}

}  // namespace
