// A process killed at random moments while it upgrades a file: the file
// then opens either under its old structure with all its old records or
// under its new structure with all of them converted, never anything else.
#include "upgrade_test_support.h"

#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "upgrade/upgrade_file.h"

#include "tests/support/child_process.h"

#include <chrono>
#include <random>
#include <thread>

using namespace platform;
using namespace upgrade;
using namespace upgradetest;
using testsupport::Child;

namespace {

// Creates a file of 3000 ten-wide records under the old structure, stores that structure and a
// fourteen-wide one as history versions 0 and 1, and keeps a pristine copy. One uninterrupted
// upgrade is timed. Sixteen runs then each restore the copy, upgrade it in a child process, and
// kill the child after a random delay. After every kill the file must open under one of the two
// structures and yield every record, in name order, padded to that structure's width; the counts
// of old and new endings are recorded, not asserted.
constexpr int Records = 3000;

FileDeclaration version(std::uint32_t size) { return plainDeclaration("Crash", "CRS", size); }

std::string nameOf(int i)
{
    // Adding 100000 gives every i from 0 to 2999 a seven-character name, e.g. 7 gives N100007 and
    // 2999 gives N102999, so each fits the ten-wide field and text order equals numeric order,
    // which the walk over the name key relies on.
    std::string n = "N" + std::to_string(100000 + i);
    return n;
}

// Upgrades the file in the calling process, as the open routine would.
UpgradeOutcome upgradeOnce(const std::string& dir, const std::string& name)
{
    LibraryWithDrivers run;
    run.library.SetUPGPath(dir, false);
    KeyedFile current(version(14), name);
    run.library.UsingFile(current, 1, "Crash", "CRS");
    return upgradeFile(run.library, current, 0);
}

TEST(FileUpgradeCrash, KilledAtRandomMomentsTheFileIsAllOldOrAllNew)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    const std::string name = dir.path() + "\\CRASH.DAT";
    {
        KeyedFile old(version(10), name);
        old.CREATE();
        old.OPEN(AccessMode::Shared);
        old.STREAM();
        for (int i = 0; i < Records; ++i) {
            old.CLEAR();
            old.record().replace(0, 10, padTo(nameOf(i), 10));
            old.ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        old.CLOSE();
    }
    for (const auto& [v, size] : std::vector<std::pair<int, std::uint32_t>>{{0, 10}, {1, 14}}) {
        LibraryWithDrivers run;
        run.library.SetUPGPath(dir.path(), false);
        KeyedFile f(version(size));
        run.library.UsingFile(f, v, "Crash", "CRS");
    }
    const std::string path = resolvePath(dir.path() + "/CRASH.DAT").string();
    const std::string pristine = dir.path() + "/pristine";
    std::filesystem::copy_file(path, pristine);

    // How long one whole upgrade takes here, to spread the kills over it.
    const auto started = std::chrono::steady_clock::now();
    // Besides timing, this checks that an uninterrupted upgrade converts; the file it leaves is
    // replaced by the pristine copy before each run.
    ASSERT_EQ(upgradeOnce(dir.path(), name), UpgradeOutcome::Converted);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);

    std::mt19937 random(20261213);
    // Delays reach twice the measured time, so some kills land after the upgrade has finished,
    // which is why exit status 0 is accepted below.
    std::uniform_int_distribution<long> delayUs(0, long(took.count() * 2));
    int oldSeen = 0, newSeen = 0;
    for (int run = 0; run < 16; ++run) {
        SCOPED_TRACE(run);
        std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::remove(path + "-journal");
        Child upgrader([&](Child& self) {
            // The parent waits for this byte before it sleeps, so the delay counts from the start
            // of the upgrade rather than from the child's start-up.
            self.send('r');
            return upgradeOnce(dir.path(), name) == UpgradeOutcome::Converted ? 0 : 3;
        });
        ASSERT_EQ(upgrader.receive(), 'r');
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        upgrader.kill();
        const int status = upgrader.wait();
        ASSERT_TRUE(status == -SIGKILL || status == 0) << status;

        KeyedFile asOld(version(10), name);
        asOld.OPEN(AccessMode::Shared);
        KeyedFile asNew(version(14), name);
        std::uint32_t width = 10;
        KeyedFile* opened = &asOld;
        // The new structure is tried only when the old one is refused for its declaration; any
        // other error counts as old and then fails the check that follows.
        if (ERRORCODE() == err::InvalidRecordDeclaration) {
            asNew.OPEN(AccessMode::Shared);
            opened = &asNew;
            width = 14;
            ++newSeen;
        } else {
            ++oldSeen;
        }
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        ASSERT_EQ(opened->RECORDS(), Records);
        opened->SET(opened->KEY("CRS:NAME_KEY"));
        for (int i = 0; i < Records; ++i) {
            opened->NEXT();
            ASSERT_EQ(ERRORCODE(), 0) << i;
            ASSERT_EQ(opened->record(), padTo(nameOf(i), width)) << i;
        }
        opened->NEXT();
        EXPECT_EQ(ERRORCODE(), err::RecordNotAvailable);
    }
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
}

}  // namespace
