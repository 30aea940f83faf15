// The keyed file's pack as a run (FilePack): its compaction runs on a
// thread of its own while the caller is free between its waits; it shrinks
// the file and keeps every record; given up, it leaves the file as it was;
// a lock it meets is waited on the caller's thread across its waits, and
// fails the pack as busy (32) when the wait runs out, as PACK's did.
//
// A held pack (tests/support/held_pack.h) stops the compaction's thread
// before its statement, so that the test acts while the pack is known to
// be running.
#include "keyed_test_support.h"

#include "tests/support/held_pack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>

using namespace platform;
using namespace keyedtest;

namespace {

class FilePackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file.CREATE();
        file.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        // Most records removed: the pack has pages to give back.
        file.STREAM();
        for (int i = 0; i < 600; ++i) {
            fill(file, "R" + std::to_string(1000 + i), "", "a record to keep or remove", i % 7, i);
            file.ADD();
        }
        file.FLUSH();
        file.SET(file.KEY("TST:BY_CODE"));
        file.STREAM();
        int n = 0;
        for (file.NEXT(); ERRORCODE() == 0; file.NEXT())
            if (n++ % 10 != 0) file.DELETE();
        file.FLUSH();
        ASSERT_EQ(file.RECORDS(), 60);
        kept = readAll(file, file.KEY("TST:BY_CODE"));
    }
    void TearDown() override { setKeyedWriteWait(10000); }
    static void waitForEnd(FilePack& pack)
    {
        while (!pack.wait(std::chrono::milliseconds(20))) {
        }
    }
    std::uintmax_t size() const { return std::filesystem::file_size(dir.file("TESTS.DAT")); }

    TempDir dir;
    KeyedFile file{testDeclaration(), dir.file("TESTS.DAT")};
    std::string kept;
};

TEST_F(FilePackTest, RunsAsideShrinksTheFileAndKeepsEveryRecord)
{
    const std::uintmax_t before = size();
    std::optional<testsupport::HeldPack> held(std::in_place);
    FilePack pack(file);
    held->waitUntilReached();
    EXPECT_FALSE(pack.wait(std::chrono::milliseconds(1))) << "the caller is free while the pack runs";
    EXPECT_FALSE(pack.ended());
    held.reset();
    waitForEnd(pack);
    EXPECT_EQ(pack.error(), 0) << pack.errorText();
    EXPECT_FALSE(pack.cancelled());
    EXPECT_LT(size(), before) << "the removed records' pages were given back";
    EXPECT_EQ(readAll(file, file.KEY("TST:BY_CODE")), kept);
    EXPECT_EQ(file.RECORDS(), 60);

    // The verb waits for the same run and leaves the file usable.
    file.PACK();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    fill(file, "AFTER", "", "added after the pack", 1);
    file.ADD();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(file.RECORDS(), 61);
}

TEST_F(FilePackTest, GivenUpItLeavesTheFileAsItWas)
{
    const std::uintmax_t before = size();
    testsupport::HeldPack held;
    {
        FilePack pack(file);
        held.waitUntilReached();
        pack.cancel();
        waitForEnd(pack);
        EXPECT_TRUE(pack.cancelled());
    }
    EXPECT_EQ(size(), before) << "not packed";
    EXPECT_EQ(readAll(file, file.KEY("TST:BY_CODE")), kept);

    // A pack left unwaited is given up as it goes, and the next one runs.
    held.holdAgain();
    {
        FilePack pack(file);
        held.waitUntilReached();
    }
    EXPECT_EQ(size(), before) << "not packed";
    held.letGo();
    file.PACK();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_LT(size(), before);
    EXPECT_EQ(readAll(file, file.KEY("TST:BY_CODE")), kept);
}

TEST_F(FilePackTest, ALockItMeetsIsWaitedAcrossTheCallersWaitsOrFailsItAsBusy)
{
    KeyedFile other{testDeclaration(), dir.file("TESTS.DAT")};
    other.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    // Another connection writing: the pack cannot take the file.
    other.STREAM();
    fill(other, "OTHER", "", "written meanwhile", 2);
    other.ADD();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();

    {
        testsupport::HeldPack held;
        FilePack pack(file);
        held.waitUntilReached();
        held.letGo();
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(pack.wait(std::chrono::milliseconds(20))) << "waits while the other holds the file";
        other.FLUSH();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        waitForEnd(pack);
        EXPECT_EQ(pack.error(), 0) << pack.errorText();
    }
    EXPECT_EQ(file.RECORDS(), 61);

    // Held past the write wait: busy, the file as it was.
    setKeyedWriteWait(100);
    other.STREAM();
    fill(other, "LAST", "", "written meanwhile", 2);
    other.ADD();
    const std::uintmax_t before = size();
    {
        FilePack pack(file);
        waitForEnd(pack);
        EXPECT_EQ(pack.error(), err::FileLocked) << pack.errorText();
    }
    file.PACK();
    EXPECT_EQ(ERRORCODE(), err::FileLocked) << "the verb fails as the run does";
    other.FLUSH();
    EXPECT_EQ(size(), before);
    EXPECT_EQ(file.RECORDS(), 62);
}

}  // namespace
