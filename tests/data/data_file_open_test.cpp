// OpenDataFile on every path a user can meet: a missing file created
// silently, an older structure converted through the upgrade subsystem,
// damaged keys rebuilt or the program ended, a locked file retried once, and
// the fatal ends with their warning, the "Halt" box and a failure status; the
// crash marker written while the open runs and cleared when it returns. Also
// the use counters that open for the first user and close after the last.
#include "data_test_files.h"
#include "data_test_support.h"

#include "data/crash_marker.h"
#include "data/data_file_open.h"
#include "data/file_use.h"
#include "data/owner_passwords_refused.h"

#include "upgrade/upgrade.h"

#include "platform/values/errors.h"
#include "platform/system/ini.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/watched_pipe.h"

#include "platform/files/same_owner_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

using namespace data;
using namespace shelltest;
using namespace platform;
using testsupport::Child;

namespace {

struct DataFileOpenTest : ::testing::Test, HeadlessUser {
    ScratchDir dir;
    // The crash marker lives in WIN.INI: a directory of this test's own, so
    // tests running side by side never see each other's marker.
    testsupport::WindowsDirectory windir{dir.path()};
    std::string name = dir.file("ITEMS.DAT");
    KeyedFile items{itemDeclaration(), name};
    int upgrades = 0;
    std::string markerDuringUpgrade = "unset";
    std::function<void(KeyedFile&)> convert;   // what the upgrade does, when anything

    void SetUp() override
    {
        clearCrashMarker();
        setUpgradeFileFunction([this](KeyedFile& f) {
            ++upgrades;
            markerDuringUpgrade = currentCrashMarker();
            if (convert) convert(f);
        });
    }
    void TearDown() override
    {
        setUpgradeFileFunction(nullptr);
        setLockRecovery(nullptr);
        items.CLOSE();
    }
    // Opens on a logical thread; true when OpenDataFile returned.
    bool opened = false;
    void open(KeyedFile& file)
    {
        opened = false;
        start([this, &file] {
            OpenDataFile(file);
            opened = true;
        });
    }
    void open() { open(items); }
};

TEST_F(DataFileOpenTest, AMissingFileIsCreatedWithoutAMessage)
{
    open();
    EXPECT_FALSE(boxWaiting());
    EXPECT_TRUE(opened);
    EXPECT_TRUE(items.isOpen());
    EXPECT_EQ(items.RECORDS(), 0);
    EXPECT_EQ(upgrades, 1) << "the upgrade subsystem is asked first";
    EXPECT_EQ(markerDuringUpgrade, "") << "the marker is cleared before every conversion";
    EXPECT_EQ(currentCrashMarker(), "");
    EXPECT_EQ(items.openMode(), AccessMode::Shared);
}

TEST_F(DataFileOpenTest, AFileAlreadyOpenReturnsAtOnce)
{
    makeItems(name, {"A"});
    items.OPEN(AccessMode::Shared);
    open();
    EXPECT_TRUE(opened);
    EXPECT_EQ(upgrades, 0);
    EXPECT_EQ(currentCrashMarker(), "");
}

TEST_F(DataFileOpenTest, AnOlderStructureIsConvertedSilently)
{
    makeItems(name, {"A", "B"}, /*newer=*/false);
    KeyedFile newer(itemDeclaration(/*newer=*/true), name);
    convert = [&](KeyedFile& f) {
        // Stands for a conversion: the old records in the new layout.
        KeyedFile old(itemDeclaration(false), f.NAME());
        old.OPEN(AccessMode::Exclusive);
        std::vector<std::string> codes;
        for (old.SET(), old.NEXT(); ERRORCODE() == 0; old.NEXT()) codes.push_back(old.record().substr(0, 30));
        old.CLOSE();
        f.CREATE();
        f.OPEN(AccessMode::Exclusive);
        for (const auto& c : codes) {
            f.CLEAR();
            f.record().replace(0, 30, c);
            f.ADD();
        }
        f.CLOSE();
    };
    open(newer);
    EXPECT_FALSE(boxWaiting());
    EXPECT_TRUE(opened);
    EXPECT_EQ(upgrades, 1);
    EXPECT_EQ(newer.RECORDS(), 2);
    EXPECT_EQ(currentCrashMarker(), "");
}

// An older structure the upgrade cannot convert ends with warning 1 and the
// halt box. In a host that loaded the security code, the program's end only
// ends the host's call: neither box says that the application ends or halts.
TEST_F(DataFileOpenTest, AnOlderStructureNotConvertedEndsWithWarning1)
{
    makeItems(name, {"A"}, /*newer=*/false);
    struct Row {
        ProgramEnd ends;
        const char* ending;      // the last sentence of warning 1
        const char* haltTitle;   // the title of the box after it
    } rows[] = {
        {ProgramEnd::EndsTheProcess, "Press OK to end this application.", "Halt"},
        {ProgramEnd::EndsTheCall, "Press OK to give up this request.", RequestGivenUpTitle},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.haltTitle);
        data::setProgramEndHandler([](int status) { throw ProgramEnded(status); }, r.ends);
        KeyedFile newer(itemDeclaration(/*newer=*/true), name);
        open(newer);
        ASSERT_TRUE(boxWaiting());
        EXPECT_EQ(box().caption, "Invalid File");
        EXPECT_EQ(box().text, "Error: (" + errorText(47) + " (47)) accessing " + name + ".  " + r.ending);
        user.answer(Button::OK);
        ASSERT_TRUE(boxWaiting());
        EXPECT_EQ(box().caption, r.haltTitle);
        EXPECT_EQ(box().text, "Invalid File!");
        EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
        EXPECT_FALSE(opened);
    }
    EXPECT_EQ(upgrades, 2) << "the upgrade subsystem is asked each time";
}

// A file made under another owner password: every page fails under this
// station's, and no other file of that password says the station holds the
// site's. It is told as that or damage, with the way out of each, never
// taken for an old structure to convert (or a missing file to make), and
// left exactly as it was; the crash marker is cleared, so the next start
// offers no repair of it. In a host the owner passwords come from the host
// program (ds_SetOwner).
TEST_F(DataFileOpenTest, AFileMadeUnderOtherOwnerPasswordsIsToldAsSuchAndLeftAlone)
{
    auto encrypted = [] { return itemDeclaration().owner("Site#One").encrypt(); };
    {
        KeyedFile made(encrypted(), name);
        made.CREATE();
        made.OPEN(AccessMode::Shared);
        made.CLEAR();
        putText(made.record(), 0, 10, "A");
        made.ADD();
        made.CLOSE();
    }
    auto bytes = [&] {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    refuseOwnerPasswordsAtEveryOpen();
    struct Uninstall {
        ~Uninstall() { platform::setOwnerRefusal(nullptr); }
    } uninstall;
    struct Row {
        ProgramEnd ends;
        std::vector<std::string> says, saysNot;
    } rows[] = {
        {ProgramEnd::EndsTheProcess,
         {"owner passwords in this station's Tarvel.ini [owners] do not open " + name + ".",
          "same [owners] section", "restore the file from a backup"},
         {"ds_SetOwner"}},
        {ProgramEnd::EndsTheCall,
         {"owner passwords that this program gives the security library (ds_SetOwner) do not open " + name + ".",
          "pass the site's owner passwords to ds_SetOwner before ds_SetPath", "restore the file from a backup"},
         {"Tarvel.ini", "application", " ends", "halt"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ends == ProgramEnd::EndsTheCall ? "in a host" : "in the program");
        data::setProgramEndHandler([](int status) { throw ProgramEnded(status); }, r.ends);
        KeyedFile other(encrypted(), name);
        other.setOwner("Another#Two");
        open(other);
        ASSERT_TRUE(boxWaiting());
        EXPECT_EQ(box().caption, "Owner Passwords");
        for (const std::string& part : r.says) EXPECT_NE(box().text.find(part), std::string::npos) << box().text;
        for (const std::string& part : r.saysNot) EXPECT_EQ(box().text.find(part), std::string::npos) << box().text;
        EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
        EXPECT_FALSE(boxWaiting()) << "told once: " << box().text;
        EXPECT_FALSE(opened);
        EXPECT_EQ(currentCrashMarker(), "") << "the file is not damaged: no repair at the next start";
    }
    EXPECT_EQ(upgrades, 0) << "nothing converts it";
    EXPECT_EQ(bytes(), before) << "nothing is written to it";
}

TEST_F(DataFileOpenTest, DamagedKeysAreRebuiltWhenTheUserAgrees)
{
    makeItems(name, {"B", "A"});
    dropKeys(name);
    open();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "Invalid Key");
    EXPECT_EQ(box().text, name + " key file is invalid.  Do you want to rebuild the key?");
    EXPECT_EQ(currentCrashMarker(), name) << "the marker names the file while the question waits";
    user.answer(Button::Yes);
    EXPECT_FALSE(boxWaiting());
    EXPECT_TRUE(opened);
    EXPECT_EQ(currentCrashMarker(), "");
    items.SET(items.KEY("ITM:BY_CODE"));
    items.NEXT();
    EXPECT_EQ(getText(items.record(), 0, 10), "A") << "the rebuilt key reads in order";
}

TEST_F(DataFileOpenTest, DamagedKeysNotRebuiltEndTheProgramAndLeaveTheMarker)
{
    makeItems(name, {"A"});
    dropKeys(name);
    open();
    user.answer(Button::No);
    EXPECT_EQ(box().caption, "Halt");
    EXPECT_EQ(box().text, "Invalid Key!");
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
    EXPECT_FALSE(opened);
    EXPECT_EQ(currentCrashMarker(), name) << "the next start offers to repair this file";
}

TEST_F(DataFileOpenTest, ALockedFileIsRecoveredOnceAndOpened)
{
    makeItems(name, {"A"});
    auto holder = std::make_unique<KeyedFile>(itemDeclaration(), name);
    holder->OPEN(AccessMode::Exclusive);
    ASSERT_EQ(ERRORCODE(), 0);
    int recoveries = 0;
    // Stands for the driver clearing a lock its dead holder left behind.
    setLockRecovery([&](KeyedFile&) {
        ++recoveries;
        holder.reset();
    });
    open();
    EXPECT_FALSE(boxWaiting());
    EXPECT_TRUE(opened);
    EXPECT_EQ(recoveries, 1);
    EXPECT_EQ(currentCrashMarker(), "");
}

TEST_F(DataFileOpenTest, AFileHeldByAnotherStationEndsWithWarning30AndDiskError)
{
    makeItems(name, {"A"});
    Child station([this](Child& self) {
        KeyedFile held(itemDeclaration(), name);
        held.OPEN(AccessMode::Exclusive);
        self.send(ERRORCODE() == 0 ? 'y' : 'n');
        ::pause();
        return 0;
    });
    ASSERT_TRUE(station.started());
    char c = 0;
    ASSERT_TRUE(station.receive(c));
    ASSERT_EQ(c, 'y');
    open();   // the real recovery: a live station's lock is not broken
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "File Access Error");
    EXPECT_EQ(box().text, "File (" + name + ") could not be opened.  Error: " + errorText(32) + " (32).");
    EXPECT_EQ(box().buttonValues(), std::vector<int>{Button::OK});
    user.answer(Button::OK);
    EXPECT_EQ(box().caption, "Halt");
    EXPECT_EQ(box().text, "Disk Error");
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
    EXPECT_FALSE(opened);
    EXPECT_EQ(currentCrashMarker(), name);
    station.kill();
    station.wait();
}

TEST_F(DataFileOpenTest, ADamagedDataFileGoesToTheUpgradeThenEndsWithWarning30)
{
    { std::ofstream(name, std::ios::binary) << "not a data file at all"; }
    open();
    EXPECT_EQ(upgrades, 1);
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "File Access Error");
    EXPECT_EQ(box().text, "File (" + name + ") could not be opened.  Error: " + errorText(36) + " (36).");
    user.answer(Button::OK);
    EXPECT_EQ(box().text, "Disk Error");
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
}

// A file whose every page fails under the station's owner password while
// another file of that password opens (a site whose files lie under two
// owner passwords, or a damaged salt): the damage handling as before (the
// conversion is asked, then warning 30 and the halt), its text naming both
// causes and both ways out; the file is left as it was.
TEST_F(DataFileOpenTest, AFileWhosePagesAllFailIsToldWithBothCausesWhereDamageIsTold)
{
    auto made = [&](const std::string& file, const char* owner) {
        KeyedFile f(itemDeclaration().owner(owner).encrypt(), file);
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0);
    };
    made(name, "Earlier#One");
    const std::string sound = dir.file("SOUND.DAT");
    made(sound, "Site#One");
    const std::string before = testsupport::readBytes(name);
    refuseOwnerPasswordsAtEveryOpen();
    platform::setSameOwnerFiles("tests", [&](const KeyedFile&) { return std::vector<std::string>{sound}; });
    struct Uninstall {
        ~Uninstall()
        {
            platform::setOwnerRefusal(nullptr);
            platform::setEveryPageFailsText("");
            platform::setSameOwnerFiles("tests", nullptr);
        }
    } uninstall;
    KeyedFile items(itemDeclaration().owner("Site#One").encrypt(), name);
    open(items);
    EXPECT_EQ(upgrades, 1) << "handled as damage";
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "File Access Error");
    EXPECT_EQ(box().text,
              "File (" + name + ") could not be opened.  Error: " + everyPageFailsHereText() + " (36).");
    for (const char* part : {"made under others (use the site's Tarvel.ini [owners])", "damaged (restore a backup)"})
        EXPECT_NE(box().text.find(part), std::string::npos) << box().text;
    user.answer(Button::OK);
    EXPECT_EQ(box().caption, "Halt");
    EXPECT_EQ(box().text, "Disk Error");
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
    EXPECT_EQ(testsupport::readBytes(name), before) << "left as it was";
}

// A named pipe where the file belongs, as any writer of the share can put
// one: told at once with what is there, then the halt; nothing waits on
// it, nothing converts it or makes a file in its place.
TEST_F(DataFileOpenTest, ANamedPipeInPlaceOfTheFileIsToldAndNothingWaitsOnIt)
{
    testsupport::WatchedPipe pipe(name);
    ASSERT_TRUE(pipe.made());
    open();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "File Access Error");
    EXPECT_EQ(box().text, "File (" + name + ") could not be opened.  Error: " + name +
                              " is a named pipe, not a file: it is not opened (5).");
    user.answer(Button::OK);
    EXPECT_EQ(box().text, "Disk Error");
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
    EXPECT_FALSE(opened);
    EXPECT_EQ(upgrades, 0);
    EXPECT_FALSE(pipe.opened()) << "nothing opened the pipe";
    EXPECT_TRUE(std::filesystem::is_fifo(name)) << "left where it is";
}

TEST_F(DataFileOpenTest, AFileThatCannotBeCreatedEndsWithWarning4)
{
    // A layout with a hole between its fields cannot be stored: the open
    // finds no file (2), and the create then fails.
    FileDeclaration holed("Items", "ITM");
    holed.create().fields({row("ITM:CODE", FieldType::String, 10, 0), row("ITM:NAME", FieldType::String, 10, 20)});
    KeyedFile broken(holed, name);
    open(broken);
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "File Creation Error");
    EXPECT_EQ(box().text, "Error: (" + errorText(47) + " (47)) creating " + name +
                              ".  Press OK to end this application.");
    user.answer(Button::OK);
    EXPECT_EQ(box().text, "File Creation Error!");
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
    EXPECT_FALSE(opened);
}

TEST_F(DataFileOpenTest, TheFirstUserOpensAndTheLastOneCloses)
{
    makeItems(name, {"A"});
    start([&] {
        FileUse first(items);
        EXPECT_TRUE(items.isOpen());
        {
            FileUse second(items);
            EXPECT_EQ(FileOpenCount(items), 2);
        }
        EXPECT_TRUE(items.isOpen()) << "still counted by the first user";
        try {
            FileUse third(items);
            throw std::runtime_error("an early exit");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(FileOpenCount(items), 1);
    });
    EXPECT_FALSE(items.isOpen());
    EXPECT_EQ(FileOpenCount(items), 0);
    // A use not counted uncounts nothing; an extra uncount cannot go below 0.
    FileUse never;
    never.release();
    uncountFileUse(items);
    EXPECT_EQ(FileOpenCount(items), 0);
}

TEST_F(DataFileOpenTest, CountersAreSharedByThreads)
{
    makeItems(name, {"A"});
    start([&] {
        FileUse mine(items);
        Window w(WINDOW("Holder"));
        w.OPEN();
        while (w.ACCEPT()) {
        }
    });
    start([&] {
        FileUse mine(items);
        EXPECT_EQ(FileOpenCount(items), 2);
        items.SET();
        items.NEXT();
        EXPECT_EQ(ERRORCODE(), 0) << "a file opened on another thread is usable here";
    });
    EXPECT_TRUE(items.isOpen());
    EXPECT_EQ(FileOpenCount(items), 1);
    user.window("Holder").close();
    EXPECT_FALSE(items.isOpen());
}

}  // namespace

namespace {

TEST(DataFileOpenUpgrade, TheUpgradeSubsystemIsAskedBeforeAMissingFileIsCreated)
{
    HeadlessUser u;
    ScratchDir dir;
    testsupport::WindowsDirectory windir{dir.path()};
    KeyedFile items(itemDeclaration(), dir.file("ITEMS.DAT"));
    upgrade::ds_SetUPGPath(dir.path(), false);   // as start-up points the structure history
    bool opened = false;
    u.start([&] {
        OpenDataFile(items);
        opened = true;
    });
    while (u.boxWaiting()) {
        ADD_FAILURE() << "unexpected box: " << u.box().caption << ": " << u.box().text;
        u.user.answer(u.box().buttonValues().front());
    }
    EXPECT_TRUE(opened);
    EXPECT_TRUE(items.isOpen());
    EXPECT_EQ(currentCrashMarker(), "");
}

}  // namespace

namespace {

// A copy of the program in a child process that marks `name` as being
// opened, says so, and then waits to be killed (or, with `finish`, ends
// normally after clearing the marker).
Child markingCopy(const std::string& name, bool finish = false)
{
    return Child([name, finish](Child& self) {
        writeCrashMarker(name);
        if (finish) {
            clearCrashMarker();
            self.send('y');
            return 0;
        }
        self.send('y');
        ::pause();
        return 0;
    });
}

TEST(CrashMarker, EachCopyHasItsOwnAndOnlyADeadCopysNameReachesWinIni)
{
    ScratchDir dir;
    testsupport::WindowsDirectory windir{dir.path()};
    clearCrashMarker();
    writeCrashMarker("OURS.DAT");   // this copy is opening a file too

    Child living = markingCopy("LIVING.DAT");
    Child dying = markingCopy("DYING.DAT");
    Child finished = markingCopy("FINISHED.DAT", true);
    for (Child* c : {&living, &dying, &finished}) {
        ASSERT_TRUE(c->started());
        ASSERT_EQ(c->receive(), 'y');
    }
    EXPECT_EQ(finished.wait(), 0);
    // Every running copy's name is its own: nobody wiped anybody's.
    EXPECT_EQ(currentCrashMarker(), "OURS.DAT");
    EXPECT_EQ(readCrashMarker(), "") << "no copy has died yet";

    dying.kill();
    dying.wait();
    EXPECT_EQ(readCrashMarker(), "DYING.DAT") << "the dead copy died opening this file";
    PUTINI(crashMarkerSection(), "BadFile", "");
    EXPECT_EQ(readCrashMarker(), "") << "a leftover marker is collected once";

    living.kill();
    living.wait();
    EXPECT_EQ(readCrashMarker(), "LIVING.DAT");
    clearCrashMarker();
    EXPECT_EQ(currentCrashMarker(), "");
}

}  // namespace

