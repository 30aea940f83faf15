// The backup of a file of 8 GiB and more (a sparse one, so the disk is not
// filled): its size is written whole (a pax size beyond the plain header's
// 11 octal digits), the read-back passes, and GNU tar lists the same names
// and sizes and restores every member after it. Quick where the file
// system keeps holes (the backup neither reads nor writes them); where it
// does not, 8 GiB are written and read twice: the slow suite.
//
// A backup killed while it writes leaves its partial archive; the next
// backup into that directory removes it and touches nothing else there.
// Two processes backing up into one directory at once, many times, leave
// each other's archives alone.
#include "data/backup_archive.h"

#include "data/backup_partials.h"
#include "tests/data/backup_archive_support.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hang_limit.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A data directory with REG1 and a backup directory (backup_archive_support.h).
struct BackupArchiveSlow : ::testing::Test, testsupport::BackupDirectories {};

TEST_F(BackupArchiveSlow, AFileOfEightGibibytesAndMoreIsArchivedWhole)
{
    const std::string back = dir.file("back");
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

// Every entry of a directory: its type, inode, size and a link's target.
std::map<std::string, std::string> entriesOf(const std::string& directory)
{
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& e : fs::directory_iterator(directory)) {
        struct stat st {};
        ::lstat(e.path().c_str(), &st);
        std::string what = S_ISLNK(st.st_mode) ? "link to " + fs::read_symlink(e.path()).string()
                           : S_ISDIR(st.st_mode) ? "directory"
                                                 : "file of " + std::to_string(st.st_size) + " bytes";
        entries[e.path().filename().string()] = what + ", inode " + std::to_string(st.st_ino);
    }
    return entries;
}

TEST_F(BackupArchiveSlow, APartialArchiveOfAKilledBackupIsRemovedByTheNextAndNothingElse)
{
    const std::string outside = dir.file("outside");
    fs::create_directories(outside);
    std::string big(64 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = char('a' + i / 4096 % 26);
    testsupport::writeBytes(data + "/REG1/ASS_MAST.DAT", big);
    testsupport::writeBytes(data + "/gardix.ini", "[setup]\n");
    testsupport::writeBytes(outside + "/KEEP", "outside");

    // A backup killed halfway through its archive.
    {
        testsupport::Child child([&](testsupport::Child& parent) {
            // Until 9 MiB have gone to the archive (the writes are at most
            // a chunk each, so 8 MiB are in it whatever one is under way).
            auto written = std::make_shared<std::atomic<std::uint64_t>>(0);
            const testsupport::WriteHook counted([written](std::size_t bytes) { *written += bytes; });
            data::BackupArchive a;
            if (!a.start(data, target)) return 1;
            while (*written < 9u << 20)
                if (!a.step(1 << 20)) return 2;
            parent.send('w');
            ::pause();
            return 0;
        });
        ASSERT_TRUE(child.started());
        char c = 0;
        ASSERT_TRUE(child.receive(c, testsupport::hangLimit()));
        ASSERT_EQ(c, 'w');
        child.kill();
        child.wait();
    }
    std::string killed;
    for (const fs::directory_entry& e : fs::directory_iterator(target))
        if (data::isPartialArchiveName(e.path().filename().string())) killed = e.path().filename().string();
    ASSERT_FALSE(killed.empty()) << "a partial archive is left";
    EXPECT_GE(fs::file_size(target + "/" + killed), 8u << 20);

    // Beside it: entries of the same pattern that are no partial archive of
    // a killed backup, and others.
    const std::string hex(24, 'a');
    fs::create_symlink(outside + "/KEEP", target + "/.tarvel-backup-20260101-093001.tar." + hex + ".tmp");
    fs::create_directory(target + "/.tarvel-backup-20260101-093002.tar." + hex + ".tmp");
    testsupport::writeBytes(target + "/.tarvel-backup-20260101-093003.tar." + std::string(24, 'A') + ".tmp", "upper");
    testsupport::writeBytes(target + "/.gardix.ini." + hex + ".tmp", "another's temporary");
    testsupport::writeBytes(target + "/.tarvel-backup-20260101-093004.tar." + hex + ".tmp.kept", "longer");
    testsupport::writeBytes(target + "/tarvel-backup-20260101-093005.tar", "an archive");
    // One a backup is writing now: held locked.
    const std::string live = target + "/.tarvel-backup-20260101-093006.tar." + hex + ".tmp";
    testsupport::writeBytes(live, "being written");
    const int held = ::open(live.c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    std::map<std::string, std::string> before = entriesOf(target);
    ASSERT_EQ(before.erase(killed), 1u);

    std::string archive, problem;
    ASSERT_TRUE(testsupport::backup(data, target, archive, problem, 1 << 20)) << problem;
    ::close(held);
    std::map<std::string, std::string> after = entriesOf(target);
    EXPECT_EQ(after.count(killed), 0u) << "the partial archive is removed";
    ASSERT_EQ(after.erase(fs::path(archive).filename().string()), 1u);
    EXPECT_EQ(after, before) << "nothing else is touched";
    EXPECT_EQ(testsupport::readBytes(outside + "/KEEP"), "outside");
}

// Two stations back up into one directory at the same moment, round after
// round: each backup is written, read back and named whole; neither ever
// removes the other's partial archive. In every other round the second
// starts (and sweeps the directory) just as the first has made its
// archive, the widest gap there is; in the others both run freely.
TEST_F(BackupArchiveSlow, TwoBackupsStartedTogetherManyTimesAreBothWhole)
{
    testsupport::writeBytes(data + "/REG1/ASS_MAST.DAT", std::string(100000, 'a'));
    testsupport::writeBytes(data + "/gardix.ini", "[setup]\n");
    const std::map<std::string, unsigned long long> whole{{"REG1/", 0}, {"REG1/ASS_MAST.DAT", 100000}, {"gardix.ini", 8}};

    // A station: on 'g' it backs up; it tells 'm' when its archive is made
    // and, when `held`, waits there for the next 'g'. Then it tells "made"
    // or its problem.
    auto station = [&](bool held) {
        return [&, held](testsupport::Child& parent) {
            if (parent.receive() != 'g') return 1;
            data::BackupArchive::setDurabilityProbe([&](std::string_view step) {
                if (step != "archive made") return;
                parent.send('m');
                if (held) parent.receive();
            });
            std::string archive, problem;
            const bool made = testsupport::backup(data, target, archive, problem, 1 << 16);
            for (char c : made ? std::string("made") : problem) parent.send(c);
            parent.send('\0');
            return 0;
        };
    };
    constexpr int Rounds = 32;
    for (int round = 0; round < Rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool interleaved = round % 2 == 0;
        testsupport::Child one(station(interleaved)), two(station(false));
        ASSERT_TRUE(one.started() && two.started());
        char c = 0;
        if (interleaved) {
            one.send('g');
            ASSERT_TRUE(one.receive(c, testsupport::hangLimit()) && c == 'm');
            two.send('g');
            ASSERT_TRUE(two.receive(c, testsupport::hangLimit()) && c == 'm');
            one.send('g');
        } else {
            one.send('g');
            two.send('g');
            for (testsupport::Child* child : {&one, &two})
                ASSERT_TRUE(child->receive(c, testsupport::hangLimit()) && c == 'm');
        }
        for (testsupport::Child* child : {&one, &two}) {
            std::string said;
            while (child->receive(c, testsupport::hangLimit()) && c != '\0') said.push_back(c);
            EXPECT_EQ(said, "made");
        }
    }
    int archives = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(target)) {
        ++archives;
        EXPECT_FALSE(data::isPartialArchiveName(e.path().filename().string())) << e.path();
        EXPECT_EQ(testsupport::tarListing(e.path().string()), whole) << e.path();
    }
    EXPECT_EQ(archives, 2 * Rounds);
}

}  // namespace
