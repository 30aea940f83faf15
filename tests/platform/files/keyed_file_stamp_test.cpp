// The change stamp of a keyed file: it moves with every committed write,
// this connection's, a transaction's of this process and another
// station's, and stays while the file is only read.
#include "keyed_test_support.h"
#include "platform/files/transaction.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace keyedtest;

namespace {

TEST(ChangeStamp, MovesWithEveryCommittedWriteAndOnlyThen)
{
    TempDir dir;
    KeyedFile file{testDeclaration(), dir.file("STAMP.DAT")};
    EXPECT_EQ(file.changeStamp(), 0u) << "closed";
    file.CREATE();
    file.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();

    std::uint64_t before = file.changeStamp();
    fill(file, "A1", "", "first", 1);
    file.ADD();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    std::uint64_t after = file.changeStamp();
    EXPECT_NE(after, before) << "this connection's own write";

    file.SET();
    file.NEXT();
    EXPECT_EQ(file.changeStamp(), after) << "reading changes nothing";

    // Another station: a second connection to the same file.
    KeyedFile other{testDeclaration(), dir.file("STAMP.DAT")};
    other.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    fill(other, "B1", "", "other", 2);
    other.ADD();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    const std::uint64_t afterOther = file.changeStamp();
    EXPECT_NE(afterOther, after) << "another station's commit";
    EXPECT_EQ(file.changeStamp(), afterOther);

    // This process's transaction commits through a connection of its own.
    LOGOUT(1, {&file});
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    fill(file, "C1", "", "in a transaction", 3);
    file.ADD();
    COMMIT();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_NE(file.changeStamp(), afterOther) << "a committed transaction";
}

// The same for an encrypted file, over several commits: each moves the
// stamp, reading never does.
TEST(ChangeStamp, EncryptedFileMovesWithAnotherStationsCommitOnly)
{
    TempDir dir;
    auto decl = [] { return testDeclaration().owner("QUILMA").encrypt(); };
    KeyedFile file{decl(), dir.file("SECRET.DAT")};
    file.CREATE();
    file.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    fill(file, "A1", "", "first", 1);
    file.ADD();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();

    KeyedFile other{decl(), dir.file("SECRET.DAT")};
    other.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    for (int round = 0; round < 5; ++round) {
        const std::uint64_t before = file.changeStamp();
        file.SET();
        file.NEXT();
        EXPECT_EQ(file.changeStamp(), before) << "reading changes nothing";
        other.SET();
        other.NEXT();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        putText(other.record(), 13, 20, "round " + std::to_string(round));
        other.PUT();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        EXPECT_NE(file.changeStamp(), before) << "another station's commit, round " << round;
    }
}

}  // namespace
