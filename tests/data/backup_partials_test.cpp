// The sweep of partial archives: a file of the pattern that anybody holds by
// any lock (flock, a POSIX record lock of another process through fcntl or
// lockf, an open file description lock, a read lock, one byte far in) is
// kept; an unlocked one is removed.
#include "data/backup_partials.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hang_limit.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

enum class Hold { None, Flock, Ofd, FcntlElsewhere, LockfElsewhere, ReadLockElsewhere, OneByteFarInElsewhere };

// A POSIX record lock over [start, start + length) (0: to the end).
bool recordLock(int fd, int command, short type, off_t start = 0, off_t length = 0)
{
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = length;
    return ::fcntl(fd, command, &fl) == 0;
}

// Another process holding `path` by `hold` until it goes away.
std::unique_ptr<testsupport::Child> holdElsewhere(const std::string& path, Hold hold)
{
    auto child = std::make_unique<testsupport::Child>([path, hold](testsupport::Child& parent) {
        const int fd = ::open(path.c_str(), O_RDWR);
        const bool held = fd >= 0 && (hold == Hold::FcntlElsewhere      ? recordLock(fd, F_SETLK, F_WRLCK)
                                      : hold == Hold::LockfElsewhere    ? ::lockf(fd, F_TLOCK, 0) == 0
                                      : hold == Hold::ReadLockElsewhere ? recordLock(fd, F_SETLK, F_RDLCK)
                                                                        : recordLock(fd, F_SETLK, F_WRLCK, 1 << 20, 1));
        parent.send(held ? 'h' : 'x');
        parent.receive();   // until the parent is done (or gone)
        return 0;
    });
    return child;
}

TEST(BackupPartials, AFileOfThePatternHeldByAnyLockIsKeptAndAnUnlockedOneRemoved)
{
    struct Case {
        const char* what;
        Hold hold;
        bool kept;
    };
    const Case cases[] = {
        {"unlocked: a killed backup's", Hold::None, false},
        {"flock by another open", Hold::Flock, true},
        {"an open file description lock", Hold::Ofd, true},
        {"fcntl write lock of another process", Hold::FcntlElsewhere, true},
        {"lockf of another process", Hold::LockfElsewhere, true},
        {"fcntl read lock of another process", Hold::ReadLockElsewhere, true},
        {"fcntl lock of one byte far in, another process", Hold::OneByteFarInElsewhere, true},
    };
    testsupport::ScratchDir dir("tarvel-partials");
    std::vector<std::string> names;
    std::vector<int> fds;
    std::vector<std::unique_ptr<testsupport::Child>> holders;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = ".tarvel-backup-20260101-09300" + std::to_string(i) + ".tar." + std::string(24, 'b') + ".tmp";
        ASSERT_TRUE(data::isPartialArchiveName(name)) << name;
        const std::string path = dir.file(name);
        testsupport::writeBytes(path, "partial");
        names.push_back(name);
        if (cases[i].hold == Hold::Flock || cases[i].hold == Hold::Ofd) {
            const int fd = ::open(path.c_str(), O_RDWR);
            ASSERT_GE(fd, 0);
            fds.push_back(fd);
            if (cases[i].hold == Hold::Flock) ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            else ASSERT_TRUE(recordLock(fd, F_OFD_SETLK, F_WRLCK));
        } else if (cases[i].hold != Hold::None) {
            holders.push_back(holdElsewhere(path, cases[i].hold));
            char c = 0;
            ASSERT_TRUE(holders.back()->receive(c, testsupport::hangLimit()));
            ASSERT_EQ(c, 'h') << cases[i].what;
        }
    }

    const int directory = ::open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    data::removePartialArchives(directory);
    ::close(directory);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(fs::exists(dir.file(names[i])), cases[i].kept) << cases[i].what;
    for (int fd : fds) ::close(fd);
}

}  // namespace
