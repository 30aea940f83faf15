// A file the user names (a printed report) replaced whole: written through
// its links to the file they lead to, keeping that file's permission bits;
// a link that leads nowhere is refused and left as it was. A file of the
// program's own in the shared directory keeps replacing a link planted at
// its name (replacement_file_slow_test.cpp).
#include "platform/files/replacement_file.h"

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

using platform::ReplacementFile;
namespace fs = std::filesystem;

namespace {

bool replace(const std::string& target, const std::string& text, std::string* refused = nullptr)
{
    ReplacementFile f(target, ReplacementFile::Kind::UserFile);
    if (!f.begin()) {
        if (refused) *refused = f.notAFile();
        return false;
    }
    return f.write(text) && f.commit();
}

mode_t modeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(ReplacementFile, AUsersFileIsWrittenThroughItsLinksKeepingItsPermissions)
{
    testsupport::ScratchDir scratch("tarvel-replace-user");
    const std::string d = scratch.path();
    fs::create_directory(d + "/kept");
    const std::string file = d + "/kept/report.pdf";
    std::ofstream(file) << "the last print";
    ::chmod(file.c_str(), 0604);
    fs::create_symlink(file, d + "/latest.pdf");

    ASSERT_TRUE(replace(d + "/latest.pdf", "the new print"));
    EXPECT_TRUE(fs::is_symlink(d + "/latest.pdf")) << "the link stays";
    EXPECT_EQ(testsupport::readBytes(file), "the new print");
    EXPECT_EQ(modeOf(file), 0604u);
    ASSERT_TRUE(replace(file, "once more"));
    EXPECT_EQ(testsupport::readBytes(file), "once more");
    EXPECT_EQ(modeOf(file), 0604u);

    // A link to nothing is refused: nothing is made where it points.
    fs::create_symlink(d + "/gone/report.pdf", d + "/dangling.pdf");
    std::string refused;
    EXPECT_FALSE(replace(d + "/dangling.pdf", "lost", &refused));
    EXPECT_EQ(refused, d + "/dangling.pdf is a link to " + d + "/gone/report.pdf, which is not there");
    EXPECT_TRUE(fs::is_symlink(d + "/dangling.pdf"));
    EXPECT_FALSE(fs::exists(d + "/gone"));
    std::size_t names = 0;
    for (const auto& e : fs::directory_iterator(d + "/kept")) names += e.path().filename() == "report.pdf" ? 0 : 1;
    EXPECT_EQ(names, 0u) << "no temporary left beside the file";
}

}  // namespace
