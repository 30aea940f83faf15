// A use that opens its file itself: a window that counts the file while the
// use lasts shares its open, and keeps the file after it as a shared open;
// a file already open here is refused or shared, as the use asks.
#include "data_test_files.h"
#include "data_test_support.h"

#include "data/file_use.h"
#include "data/own_open.h"

#include "platform/values/errors.h"

#include <gtest/gtest.h>

using namespace data;
using namespace shelltest;
using namespace platform;

namespace {

struct OwnOpenTest : ::testing::Test, HeadlessUser {
    ScratchDir dir;
    testsupport::WindowsDirectory windir{dir.path()};   // the open routine's crash marker
    std::string name = dir.file("ITEMS.DAT");
    KeyedFile items{itemDeclaration(), name};

    void SetUp() override { makeItems(name, {"A"}); }
    void TearDown() override { items.CLOSE(); }
};

TEST_F(OwnOpenTest, AWindowThatJoinsAnExclusiveUseKeepsTheFileSharedAfterIt)
{
    start([&] {
        OwnOpen use;
        ASSERT_TRUE(use.open(items, AccessMode::Exclusive, OwnOpen::OpenHere::Refuse));
        EXPECT_FALSE(use.foundOpenHere());
        EXPECT_EQ(FileOpenCount(items), 1);
        FileUse window(items);   // opened while the use waited
        EXPECT_EQ(FileOpenCount(items), 2);
        use.release();
        ASSERT_TRUE(items.isOpen()) << "the window keeps it";
        EXPECT_EQ(items.openMode(), AccessMode::Shared);
        KeyedFile station(itemDeclaration(), name);
        station.OPEN(AccessMode::Shared);
        EXPECT_EQ(ERRORCODE(), 0) << "another station comes in beside the window";
        station.CLOSE();
        window.release();
        EXPECT_FALSE(items.isOpen()) << "closed by its last user";
    });
}

TEST_F(OwnOpenTest, AFileOpenHereIsRefusedOrSharedAsAskedAndAFailedOpenCountsNothing)
{
    start([&] {
        FileUse window(items);
        OwnOpen refused;
        EXPECT_FALSE(refused.open(items, AccessMode::Exclusive, OwnOpen::OpenHere::Refuse));
        EXPECT_EQ(ERRORCODE(), err::FileAlreadyOpen);
        EXPECT_TRUE(refused.foundOpenHere());
        EXPECT_EQ(FileOpenCount(items), 1);
        {
            OwnOpen shared;
            EXPECT_TRUE(shared.open(items, AccessMode::Exclusive, OwnOpen::OpenHere::Share));
            EXPECT_TRUE(shared.foundOpenHere());
            EXPECT_EQ(FileOpenCount(items), 2);
            window.release();   // the window goes while the use lasts
            EXPECT_TRUE(items.isOpen()) << "not closed under the use";
            EXPECT_EQ(items.openMode(), AccessMode::Shared) << "as the window opened it";
        }
        EXPECT_FALSE(items.isOpen()) << "closed by its last user";
        EXPECT_EQ(FileOpenCount(items), 0);

        KeyedFile missing(itemDeclaration(), dir.file("NONE.DAT"));
        OwnOpen none;
        EXPECT_FALSE(none.open(missing, AccessMode::Exclusive, OwnOpen::OpenHere::Refuse));
        EXPECT_EQ(ERRORCODE(), err::FileNotFound);
        none.release();
        EXPECT_EQ(FileOpenCount(missing), 0);
    });
}

}  // namespace
