// A backup's hold holds off another process's changes made beside the
// writes: its CREATE over a held file, its REMOVE and its RENAME each wait
// for as long as the hold lasts (told, as a write's wait is), the file
// stays byte for byte as it was until the hold ends, and each is done
// after it.
#include "held_by_backup.h"
#include "keyed_test_support.h"

#include "platform/files/vfs_file.h"
#include "platform/system/backup_wait.h"
#include "tests/support/child_process.h"
#include "tests/support/hang_limit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace platform;
using namespace keyedtest;

namespace {

// The file's bytes, read through the store: a descriptor of our own would
// drop the hold's lock when closed.
std::string bytesOf(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(readFileStart(path, std::size_t(1) << 24, bytes)) << path;
    return bytes;
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The station in the child: it tells its parent when its wait is told on
// screen (here, a byte up the pipe), and answers the verb's error code.
testsupport::Child* station = nullptr;

struct ToldParent : WaitNotice {
    void change(const std::string&) override {}
    bool cancelled() const override { return false; }
};

std::unique_ptr<WaitNotice> tellParent(const std::string&, const std::string&)
{
    station->send('W');
    return std::make_unique<ToldParent>();
}

}  // namespace

TEST(BackupHoldsOffChanges, AnotherProcesssCreateRemoveAndRenameWaitForTheHold)
{
    struct Case {
        const char* verb;
        std::function<void(KeyedFile&, const std::string& moved)> run;
        std::function<void(const std::string& held, const std::string& moved)> expectDone;
    } const cases[] = {
        {"CREATE", [](KeyedFile& f, const std::string&) { f.CREATE(); },
         [](const std::string& held, const std::string&) {
             KeyedFile f(testDeclaration(), held);
             f.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
             EXPECT_EQ(f.RECORDS(), 0) << "made anew after the hold";
         }},
        {"REMOVE", [](KeyedFile& f, const std::string&) { f.REMOVE(); },
         [](const std::string& held, const std::string&) { EXPECT_FALSE(exists(held)); }},
        {"RENAME", [](KeyedFile& f, const std::string& moved) { f.RENAME(moved); },
         [](const std::string& held, const std::string& moved) {
             EXPECT_FALSE(exists(held));
             EXPECT_TRUE(exists(moved));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.verb);
        TempDir dir;
        const std::string held = dir.file("H.DAT"), moved = dir.file("MOVED.DAT");
        KeyedFile f(testDeclaration(), held);
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        fill(f, "KEPT", "", "", 1);
        f.ADD();
        f.CLOSE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        const std::string before = bytesOf(held);

        // The other process starts before the hold: SQLite's record of the
        // locks this process holds must not cross the fork.
        testsupport::Child other([&](testsupport::Child& parent) {
            station = &parent;
            setWaitNoticeHook(&tellParent);
            parent.receive();   // the hold is taken
            KeyedFile mine(testDeclaration(), held);
            c.run(mine, moved);
            parent.sendLine(std::to_string(ERRORCODE()) + (ERRORCODE() ? " " + ERROR() : ""));
            return 0;
        });
        HeldByBackup backup(f);
        ASSERT_TRUE(backup.ok());
        other.send('h');
        char first = 0;
        ASSERT_TRUE(other.receive(first, testsupport::hangLimit()));
        ASSERT_EQ(first, 'W') << "done under the hold, not waiting for it";
        EXPECT_EQ(bytesOf(held), before) << "changed during the hold";
        EXPECT_TRUE(exists(held + ".lck"));
        EXPECT_FALSE(exists(moved));

        backup.letGo();
        EXPECT_EQ(other.receiveLine(testsupport::hangLimit()), "0") << "done once the hold ended";
        EXPECT_EQ(other.wait(), 0);
        c.expectDone(held, moved);
    }
}
