// The backup of a file of 8 GiB and more (a sparse one, so the disk is not
// filled): its size is written whole (a pax size beyond the plain header's
// 11 octal digits), the read-back passes, and GNU tar lists the same names
// and sizes and restores every member after it. Quick where the file
// system keeps holes (the backup neither reads nor writes them); where it
// does not, 8 GiB are written and read twice: the slow suite.
#include "data/backup_archive.h"

#include "tests/data/backup_archive_support.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

TEST(BackupArchiveSlow, AFileOfEightGibibytesAndMoreIsArchivedWhole)
{
    testsupport::ScratchDir dir("tarvel-backup-big");
    const std::string data = dir.file("data"), target = dir.file("backups"), back = dir.file("back");
    fs::create_directories(data + "/REG1");
    fs::create_directories(target);
    fs::create_directories(back);
    const unsigned long long eight = 8ULL << 30;
    std::string tail(1024, '\0');
    for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = char('a' + i % 26);
    {
        std::ofstream big(data + "/REG1/BIG.DAT", std::ios::binary);
        big.seekp(std::streamoff(eight));
        big << tail;
    }
    ASSERT_EQ(fs::file_size(data + "/REG1/BIG.DAT"), eight + 1024);
    testsupport::writeBytes(data + "/REG1/LATER.DAT", "after the big one");
    testsupport::writeBytes(data + "/gardix.ini", "[setup]\n");

    std::string archive, problem;
    ASSERT_TRUE(testsupport::backup(data, target, archive, problem, 1 << 20)) << problem;
    struct stat st {};
    ASSERT_EQ(::stat(archive.c_str(), &st), 0);
    EXPECT_LT(std::uint64_t(st.st_blocks) * 512, 1ULL << 30) << "the archive of a sparse file stays sparse";

    const std::map<std::string, unsigned long long> expected{
        {"REG1/", 0}, {"REG1/BIG.DAT", eight + 1024}, {"REG1/LATER.DAT", 17}, {"gardix.ini", 8}};
    EXPECT_EQ(testsupport::tarListing(archive), expected);

    // Every member after the big one comes back (tar skips the big one by
    // its size: restoring it would fill the disk; its bytes were compared
    // by the read-back).
    ASSERT_EQ(std::system(("tar -C '" + back + "' --exclude=REG1/BIG.DAT -xf '" + archive + "'").c_str()), 0);
    EXPECT_EQ(testsupport::readBytes(back + "/REG1/LATER.DAT"), "after the big one");
    EXPECT_EQ(testsupport::readBytes(back + "/gardix.ini"), "[setup]\n");
}

}  // namespace
