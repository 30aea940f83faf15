// The backup archive: what tar restores is the data directory, byte for
// byte; an entry that is neither file nor directory, or a backup directory
// inside the data directory, refuses the backup and leaves nothing behind;
// a second backup in the same second never replaces the first.
#include "data/backup_archive.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool backup(const std::string& data, const std::string& target, std::string& archive, std::string& problem)
{
    data::BackupArchive a;
    bool ok = a.start(data, target);
    while (ok && !a.written()) ok = a.step(1000);   // small steps: members cut across them
    ok = ok && a.finish();
    problem = a.problem();
    archive = a.archivePath();
    return ok;
}

TEST(BackupArchive, TarRestoresTheDataDirectoryByteForByte)
{
    testsupport::ScratchDir dir("tarvel-backup");
    const std::string data = dir.file("data"), target = dir.file("backups"), back = dir.file("back");
    fs::create_directories(data + "/REG1/empty");
    fs::create_directories(target);
    fs::create_directories(back);
    std::ofstream(data + "/gardix.ini") << "[setup]\n";
    std::string big(300000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7919 % 251);
    std::ofstream(data + "/REG1/ASS_MAST.DAT", std::ios::binary) << big;
    std::ofstream(data + "/REG1/EXACT.DAT", std::ios::binary) << std::string(512, 'x');
    const std::string longName = std::string(60, 'd') + "/" + std::string(60, 'e') + "/file.txt";
    fs::create_directories(data + "/" + fs::path(longName).parent_path().string());
    std::ofstream(data + "/" + longName) << "far down";

    std::string archive, problem;
    ASSERT_TRUE(backup(data, target, archive, problem)) << problem;
    EXPECT_EQ(fs::path(archive).parent_path(), fs::path(target));
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator{}), 1) << "no temporary left";
    ASSERT_EQ(std::system(("tar -C '" + back + "' -xf '" + archive + "'").c_str()), 0);
    for (const char* name : {"gardix.ini", "REG1/ASS_MAST.DAT", "REG1/EXACT.DAT"})
        EXPECT_EQ(contents(back + "/" + name), contents(data + "/" + name)) << name;
    EXPECT_EQ(contents(back + "/" + longName), "far down");
    EXPECT_TRUE(fs::is_directory(back + "/REG1/empty"));

    std::string second;
    ASSERT_TRUE(backup(data, target, second, problem)) << problem;
    EXPECT_NE(second, archive);
    EXPECT_TRUE(fs::exists(archive));
}

TEST(BackupArchive, RefusedBackupsLeaveNothing)
{
    testsupport::ScratchDir dir("tarvel-backup");
    const std::string data = dir.file("data"), target = dir.file("backups");
    fs::create_directories(data + "/REG1");
    fs::create_directories(target);
    std::ofstream(data + "/REG1/ASS_MAST.DAT") << "x";
    std::string archive, problem;

    fs::create_symlink("/etc/passwd", data + "/REG1/planted");
    EXPECT_FALSE(backup(data, target, archive, problem));
    EXPECT_NE(problem.find("planted"), std::string::npos) << problem;
    EXPECT_NE(problem.find("symbolic link"), std::string::npos) << problem;
    fs::remove(data + "/REG1/planted");

    fs::create_directories(data + "/inside");
    EXPECT_FALSE(backup(data, data + "/inside", archive, problem));
    EXPECT_NE(problem.find("inside the data directory"), std::string::npos) << problem;
    EXPECT_TRUE(fs::is_empty(data + "/inside"));
    EXPECT_FALSE(backup(data, dir.file("missing"), archive, problem));
    EXPECT_TRUE(fs::is_empty(target));

    // Abandoned halfway (a cancel): the temporary goes.
    {
        data::BackupArchive a;
        ASSERT_TRUE(a.start(data, target)) << a.problem();
        ASSERT_TRUE(a.step(10));
    }
    EXPECT_TRUE(fs::is_empty(target));
}

}  // namespace
