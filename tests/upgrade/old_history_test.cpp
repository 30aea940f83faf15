// An older structure history: its records copied into the new table under
// the wait window, whose bar follows the records.
#include "upgrade_test_support.h"

#include "upgrade/history_file.h"
#include "upgrade/wait_window.h"

using namespace platform;
using namespace upgrade;
using namespace upgradetest;

namespace {

TEST(OldHistory, ItsRecordsComeOverUnderTheWaitWindow)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    {
        // The old history is built in its own scope, so it is closed before the library opens it.
        KeyedFile old(oldHistoryDeclaration(defaultHistoryOwner()), dir.path() + "/Upg.Tps");
        old.CREATE();
        old.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        for (int v : {0, 1, 2}) {
            old.CLEAR();
            std::string& r = old.record();
            // The text at offset 0 comes back as LABEL and byte 80 as VERSION, as checked at the
            // end. The memo comes back as FMT.
            r.replace(0, 7, "Company");
            r.replace(50, 3, "COM");
            r.replace(70, 3, "Qln");
            r[80] = char(v);
            old.memo(0) = "structure " + std::to_string(v);
            old.ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        old.CLOSE();
    }
    BoxRunner boxes;
    // Setting the path alone finds the old history and copies its records over. The wait window is
    // not a box, so no texts are expected.
    EXPECT_TRUE(boxes.run([&] {
        LibraryWithDrivers run;
        run.library.SetUPGPath(dir.path(), false);
    }).empty());
    // The new table is read under the backslash form of its name.
    const auto entries = readHistory(dir.path() + "\\Upg.Tps\\!Upg2", defaultHistoryOwner());
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[2].LABEL, "Company");
    EXPECT_EQ(entries[2].VERSION, 2);
    EXPECT_EQ(entries[2].FMT, "structure 2");
}

TEST(OldHistory, TheWaitWindowShowsItsTextAndCount)
{
    WaitWindow wait(false);
    wait.range(4);
    // Progress given before open is kept but not shown; the window only shows once open is called.
    wait.progress(1);
    EXPECT_FALSE(wait.isOpen()) << "prepared, not shown";
    wait.open("Please wait. Upgrading old UPG file.");
    EXPECT_TRUE(wait.isOpen());
    EXPECT_EQ(wait.shownText(), "Please wait. Upgrading old UPG file.");
    wait.progress(3);
    EXPECT_EQ(wait.shownProgress(), 3);
    // A 60-character text is cut to the 40 characters the window shows.
    wait.text(std::string(60, 'x'));
    EXPECT_EQ(wait.shownText().size(), 40u);
    wait.close();
    EXPECT_FALSE(wait.isOpen());
}

}  // namespace
