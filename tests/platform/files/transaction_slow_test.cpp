// Transactions between processes: a process killed at random moments inside
// its transactions leaves every file all-or-nothing, and two processes
// contending for the same files wait up to their timeouts.
#include "counted_postings.h"
#include "keyed_test_support.h"
#include "tests/support/child_process.h"

#include "platform/files/sqlite_db.h"
#include "platform/files/transaction.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

using namespace platform;
using namespace keyedtest;
using testsupport::Child;

namespace {

struct Files {
    explicit Files(const TempDir& dir)
        : a(testDeclaration().owner("QUILMA").encrypt(), dir.file("A.DAT")),
          b(testDeclaration(), dir.file("B.DAT")),
          c(testDeclaration(), dir.file("C.DAT"))
    {
    }
    bool open()
    {
        for (KeyedFile* f : all()) {
            f->OPEN(AccessMode::Shared);
            if (ERRORCODE()) return false;
        }
        return true;
    }
    std::vector<KeyedFile*> all() { return {&a, &b, &c}; }
    KeyedFile a, b, c;
};

// One transaction: every file's counter goes up by one and gains a record.
bool step(Files& files) { return countUp(5, files.all()); }

TEST(TransactionCrash, KilledAtRandomMomentsEveryFileIsAllOrNothing)
{
    TempDir dir;
    // The parent derives the keys as it makes the files: the children inherit them.
    {
        Files files(dir);
        for (KeyedFile* f : files.all()) {
            f->CREATE();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        ASSERT_TRUE(files.open());
        for (KeyedFile* f : files.all()) {
            fill(*f, "CNT", "", "0", 0);
            f->ADD();
        }
    }
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> delayUs(0, 20000);
    long lastSeen = 0;
    for (int run = 0; run < 100; ++run) {
        Child writer([&](Child& self) {
            Files files(dir);
            if (!files.open()) return 1;
            self.send('r');
            for (;;) {
                if (!step(files)) return 2;
                self.send('c');  // one more transaction committed
            }
        });
        ASSERT_EQ(writer.receive(), 'r') << "run " << run;
        // Kill only once the writer is inside its loop, at a random moment of
        // the transactions that follow (commits included).
        ASSERT_EQ(writer.receive(), 'c') << "run " << run;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        writer.kill();
        ASSERT_EQ(writer.wait(), -SIGKILL) << "the writer stopped by itself in run " << run;

        Files files(dir);
        ASSERT_TRUE(files.open()) << "run " << run << ": " << ERRORCODE() << " " << ERROR();
        const long n = counter(files.a);
        for (KeyedFile* f : files.all()) {
            EXPECT_EQ(counter(*f), n) << "run " << run << " file " << f->NAME();
            EXPECT_EQ(f->RECORDS(), n + 1) << "run " << run << " file " << f->NAME();
        }
        ASSERT_GT(n, lastSeen) << "run " << run;  // its first transaction was committed
        lastSeen = n;
    }
    // Super-journals the kills left behind go with the next transaction.
    Files files(dir);
    ASSERT_TRUE(files.open());
    ASSERT_TRUE(step(files));
    int leftovers = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().starts_with(".tarvel.anchor-mj")) ++leftovers;
    EXPECT_EQ(leftovers, 0);
}

TEST(TransactionContention, AnotherProcessWaitsUpToItsTimeout)
{
    TempDir dir;
    {
        KeyedFile f(testDeclaration(), dir.file("B.DAT"));
        f.CREATE();
    }
    Child holder([&](Child& self) {
        KeyedFile f(testDeclaration(), dir.file("B.DAT"));
        f.OPEN(AccessMode::Shared);
        LOGOUT(1, {&f});
        if (ERRORCODE()) return 1;
        fill(f, "HELD", "", "", 1);
        f.ADD();
        self.send('h');
        self.receive();   // held until the other has given up its wait
        COMMIT();
        return ERRORCODE() == 0 ? 0 : 2;
    });
    ASSERT_EQ(holder.receive(), 'h');
    KeyedFile f(testDeclaration(), dir.file("B.DAT"));
    f.OPEN(AccessMode::Shared);
    EXPECT_EQ(f.RECORDS(), 0);  // readers see the committed state meanwhile

    auto started = std::chrono::steady_clock::now();
    LOGOUT(1, {&f});
    auto waited = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(ERRORCODE(), err::FileLocked);
    EXPECT_GE(waited, std::chrono::milliseconds(900));

    holder.send('c');
    LOGOUT(5, {&f});  // outlasts the holder
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(f.RECORDS(), 1);
    ROLLBACK();
    EXPECT_EQ(holder.wait(), 0);
}

}  // namespace
