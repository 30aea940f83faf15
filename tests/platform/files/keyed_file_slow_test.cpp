// Keyed files shared by several processes: WATCH and 89 across stations,
// exclusive against shared opens, and locks that vanish with a killed holder.
#include "keyed_test_support.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace keyedtest;
using testsupport::Child;

namespace {

TEST(KeyedFileStations, WatchedPutFailsWith89AfterAnotherProcessChangedTheRecord)
{
    TempDir dir;
    const std::string name = dir.file("W.DAT");
    {
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        fill(f, "W1", "", "original", 1);
        f.ADD();
    }
    Child other([&](Child& self) {
        KeyedFile f(testDeclaration(), name);
        f.OPEN(AccessMode::Shared);
        if (ERRORCODE()) return 1;
        self.receive();
        f.SET();
        f.NEXT();
        putText(f.record(), 13, 20, "changed elsewhere");
        f.PUT();
        self.send(ERRORCODE() == 0 ? 'y' : 'n');
        return 0;
    });
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::Shared);
    f.SET();
    f.WATCH();
    f.NEXT();
    const std::string pos = f.POSITION();
    other.send('g');
    ASSERT_EQ(other.receive(), 'y');
    putText(f.record(), 13, 20, "mine");
    f.PUT();
    EXPECT_EQ(ERRORCODE(), err::RecordChanged);
    EXPECT_EQ(other.wait(), 0);

    f.WATCH();
    f.GET(pos);
    EXPECT_EQ(getText(f.record(), 13, 20), "changed elsewhere");
    putText(f.record(), 13, 20, "mine");
    f.PUT();
    EXPECT_EQ(ERRORCODE(), 0);
}

TEST(KeyedFileStations, ExclusiveOpenLocksOutOtherProcessesUntilItsHolderDies)
{
    TempDir dir;
    const std::string name = dir.file("X.DAT");
    {
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
    }
    // A shared holder keeps an exclusive open out, and the other way round.
    for (int holderMode : {AccessMode::Shared, AccessMode::Exclusive}) {
        Child holder([&](Child& self) {
            KeyedFile f(testDeclaration(), name);
            f.OPEN(holderMode);
            self.send(ERRORCODE() == 0 ? 'y' : 'n');
            self.receive();  // hold until killed
            return 0;
        });
        ASSERT_EQ(holder.receive(), 'y');
        KeyedFile f(testDeclaration(), name);
        f.OPEN(holderMode == AccessMode::Shared ? AccessMode::Exclusive : AccessMode::Shared);
        EXPECT_EQ(ERRORCODE(), err::FileLocked);
        // "Recover=10" never breaks a live holder's lock.
        EXPECT_EQ(f.SEND("Recover=10"), "");
        f.OPEN(AccessMode::Exclusive);
        EXPECT_EQ(ERRORCODE(), err::FileLocked);
        holder.kill();
        holder.wait();
        f.OPEN(AccessMode::Exclusive);  // the dead holder's lock went with it
        EXPECT_EQ(ERRORCODE(), 0);
        f.CLOSE();
    }
}

}  // namespace
