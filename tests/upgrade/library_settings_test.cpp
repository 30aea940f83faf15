// The library's configuration entries: options, drivers, alternate names,
// the program name, the INI name, the silent setting, the history's
// location, the profile box, the one-time copy of an old history table and
// the start-up registration of every data file.
#include "upgrade_test_support.h"

#include "platform/system/command.h"
#include "platform/values/errors.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "upgrade/data_file_registrations.h"
#include "model/file_table.h"
#include "upgrade/file_format.h"
#include "upgrade/history_file.h"
#include "upgrade/upgrade.h"

#include <cstring>
#include <tuple>

using namespace platform;
using namespace upgrade;
using namespace upgradetest;

namespace {

// Sets the process's command line for one scope; the destructor restores a one-word command line
// so later tests do not see these arguments.
struct CommandLine {
    explicit CommandLine(std::vector<std::string> words) { setCommandLine(std::move(words)); }
    ~CommandLine() { setCommandLine(std::vector<std::string>{"tarvel"}); }
};

// Option names match in any case, "usebadfile" also sets the bad-file option, and "backup " with a
// trailing space still matches. An unknown name changes nothing, and a value without a leading
// number gives 0. The "300" case expects 44, which is 300 less 256.
TEST(LibrarySettings, OptionsTakeTheNumberTheirValueBeginsWith)
{
    struct Case {
        const char* option;
        const char* value;
        int backup, badFile;
    };
    const std::vector<Case> cases{
        {"BadFile", "1", 0, 1},     {"usebadfile", "7 days", 0, 7}, {"BACKUP", "2", 2, 0},
        {"backup", "yes", 0, 0},    {"backup", "300", 44, 0},       {"other", "5", 0, 0},
        {"backup ", "3", 3, 0},
    };
    // Each case gets a fresh library, so an option set by one case cannot show in the next.
    for (const Case& c : cases) {
        UpgradeLibrary lib;
        lib.SetOption(c.option, c.value);
        EXPECT_EQ(lib.settings.BackupOption, c.backup) << c.option << "=" << c.value;
        EXPECT_EQ(lib.settings.BadFileOption, c.badFile) << c.option << "=" << c.value;
    }
}

TEST(LibrarySettings, DriversAndAlternateNames)
{
    KeyedFile qln(stubDeclaration("Qln")), tps(stubDeclaration("Tps"));
    UpgradeLibrary lib;
    lib.AddDriver(tps, "Tps");
    EXPECT_EQ(lib.settings.DatDriverRegistered, 0);
    lib.AddDriver(qln, "qlnDriver");
    EXPECT_EQ(lib.settings.DatDriverRegistered, 0);   // the name is "qlnDriver", not "QLN"
    // Only the registration named "QLN" sets the flag, yet all three registrations add a queue
    // entry, and the second reads back as "qln".
    lib.AddDriver(qln, "QLN");
    EXPECT_EQ(lib.settings.DatDriverRegistered, 1);
    ASSERT_EQ(lib.DriverQueue.size(), 3u);
    EXPECT_EQ(lib.DriverQueue[0].NAME, "Tps");
    EXPECT_EQ(lib.DriverQueue[1].NAME, "qln");

    // The stored structure names the driver as first registered.
    std::string fmt;
    // ReadFileFormat takes the queue directly; a declaration whose driver "Xyz" is not in it makes
    // it return 1 rather than a value above 2.
    EXPECT_GT(ReadFileFormat(lib.DriverQueue, plainDeclaration("A", "A"), fmt), 2);
    EXPECT_EQ(fmt.substr(0, 4), "1qln");
    FileDeclaration foreign = plainDeclaration("B", "B");
    foreign.driver("Xyz");
    EXPECT_EQ(ReadFileFormat(lib.DriverQueue, foreign, fmt), 1);

    // Arguments run new name first, then old. Both come back upper-cased, and the 50-character old
    // name is cut to 40. The queue is expected in new-name order, so "AAA" leads though it was
    // added second.
    lib.AlternateFileName("txovr_wr.dat", "TaxOverwrite");
    lib.AlternateFileName("AAA", std::string(50, 'n'));
    ASSERT_EQ(lib.OldFileNameQueue.size(), 2u);
    EXPECT_EQ(lib.OldFileNameQueue[0].NEWNAME, "AAA");
    EXPECT_EQ(lib.OldFileNameQueue[0].OLDNAME, std::string(40, 'N'));
    EXPECT_EQ(lib.OldFileNameQueue[1].NEWNAME, "TXOVR_WR.DAT");
    EXPECT_EQ(lib.OldFileNameQueue[1].OLDNAME, "TAXOVERWRITE");
}

// AppName is the file-name part of the first command-line word, taken on the first call and then
// kept. The same library still answers "PROG.EXE" after the command line changes, while a new
// library reads "other".
TEST(LibrarySettings, AppNameIsTheProgramFileNameAndStaysTheSame)
{
    UpgradeLibrary lib;
    {
        CommandLine line({"C:\\APPS\\X\\PROG.EXE", "/x"});
        EXPECT_EQ(lib.AppName(), "PROG.EXE");
    }
    CommandLine other({"/usr/bin/other"});
    EXPECT_EQ(lib.AppName(), "PROG.EXE");
    UpgradeLibrary fresh;
    EXPECT_EQ(fresh.AppName(), "other");
}

TEST(LibrarySettings, NamingTheHistoryAndTheSilentSetting)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    {
        UpgradeLibrary lib;
        // With no history directory set, every name lands in programDirectory(), and the table
        // name is the file base followed by "\\!Upg2".
        lib.SetUpgFileName();
        EXPECT_EQ(lib.settings.UpgradeFileBase, "Upg.Tps");
        EXPECT_EQ(lib.settings.UpgradeIniName, programDirectory() + "QV7.Ini");
        EXPECT_EQ(lib.settings.UpgradeTableName, programDirectory() + "Upg.Tps\\!Upg2");
        EXPECT_EQ(lib.settings.OldUpgradeFileName, programDirectory() + "Upg.Tps");
        EXPECT_EQ(lib.settings.SilentMode, 0);
        lib.SetQV7IniName("");   // already named: unchanged
        EXPECT_EQ(lib.settings.UpgradeIniName, programDirectory() + "QV7.Ini");
        // A given name replaces the old one and is placed in the program directory.
        lib.SetQV7IniName("Other.ini");
        EXPECT_EQ(lib.settings.UpgradeIniName, programDirectory() + "Other.ini");
    }
    {
        // Once the history directory is set, the INI file stays unnamed and
        // the silent setting is read from WIN.INI.
        UpgradeLibrary lib;
        // SetUPGPath adds a trailing backslash to the directory it keeps.
        lib.SetUPGPath(dir.path(), false);
        EXPECT_EQ(lib.settings.UpgradeDir, dir.path() + "\\");
        PUTINI("Command", "Silent", "true");
        lib.SetUpgFileName();
        EXPECT_EQ(lib.settings.UpgradeIniName, "");
        EXPECT_EQ(lib.settings.UpgradeTableName, dir.path() + "\\Upg.Tps\\!Upg2");
        EXPECT_EQ(lib.settings.SilentMode, 1);
        PUTINI("Command", "Silent", "no");
        lib.SetUpgFileName();
        EXPECT_EQ(lib.settings.SilentMode, 1);   // once set, it stays set
    }
    {
        // The /qv7silent word on the command line turns silent mode on even when the INI value is
        // empty.
        CommandLine line({"tarvel", "/qv7silent"});
        UpgradeLibrary lib;
        lib.SetUPGPath(dir.path(), false);
        PUTINI("Command", "Silent", "");
        lib.SetUpgFileName();
        EXPECT_EQ(lib.settings.SilentMode, 1);
    }
    {
        // The flag form takes the current directory.
        const std::string before = PATH();
        // The working directory is restored right after SetUPGPath, yet the table name still uses
        // it. So the directory is read during that call, and the "ignored" argument goes unused.
        SETPATH(dir.path());
        UpgradeLibrary lib;
        lib.SetUPGPath("ignored", true);
        SETPATH(before);
        EXPECT_EQ(lib.settings.UpgradeTableName, dir.path() + "\\Upg.Tps\\!Upg2");
    }
}

// With /Profile on the command line, GetProfile(false) shows no box. GetProfile(true) shows one
// box listing twelve counters: the 21 and 3 set here, with the rest 0.
TEST(LibrarySettings, TheProfileBox)
{
    CommandLine line({"tarvel", "/Profile"});
    UpgradeLibrary lib;
    lib.settings.profile[ProfileCalls] = 21;
    lib.settings.profile[ProfileAdded] = 3;
    BoxRunner boxes;
    EXPECT_EQ(boxes.run([&] { lib.GetProfile(false); }), std::vector<std::string>{});
    EXPECT_EQ(boxes.run([&] { lib.GetProfile(true); }),
              std::vector<std::string>{"Profile of ds_UsingFile : 21 0 0 0 0 0 0 0 3 0 0 0"});
}

TEST(LibrarySettings, AnOldHistoryTableIsCopiedOnceWhenTheNewOneIsCreated)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    {
        // The old history sits in the file Upg.Tps itself, while the new table is !Upg2 inside
        // that name, as readHistory's path below shows.
        KeyedFile oupg(oldHistoryDeclaration(defaultHistoryOwner()), dir.path() + "\\Upg.Tps");
        oupg.CREATE();
        oupg.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        const std::vector<std::tuple<const char*, const char*, int, std::string>> old{
            {"Sales", "SAL", 10, "Qln" + std::string(1, '\0') + "old 16-bit bytes"},
            {"Group", "GRP", 1, "1Qln" + std::string(1, '\0') + "old 32-bit bytes"},
        };
        for (const auto& [label, prefix, version, fmt] : old) {
            oupg.CLEAR();
            // Each record is fixed-width and space-padded: the label in 50 bytes from 0, the
            // prefix in 20 from 50, the driver in 10 from 70 and the version in byte 80. The
            // structure goes in memo 0.
            oupg.record().replace(0, 50, std::string(label) + std::string(50 - std::strlen(label), ' '));
            oupg.record().replace(50, 20, std::string(prefix) + std::string(20 - std::strlen(prefix), ' '));
            oupg.record().replace(70, 10, "Qln       ");
            oupg.record()[80] = char(version);
            oupg.memo(0) = fmt;
            oupg.ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        oupg.CLOSE();
    }
    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    KeyedFile group(plainDeclaration("Group", "GRP"));
    // This first registration creates the new table; the check below expects both old rows copied
    // beside the new one.
    run.library.UsingFile(group, 2, "Group", "GRP");

    // The expected order is Group 1, Group 2, Sales. Copied rows keep driver "Qln", their version
    // and their format bytes unchanged, the 16-bit form included; the new row has an empty driver.
    const auto history = readHistory(dir.path() + "\\Upg.Tps\\!Upg2", defaultHistoryOwner());
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0], (HistoryEntry{"Group", "GRP", "Qln", 1, 0, 0, "", "1Qln" + std::string(1, '\0') + "old 32-bit bytes"}));
    EXPECT_EQ(history[1].LABEL, "Group");
    EXPECT_EQ(history[1].VERSION, 2);
    EXPECT_EQ(history[1].DRIVER, "");
    EXPECT_EQ(history[2], (HistoryEntry{"Sales", "SAL", "Qln", 10, 0, 0, "", "Qln" + std::string(1, '\0') + "old 16-bit bytes"}));
}

TEST(LibrarySettings, StartUpRegistersEveryDataFile)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    // One KeyedFile per table entry, keyed by label; the callback's at() throws for a label with
    // no file, which fails the test.
    std::map<std::string, std::unique_ptr<KeyedFile>> files;
    for (const model::FileEntry& e : model::fileTable()) {
        const std::string label(e.label);
        files[label] = std::make_unique<KeyedFile>(plainDeclaration(label.c_str(), e.declaration().prefix().c_str()));
    }
    KeyedFile qln(stubDeclaration("Qln")), tps(stubDeclaration("Tps"));
    // The history directory and both drivers are set through the ds_ calls before
    // registerDataFiles; the checks below read the result back through upgradeLibrary().
    ds_SetUPGPath(dir.path(), false);
    ds_AddDriver(qln, "Qln");
    ds_AddDriver(tps, "Tps");
    registerDataFiles([&](std::string_view label) -> KeyedFile& { return *files.at(std::string(label)); });

    const UpgradeLibrary& lib = upgradeLibrary();
    // Each file of the table under its declaration's prefix and structure version.
    ASSERT_EQ(lib.UsingFileQueue.size(), model::fileTable().size());
    for (const model::FileEntry& f : model::fileTable()) {
        const FileDeclaration declared = f.declaration();
        const UsingFileEntry* e = lib.registration(declared.prefix());
        ASSERT_NE(e, nullptr) << f.label;
        EXPECT_EQ(e->LABEL, f.label);
        EXPECT_EQ(e->VERSION, declared.structureVersion()) << f.label;
        EXPECT_EQ(e->PTR, files.at(std::string(f.label)).get());
    }
    EXPECT_EQ(lib.registration("SAL")->VERSION, 12);
    // Each registration also writes one history row, and start-up adds exactly one alternate name,
    // stored upper-cased.
    EXPECT_EQ(readHistory(dir.path() + "\\Upg.Tps\\!Upg2", defaultHistoryOwner()).size(), model::fileTable().size());
    ASSERT_EQ(lib.OldFileNameQueue.size(), 1u);
    EXPECT_EQ(lib.OldFileNameQueue[0].NEWNAME, "TXOVR_WR.DAT");
    EXPECT_EQ(lib.OldFileNameQueue[0].OLDNAME, "TAXOVERWRITE");
}

}  // namespace
