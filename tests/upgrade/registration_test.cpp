// Registration of data files: the registration table and its history
// records written and read back byte for byte, a new history directory, the
// drift check's warning, and damaged or missing histories that give a clear
// message and lose nothing.
#include "upgrade_test_support.h"

#include "platform/system/command.h"
#include "platform/values/errors.h"
#include "platform/system/ini.h"
#include "platform/files/stored_structure.h"
#include "upgrade/file_format.h"
#include "upgrade/history_file.h"
#include "upgrade/upgrade_file.h"

#include <random>
#include <sys/stat.h>

using namespace platform;
using namespace upgrade;
using namespace upgradetest;

namespace {

// The backslash form names the table !Upg2 inside Upg.Tps. historyOnDisk gives the name of the
// file that holds it.
std::string historyTable(const std::string& dir) { return dir + "\\Upg.Tps\\!Upg2"; }
// The history's table as it lies on disk: an encrypted table has a database of its own.
std::string historyOnDisk(const std::string& dir) { return dir + "/Upg.Tps~Upg2"; }

struct Registration {
    FileDeclaration decl;
    const char* label;
    const char* prefix;
    int version;
};

// Prefixes are passed in mixed case ("cos", "Sal") so that the tests can tell the registry's
// upper-cased prefixes from the history's prefixes, which are stored as passed.
std::vector<Registration> registrationTable()
{
    return {
        {costCentreDeclaration(), "CostCentre", "cos", 0},
        {plainDeclaration("Group", "GRP"), "Group", "GRP", 2},
        {plainDeclaration("Sales", "SAL", 40), "Sales", "Sal", 12},
        {plainDeclaration("AssetMaster", "ASS", 60), "AssetMaster", "ASS", 11},
    };
}

// files[i] is the file for table[i]. The files are held by unique_ptr so that their addresses stay
// fixed, since the registry keeps them as PTR and the tests compare against them.
class RegistrationTest : public ::testing::Test {
protected:
    TempDir dir;
    WindowsDirectory windir{dir.path()};
    std::vector<Registration> table = registrationTable();
    std::vector<std::unique_ptr<KeyedFile>> files;

    RegistrationTest()
    {
        for (const Registration& r : table) files.push_back(std::make_unique<KeyedFile>(r.decl));
    }
    // Some tests change the command line; it is reset here so that later tests start from the bare
    // program name.
    ~RegistrationTest() override { setCommandLine(std::vector<std::string>{"tarvel"}); }

    void registerAll(UpgradeLibrary& lib)
    {
        for (std::size_t i = 0; i < table.size(); ++i)
            lib.UsingFile(*files[i], table[i].version, table[i].label, table[i].prefix);
    }
    // Gives the structure text that ReadFileFormat builds for a declaration. A result of 2 or less
    // fails the test.
    std::string format(UpgradeLibrary& lib, const FileDeclaration& d)
    {
        std::string fmt;
        EXPECT_GT(ReadFileFormat(lib.DriverQueue, d, fmt), 2);
        return fmt;
    }
};

TEST_F(RegistrationTest, RegistrationTableRoundTrip)
{
    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    registerAll(run.library);

    // The in-memory registry: prefix order, upper case, each with its file.
    const auto& q = run.library.UsingFileQueue;
    ASSERT_EQ(q.size(), table.size());
    // The registry is kept in prefix order, so CostCentre's "cos" sorts as COS between ASS and
    // GRP.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"ASS", "AssetMaster"}, {"COS", "CostCentre"}, {"GRP", "Group"}, {"SAL", "Sales"}};
    for (std::size_t i = 0; i < q.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_EQ(q[i].PREFIX, expected[i].first);
        EXPECT_EQ(q[i].LABEL, expected[i].second);
        // The registry holds only labels, so the matching table row is looked up by label. Its
        // index also picks the matching file.
        const auto row = std::find_if(table.begin(), table.end(), [&](const Registration& r) { return r.label == q[i].LABEL; });
        EXPECT_EQ(q[i].VERSION, row->version);
        EXPECT_EQ(q[i].PTR, files[std::size_t(row - table.begin())].get());
    }

    // The history: one record per file, in label order, the structure byte
    // for byte what ReadFileFormat gives, the prefix as passed.
    const std::vector<HistoryEntry> history = readHistory(historyTable(dir.path()), defaultHistoryOwner());
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    ASSERT_EQ(history.size(), table.size());
    for (const HistoryEntry& e : history) {
        SCOPED_TRACE(e.LABEL);
        const auto row = std::find_if(table.begin(), table.end(), [&](const Registration& r) { return r.label == e.LABEL; });
        ASSERT_NE(row, table.end());
        HistoryEntry want;
        want.LABEL = row->label;
        want.PREFIX = row->prefix;
        want.VERSION = row->version;
        want.FMT = format(run.library, row->decl);
        EXPECT_EQ(e, want);
    }
    // The history is in label order, so AssetMaster comes first while CostCentre ranks second.
    EXPECT_EQ(history.front().LABEL, "AssetMaster");
    // All four registrations were counted and all four stored, since the history began empty.
    EXPECT_EQ(run.library.settings.profile[ProfileCalls], 4);
    EXPECT_EQ(run.library.settings.profile[ProfileAdded], 4);

    // The next run finds every structure stored: nothing added, no warning.
    LibraryWithDrivers next;
    next.library.SetUPGPath(dir.path(), false);
    registerAll(next.library);
    EXPECT_EQ(next.library.settings.profile[ProfileAdded], 0);
    EXPECT_EQ(readHistory(historyTable(dir.path()), defaultHistoryOwner()), history);
    EXPECT_EQ(next.library.UsingFileQueue.size(), table.size());

    // A prefix registered again, even under another label, does nothing.
    KeyedFile other(plainDeclaration("Other", "GRP"));
    // "grp" is upper-cased to GRP and matches the registered prefix, so neither the registry nor
    // the history grows, even with another label and version 5.
    next.library.UsingFile(other, 5, "Other", "grp");
    EXPECT_EQ(next.library.UsingFileQueue.size(), table.size());
    EXPECT_EQ(readHistory(historyTable(dir.path()), defaultHistoryOwner()).size(), table.size());
}

TEST_F(RegistrationTest, StoredStructuresReadBackAsTheirDeclarations)
{
    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    registerAll(run.library);
    for (const HistoryEntry& e : readHistory(historyTable(dir.path()), defaultHistoryOwner())) {
        SCOPED_TRACE(e.LABEL);
        const auto row = std::find_if(table.begin(), table.end(), [&](const Registration& r) { return r.label == e.LABEL; });
        FileDeclaration decoded;
        ASSERT_TRUE(decodeStoredStructure(e.FMT, decoded)) << ERROR();
        EXPECT_TRUE(sameStoredLayout(decoded, row->decl));
        // Decoding and then storing again must give back the same bytes.
        EXPECT_EQ(storedStructure(decoded), e.FMT);
    }
}

TEST_F(RegistrationTest, ANewHistoryDirectoryReceivesEveryRegisteredFile)
{
    TempDir registerDir;
    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    registerAll(run.library);
    // Pointing the library at a new directory copies every registered file into that directory's
    // history. UpgradeDir keeps the path as given, trailing slash included.
    run.library.SetUPGPath(registerDir.path() + "/", false);
    EXPECT_EQ(run.library.settings.UpgradeDir, registerDir.path() + "/");
    const std::vector<HistoryEntry> copied = readHistory(historyTable(registerDir.path()), defaultHistoryOwner());
    ASSERT_EQ(copied.size(), table.size());
    for (const HistoryEntry& e : copied) {
        const auto row = std::find_if(table.begin(), table.end(), [&](const Registration& r) { return r.label == e.LABEL; });
        // Unlike the first history, which holds prefixes as passed, the copy takes them from the
        // registry and so holds them in upper case.
        EXPECT_EQ(e.PREFIX, UPPER(row->prefix)) << e.LABEL;   // the registry's upper-cased prefix
        EXPECT_EQ(e.FMT, format(run.library, row->decl));
    }
}

TEST_F(RegistrationTest, AChangedDeclarationWithoutANewVersionIsReported)
{
    {
        LibraryWithDrivers first;
        first.library.SetUPGPath(dir.path(), false);
        registerAll(first.library);
    }
    const auto before = readHistory(historyTable(dir.path()), defaultHistoryOwner());
    // Passing true gives a CostCentre declaration that differs from the stored one, which lets the
    // drift check compare them.
    KeyedFile changed(costCentreDeclaration(true));

    struct Case {
        std::vector<std::string> commandLine;
        int version;
        std::vector<std::string> boxes;
    };
    const std::string m1 = "QV7: Possible file change without changing File Version number. File involved : CostCentre";
    const std::vector<Case> cases{
        {{"tarvel"}, 0, {m1}},
        {{"tarvel", "/loadfast"}, 0, {}},
        {{"tarvel"}, 1, {}},   // a new version is stored, not compared
        {{"tarvel"}, 1, {}},   // and matches at the next start
    };
    // Each case uses a fresh library but the same history, so the order matters: the fourth case
    // finds the version 1 that the third one stored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.commandLine.back() + " v" + std::to_string(c.version));
        setCommandLine(c.commandLine);
        LibraryWithDrivers run;
        BoxRunner boxes;
        EXPECT_EQ(boxes.run([&] {
            run.library.SetUPGPath(dir.path(), false);
            run.library.UsingFile(changed, c.version, "CostCentre", "COS");
        }), c.boxes);
    }
    // The old structure stays as stored; version 1 was added beside it.
    auto after = readHistory(historyTable(dir.path()), defaultHistoryOwner());
    // Only the third case adds a record; the warning and the /loadfast case store nothing.
    ASSERT_EQ(after.size(), before.size() + 1);
    const auto v0 = std::find_if(after.begin(), after.end(), [](const HistoryEntry& e) { return e.LABEL == "CostCentre" && e.VERSION == 0; });
    ASSERT_NE(v0, after.end());
    LibraryWithDrivers probe;
    // The stored version 0 still matches the unchanged declaration, so the warning did not
    // overwrite it.
    EXPECT_EQ(v0->FMT, format(probe.library, costCentreDeclaration()));

    // A replacement text in WIN.INI is used.
    PUTINI("Messages", "M1", "Changed without a version:");
    LibraryWithDrivers run;
    BoxRunner boxes;
    EXPECT_EQ(boxes.run([&] {
        run.library.SetUPGPath(dir.path(), false);
        run.library.UsingFile(changed, 0, "CostCentre", "COS");
    }), std::vector<std::string>{"Changed without a version: CostCentre"});
}

TEST_F(RegistrationTest, AnOlderHistoryLosesItsOwnerPasswordsAndIsStillUsed)
{
    // The owner password and encryption are there to check that the stored structure holds neither
    // password.
    const FileDeclaration assets = plainDeclaration("AssetMaster", "ASS", 60).owner("QUILMA").encrypt();
    KeyedFile file(assets);
    {
        LibraryWithDrivers first;  // an empty history
        first.library.SetUPGPath(dir.path(), false);
    }
    // What an older build stored: structures with the file's owner password.
    LibraryWithDrivers probe;
    const std::string clean = format(probe.library, assets);
    EXPECT_EQ(clean.find("QUILMA"), std::string::npos);
    std::string withOwner = storedStructure(assets);
    withOwner.replace(1, 3, clean.substr(1, 3));
    {
        KeyedFile upg2(upgrade::historyDeclaration(defaultHistoryOwner()), historyTable(dir.path()));
        upg2.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        // Two versions of the same label, both with the owner inside, so the check at the end can
        // show that an entry not used in this run is rewritten too.
        for (int version : {10, 11}) {
            HistoryEntry old;
            old.LABEL = "AssetMaster";
            old.PREFIX = "ASS";
            old.VERSION = version;
            old.FMT = withOwner;
            putEntryInBuffer(upg2, old);
            upg2.ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
    }

    LibraryWithDrivers run;
    BoxRunner boxes;
    // Version 11 is compared against a stored structure that still holds the owner. No box and
    // nothing added show that the comparison disregards the owner.
    EXPECT_EQ(boxes.run([&] {
        run.library.SetUPGPath(dir.path(), false);
        run.library.UsingFile(file, 11, "AssetMaster", "ASS");
    }), std::vector<std::string>{});  // no drift reported
    EXPECT_EQ(run.library.settings.profile[ProfileAdded], 0);
    ASSERT_EQ(run.library.UsingFileQueue.size(), 1u);

    const auto history = readHistory(historyTable(dir.path()), defaultHistoryOwner());
    ASSERT_EQ(history.size(), 2u);
    for (const HistoryEntry& e : history) {
        SCOPED_TRACE(e.VERSION);
        EXPECT_EQ(e.FMT, clean);  // every entry, used this run or not
        FileDeclaration decl;
        ASSERT_TRUE(historicalDeclaration(e, decl)) << ERROR();
        // The password is not in FMT, so historicalDeclaration takes it from the settings. The
        // change in Tarvel.ini below shows this.
        EXPECT_EQ(decl.ownerPassword(), "QUILMA");  // from the settings
        EXPECT_TRUE(decl.isEncrypted());
    }
    // An owners entry keyed by the label overrides the password for that file's history entries.
    PUTINI("owners", "AssetMaster", "NEWOWNER", "Tarvel.ini");
    FileDeclaration decl;
    ASSERT_TRUE(historicalDeclaration(history[0], decl));
    EXPECT_EQ(decl.ownerPassword(), "NEWOWNER");

    // The history's own owner password is a setting with the same default.
    EXPECT_EQ(defaultHistoryOwner(), "HstUpg");
    // The entry named Upg2 sets the history's own owner in place of the HstUpg default.
    PUTINI("owners", "Upg2", "HISTORYOWNER", "Tarvel.ini");
    EXPECT_EQ(defaultHistoryOwner(), "HISTORYOWNER");
}

TEST_F(RegistrationTest, ADamagedHistoryIsReportedAndLeftAsItWas)
{
    {
        LibraryWithDrivers first;
        first.library.SetUPGPath(dir.path(), false);
        registerAll(first.library);
    }
    // Every database of the history becomes garbage.
    std::mt19937 random(7);
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        // Only the history's databases are overwritten; lock files stay as they were.
        if (name.rfind("Upg.Tps", 0) != 0 || e.path().extension() == ".lck") continue;
        std::string junk(4096, '\0');
        for (char& c : junk) c = char(random());
        std::ofstream(e.path(), std::ios::binary | std::ios::trunc) << junk;
    }
    // Lock files are left out of the comparison, so the check holds for the data files only, and
    // those must come through byte for byte.
    auto withoutLocks = [&] {
        auto s = dir.snapshot();
        std::erase_if(s, [](const auto& kv) { return kv.first.ends_with(".lck"); });
        return s;
    };
    const auto before = withoutLocks();

    LibraryWithDrivers run;
    BoxRunner boxes;
    const auto shown = boxes.run([&] {
        run.library.SetUPGPath(dir.path(), false);
        registerAll(run.library);
    });
    // One M2 with its cause for the history, however many registrations
    // meet it after.
    ASSERT_EQ(shown.size(), 1u);
    const std::string name = " Name:" + historyOnDisk(dir.path());
    for (const std::string& text : shown) {
        EXPECT_EQ(text.rfind("QV7: Unable to Open UPG file : cause ", 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(name)) << text;
        // The number after "cause " is read as the error code. Either of the two codes is accepted
        // for random garbage.
        const int code = std::atoi(text.c_str() + std::string("QV7: Unable to Open UPG file : cause ").size());
        EXPECT_TRUE(code == err::InvalidDataFile || code == err::InvalidRecordDeclaration) << text;
    }
    // With the history unreadable, no registration is kept.
    EXPECT_TRUE(run.library.UsingFileQueue.empty());
    EXPECT_EQ(withoutLocks(), before);
}

// A history that is no file (here a named pipe) is told once in the run,
// whatever meets it after: the registrations, a new pointing at it, and
// the upgrade of a file, which then fails without a box of its own.
TEST_F(RegistrationTest, AHistoryThatDoesNotOpenIsToldOnceInTheRun)
{
    {
        LibraryWithDrivers first;
        first.library.SetUPGPath(dir.path(), false);
        registerAll(first.library);
    }
    // Every database of the history becomes a named pipe.
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.rfind("Upg.Tps", 0) != 0 || e.path().extension() == ".lck") continue;
        std::filesystem::remove(e.path());
        // A FIFO in place of each database makes the history fail to open without ever being read.
        ASSERT_EQ(::mkfifo(e.path().c_str(), 0600), 0);
    }
    LibraryWithDrivers run;
    BoxRunner boxes;
    UpgradeOutcome upgraded = UpgradeOutcome::Converted;
    const auto shown = boxes.run([&] {
        run.library.SetUPGPath(dir.path(), false);
        registerAll(run.library);
        // Setting the same path again must not give a second box.
        run.library.SetUPGPath(dir.path(), false);
        // A DAT name is given so that the upgrade has a file to look for.
        files[0]->setName(dir.file("COSTCNTR.DAT"));
        upgraded = upgradeFile(run.library, *files[0], 0);
    });
    ASSERT_EQ(shown.size(), 1u) << ::testing::PrintToString(shown);
    EXPECT_EQ(shown[0].rfind("QV7: Unable to Open UPG file : cause ", 0), 0u) << shown[0];
    // The upgrade is not even tried once the history has failed, and its failure adds no box.
    EXPECT_EQ(upgraded, UpgradeOutcome::NotAttempted);
}

TEST_F(RegistrationTest, AHistoryInAMissingDirectoryIsReported)
{
    LibraryWithDrivers run;
    BoxRunner boxes;
    const std::string missing = dir.file("no-such-directory");
    const auto shown = boxes.run([&] {
        run.library.SetUPGPath(missing, false);
        run.library.UsingFile(*files[0], 0, "CostCentre", "COS");
    });
    // "cause 3" goes with the text "Path Not Found".
    const std::string want = "QV7: Unable to Open UPG file : cause 3 Path Not Found Name:" + historyOnDisk(missing);
    ASSERT_EQ(shown.size(), 1u) << "told once, not again at the registration";
    // Only the first 40 characters, up to the "P" of "Path", are compared. The rest of the middle
    // text may vary; the ending is checked separately below.
    EXPECT_EQ(shown[0].substr(0, 40), want.substr(0, 40));
    EXPECT_TRUE(shown[0].ends_with(" Name:" + historyOnDisk(missing))) << shown[0];
    EXPECT_EQ(shown[0].find("cause 3 "), std::string("QV7: Unable to Open UPG file : ").size()) << shown[0];
    // The history's failing to open must not create the directory.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(RegistrationTest, ADamagedStoredStructureWarnsAndNeverCrashes)
{
    // A history whose record for CostCentre 0 holds a cut structure.
    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    const std::string good = format(run.library, costCentreDeclaration());
    {
        KeyedFile upg2(historyDeclaration(defaultHistoryOwner()), historyTable(dir.path()));
        upg2.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        HistoryEntry e;
        e.LABEL = "CostCentre";
        e.PREFIX = "COS";
        // The record keeps only the first half of a valid structure, so decoding it fails partway
        // through.
        e.FMT = good.substr(0, good.size() / 2);
        putEntryInBuffer(upg2, e);
        upg2.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        upg2.CLOSE();
    }
    BoxRunner boxes;
    // The cut structure cannot be compared, so it is treated as changed and gives the drift
    // warning instead of a crash.
    EXPECT_EQ(boxes.run([&] { run.library.UsingFile(*files[0], 0, "CostCentre", "COS"); }),
              std::vector<std::string>{"QV7: Possible file change without changing File Version number. File involved : CostCentre"});

    // Reading such bytes back gives error 36 with the reason.
    std::mt19937 random(11);
    std::string noise(300, '\0');
    for (char& c : noise) c = char(random());
    // These cover empty input, one byte, a cut structure, random bytes with and without a
    // valid-looking start, and an input of MAXDEFSIZE bytes.
    const std::vector<std::string> damaged{"", "1", "1Qln", good.substr(0, good.size() / 2), good.substr(0, good.size() - 1),
                                           "1Qln" + noise, noise, std::string(MAXDEFSIZE, '1')};
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes.size());
        FileDeclaration out;
        EXPECT_FALSE(decodeStoredStructure(bytes, out));
        EXPECT_EQ(ERRORCODE(), err::InvalidDataFile);
        EXPECT_EQ(ERROR().rfind("Damaged stored structure: ", 0), 0u) << ERROR();
    }
}

TEST_F(RegistrationTest, StructuresThatCannotBeStoredAreReportedButStillRegistered)
{
    FileDeclaration tooMany = plainDeclaration("Wide", "WID");
    // The declaration's own key plus these 64 gives the 65 keys the first box sets against its
    // limit of 64.
    for (int k = 0; k < 64; ++k) tooMany.key("WID:K" + std::to_string(k), {"WID:NAME"}, KeyFlag::Dup);
    FileDeclaration foreign = plainDeclaration("Foreign", "FOR");
    // A driver name that no registered driver has, which gives the third box.
    foreign.driver("Xyz");
    KeyedFile wide(tooMany), other(foreign);

    LibraryWithDrivers run;
    BoxRunner boxes;
    const auto shown = boxes.run([&] {
        run.library.SetUPGPath(dir.path(), false);
        run.library.UsingFile(wide, 0, "Wide", "WID");
        run.library.UsingFile(other, 0, "Foreign", "FOR");
    });
    EXPECT_EQ(shown, (std::vector<std::string>{"Too many keys : 65 64",
                                               "QV7: Internal File Format Too Large for QV7. File : Wide",
                                               "QV7: Warning - Driver not located - GPF likely Foreign"}));
    // Both files are registered although neither structure could be stored, and the history stays
    // empty.
    EXPECT_EQ(run.library.UsingFileQueue.size(), 2u);
    EXPECT_TRUE(readHistory(historyTable(dir.path()), defaultHistoryOwner()).empty());
    // The reported problems leave no error code behind for the caller.
    EXPECT_EQ(ERRORCODE(), 0);
}

}  // namespace
