// Tools > Backup (a register menu: this station has a register open):
// refused, naming them, while another station has a register open (asked
// again once the files are held); logins and logouts elsewhere meanwhile
// never refuse it, and the running copies' entries are not archived;
// otherwise the archive is written, read back, and only then today is
// recorded as the last backup: after the archive is synced, named and its
// directory synced. A step that fails after the name is told naming the
// archive; a temporary of gardix.ini a kill left is neither archived nor
// kept past the date's write.
#include "shell/data_backup.h"

#include "data/backup_archive.h"
#include "model/globals.h"
#include "platform/system/ini.h"
#include "platform/system/os_lock.h"
#include "platform/values/dates.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/system/temporary_files.h"
#include "security/security_files.h"
#include "tests/data/backup_archive_support.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/hang_limit.h"
#include "tests/support/main_program.h"

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Backup : testsupport::MainProgram {
    Backup() : MainProgram("tarvel-backup-menu") {}
    std::string data() const { return home.file("xdg") + "/tarvel"; }
    std::string answerMessage()
    {
        EXPECT_TRUE(user.messageWaiting());
        if (!user.messageWaiting()) return {};
        const std::string text = user.message().text;
        user.answer(Button::OK);
        return text;
    }
    // Another copy of the program, running with `user` and `register` open:
    // its entry, locked as a running copy keeps it.
    std::unique_ptr<OsLockFile> otherStation(const std::string& who, const std::string& code)
    {
        const std::string dir = security::securityDirectory() + "DsGd2.Run";
        fs::create_directories(dir);
        const std::string path = dir + "/elsewhere-4242.usr";
        std::ofstream(path) << who << "\n" << code << "\n";
        auto lock = std::make_unique<OsLockFile>();
        EXPECT_EQ(lock->open(path), 0);
        EXPECT_TRUE(lock->lockWrite(0));
        return lock;
    }
    // The backup directory typed and OK pressed; the progress window's
    // timers fired until it has told how the backup went, which is
    // answered and given back.
    std::string chooseDirectory(const std::string& directory)
    {
        EXPECT_TRUE(user.hasWindow("Backup")) << ::testing::PrintToString(user.titles());
        auto w = user.window("Backup");
        w.type("?BackupDirectory", directory);
        w.press("?OK");
        return toldOnceStepped();
    }
    std::string toldOnceStepped()
    {
        const auto giveUp = std::chrono::steady_clock::now() + testsupport::hangLimit();
        while (user.hasWindow("Backup") && !user.messageWaiting() && std::chrono::steady_clock::now() < giveUp)
            user.fireTimers();
        return answerMessage();
    }
};

TEST_F(Backup, RefusedWhileAStationHasARegisterOpenMadeAndRecordedWhenNoneHas)
{
    startWithScratchRegister("MINE");
    const std::string target = home.file("backups");
    fs::create_directories(target);
    PUTINI("setup", "lastbackup", "01/01/2020", data() + "/gardix.ini");

    std::unique_ptr<OsLockFile> other = otherStation("CLERK", "REG1");
    frame().menu("?Backup");
    const std::string refusal = answerMessage();
    EXPECT_NE(refusal.find("CLERK at station elsewhere (REG1)"), std::string::npos) << "user, station, register: " << refusal;
    EXPECT_FALSE(user.hasWindow("Backup")) << "no directory asked";
    EXPECT_TRUE(fs::is_empty(target));
    EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), "01/01/2020");

    // That station closes its register (its entry says none): the backup is made.
    std::ofstream(security::securityDirectory() + "DsGd2.Run/elsewhere-4242.usr") << "CLERK\n\n";
    frame().menu("?Backup");
    const std::string done = chooseDirectory(target);
    EXPECT_NE(done.find("The backup was written to " + target + "/tarvel-backup-"), std::string::npos) << done;
    ASSERT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator{}), 1);
    const std::string archive = fs::directory_iterator(target)->path().string();
    EXPECT_NE(done.find(archive), std::string::npos);
    EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), FORMAT((long long)TODAY(), "@d6"));
    EXPECT_EQ(model::GLO_LastBackupDate, TODAY());
    EXPECT_EQ(GETINI("tarvel", "backupdir", "", TarvelIni), target) << "offered the next time";
}

// A station that opened a register after the first question, before the
// backup held the files (while the backup made its archive, the last thing
// it does before it holds them): asked again once they are held, the
// backup is refused with the same text, nothing is written and no date
// recorded.
TEST_F(Backup, AskedAgainOnceTheFilesAreHeld)
{
    startWithScratchRegister("MINE");
    const std::string target = home.file("backups");
    fs::create_directories(target);
    PUTINI("setup", "lastbackup", "01/01/2020", data() + "/gardix.ini");

    shell::BackupRun run(data(), target);
    const ui::SteppedRun stepped = run.stepped();
    std::unique_ptr<OsLockFile> other;
    data::BackupArchive::setDurabilityProbe([&](std::string_view step) {
        if (step == "archive made") other = otherStation("CLERK", "REG1");
    });
    stepped.start();
    for (int i = 0; i < 100000 && !other && !stepped.ended(); ++i) stepped.step();
    data::BackupArchive::setDurabilityProbe(nullptr);
    ASSERT_TRUE(other) << "the station opened its register once the archive was made";
    for (int i = 0; i < 100000 && !stepped.ended(); ++i) stepped.step();
    ASSERT_TRUE(stepped.ended());
    EXPECT_FALSE(run.recorded());
    EXPECT_TRUE(run.refusedInUse());
    EXPECT_EQ(run.problem(), "A backup cannot be made while an asset register is open:|CLERK at station elsewhere "
                             "(REG1)|Close every asset register, on every station, and try again.");
    EXPECT_TRUE(fs::is_empty(target)) << "removed before the refusal is told";
    ASSERT_TRUE(testsupport::backupThreadsEnded());
    EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), "01/01/2020");
}

// Another station logs out (its entry goes), one opens a register (its
// entry is written again, longer) and one logs in while the backup runs:
// the backup is made and read back, and holds none of the running copies'
// entries, so a restore starts with nobody logged in.
TEST_F(Backup, LoginsAndLogoutsElsewhereDuringTheBackupNeverRefuseIt)
{
    startWithScratchRegister("MINE");
    const std::string target = home.file("backups");
    fs::create_directories(target);
    const std::string run = security::securityDirectory() + "DsGd2.Run";
    std::unique_ptr<OsLockFile> leaving = otherStation("CLERK", "");
    fs::rename(run + "/elsewhere-4242.usr", run + "/leaving-1.usr");
    std::unique_ptr<OsLockFile> opening = otherStation("OWNER", "");

    shell::BackupRun backup(data(), target);
    const ui::SteppedRun stepped = backup.stepped();
    stepped.start();
    ASSERT_FALSE(stepped.ended()) << backup.problem();
    fs::remove(run + "/leaving-1.usr");
    leaving.reset();
    std::ofstream(run + "/elsewhere-4242.usr") << "OWNER\nREG1 opened after the listing\n";
    testsupport::writeBytes(run + "/arriving-2.usr", "SUPERVISOR\n");
    for (int i = 0; i < 100000 && !stepped.ended(); ++i) stepped.step();
    ASSERT_TRUE(backup.recorded()) << backup.problem();
    const auto members = testsupport::tarListing(backup.archivePath());
    ASSERT_FALSE(members.empty());
    const std::string entries = fs::relative(run, data()).generic_string() + "/";
    EXPECT_EQ(members.count(entries), 1u) << "the entries' directory is archived";
    for (const auto& [name, size] : members)
        EXPECT_FALSE(name.starts_with(entries) && name != entries) << name << " is archived";
}

// The backup makes itself known (its entry beside the running users'
// ones, naming this station) from its start until it lets the files go;
// stopped or cancelled, it is known no more.
TEST_F(Backup, IsKnownWhileItHoldsTheFilesAndNoLongerOnceItLetsThemGo)
{
    startWithScratchRegister("MINE");
    const std::string target = home.file("backups");
    fs::create_directories(target);
    auto stations = [] {
        std::vector<std::string> out;
        for (const auto& o : security::runningBackups()) out.push_back(o.station);
        return out;
    };
    const std::vector<std::string> mine{security::stationName()};
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "to its end");
        shell::BackupRun run(data(), target);
        const ui::SteppedRun stepped = run.stepped();
        EXPECT_TRUE(stations().empty());
        stepped.start();
        EXPECT_EQ(stations(), mine) << "known once it holds the files";
        if (cancel) {
            stepped.cancel();
        } else {
            for (int i = 0; i < 100000 && !stepped.ended(); ++i) stepped.step();
            ASSERT_TRUE(stepped.ended());
            EXPECT_TRUE(run.recorded()) << run.problem();
        }
        EXPECT_TRUE(stations().empty()) << "gone once the files are let go";
    }
}

// A backup directory that does not exist is told, and the window stays with
// the typed text to be corrected; its notice is a button away.
TEST_F(Backup, AMissingDirectoryIsToldAndTheWindowStaysToCorrectIt)
{
    startWithScratchRegister("MINE");
    const std::string target = home.file("backups");
    fs::create_directories(target);
    PUTINI("setup", "lastbackup", "01/01/2020", data() + "/gardix.ini");
    frame().menu("?Backup");
    ASSERT_TRUE(user.hasWindow("Backup"));

    user.window("Backup").press("?Notice");
    ASSERT_TRUE(user.hasWindow("Important Backup Notice")) << ::testing::PrintToString(user.titles());
    user.window("Important Backup Notice").press("?Close");
    EXPECT_FALSE(user.hasWindow("Important Backup Notice"));
    ASSERT_TRUE(user.hasWindow("Backup")) << "back in the backup window";

    const std::string mistyped = target + "/nowhere";
    user.window("Backup").type("?BackupDirectory", mistyped);
    user.window("Backup").press("?OK");
    const std::string told = answerMessage();
    EXPECT_NE(told.find("The directory " + mistyped + " does not exist"), std::string::npos) << told;
    ASSERT_TRUE(user.hasWindow("Backup")) << "the window stays open";
    EXPECT_EQ(CLIP(user.window("Backup").read("?BackupDirectory")), mistyped) << "with the typed path";
    auto w = user.window("Backup");
    EXPECT_EQ(w.window().FOCUS(), w.feq("?BackupDirectory"));
    EXPECT_FALSE(fs::exists(mistyped));
    EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), "01/01/2020");

    // Corrected, the backup is made.
    const std::string done = chooseDirectory(target);
    EXPECT_NE(done.find("The backup was written to " + target + "/tarvel-backup-"), std::string::npos) << done;
    EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), FORMAT((long long)TODAY(), "@d6"));
}

// A step of the backup fails: before the archive has its name, nothing
// stays and the backup was not made; after it, the message names the
// archive, which stays, read back, and what failed. No date either way.
TEST_F(Backup, AFailureAfterTheNameNamesTheArchiveAndRecordsNoDate)
{
    struct Case {
        const char* step;
        bool archiveStays;
        const char* said;
    };
    const Case cases[] = {
        {"archive synced", false, "The backup was not made: the archive cannot be written: Input/output error."},
        {"archive named", false, "The backup was not made: the archive cannot be named: Input/output error."},
        {"directory synced", true,
         " and read back, but the backup directory cannot be written to the disk: Input/output error, so today is "
         "not recorded as the last backup."},
    };
    struct NoFaultAfter {
        ~NoFaultAfter() { data::BackupArchive::setDurabilityFault({}, 0); }
    } noFaultAfter;
    startWithScratchRegister("MINE");
    PUTINI("setup", "lastbackup", "01/01/2020", data() + "/gardix.ini");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.step);
        const std::string target = home.file("backups" + std::to_string(i));
        fs::create_directories(target);
        data::BackupArchive::setDurabilityFault(c.step, EIO);
        frame().menu("?Backup");
        const std::string told = chooseDirectory(target);
        data::BackupArchive::setDurabilityFault({}, 0);
        EXPECT_NE(told.find(c.said), std::string::npos) << told;
        ASSERT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator{}), c.archiveStays ? 1 : 0);
        if (c.archiveStays) {
            const std::string archive = fs::directory_iterator(target)->path().string();
            EXPECT_EQ(told.rfind("The backup was written to " + archive + " and read back, but ", 0), 0u) << told;
            EXPECT_FALSE(testsupport::tarListing(archive).empty()) << "the archive is whole";
        }
        EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), "01/01/2020");
    }
}

// A write of gardix.ini that a kill cut short leaves its temporary: the
// backup leaves it out of the archive, and recording the date (the next
// write of gardix.ini) removes it. A temporary another station is writing
// at that moment (locked) stays, and is not archived either.
TEST_F(Backup, TheTemporaryOfAKilledWriteOfGardixIniIsNeitherArchivedNorKept)
{
    startWithScratchRegister("MINE");
    const std::string target = home.file("backups");
    fs::create_directories(target);
    PUTINI("setup", "lastbackup", "01/01/2020", data() + "/gardix.ini");
    const std::string killed = data() + "/.gardix.ini.0123456789abcdef01234567.tmp";
    testsupport::writeBytes(killed, "[setup]\nlastbackup=01/0");
    fs::path live;
    const int writing = createBeside(data() + "/gardix.ini", live);
    ASSERT_GE(writing, 0);

    frame().menu("?Backup");
    const std::string done = chooseDirectory(target);
    EXPECT_NE(done.find("Today is recorded as the last backup"), std::string::npos) << done;
    ASSERT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator{}), 1);
    const auto members = testsupport::tarListing(fs::directory_iterator(target)->path().string());
    EXPECT_EQ(members.count("gardix.ini"), 1u) << "the file itself is archived";
    for (const auto& [name, size] : members) EXPECT_FALSE(isTemporaryName(fs::path(name).filename().string())) << name;
    EXPECT_FALSE(fs::exists(killed)) << "removed by the date's write";
    EXPECT_TRUE(fs::exists(live)) << "another's write in progress stays";
    ::close(writing);
    EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), FORMAT((long long)TODAY(), "@d6"));
}

// A backup that cannot be made records nothing: a link planted in the
// data directory refuses it, naming the link. Its archive, made before the
// data directory was listed, is removed on the backup's own thread, and
// the failure is told only once it is gone: while the backup directory
// holds the removal up, the progress window goes on answering and nothing
// is told.
TEST_F(Backup, AFailedBackupRecordsNothing)
{
    startWithScratchRegister("MINE");
    const std::string target = home.file("backups");
    fs::create_directories(target);
    PUTINI("setup", "lastbackup", "01/01/2020", data() + "/gardix.ini");
    fs::create_symlink("/etc/passwd", data() + "/planted");
    testsupport::StepGate removal("archive removed");
    frame().menu("?Backup");
    ASSERT_TRUE(user.hasWindow("Backup"));
    user.window("Backup").type("?BackupDirectory", target);
    user.window("Backup").press("?OK");
    for (int i = 0; i < 100000 && !removal.waiting(std::chrono::milliseconds(0)); ++i) {
        ASSERT_FALSE(user.messageWaiting()) << "told before the archive's removal: " << user.message().text;
        ASSERT_TRUE(user.hasWindow("Backup"));
        user.fireTimers();
    }
    ASSERT_TRUE(removal.waiting(std::chrono::milliseconds(0))) << "the archive's removal never began";
    for (int i = 0; i < 5; ++i) user.fireTimers();
    EXPECT_FALSE(user.messageWaiting()) << "told while the archive is still there: " << user.message().text;
    EXPECT_TRUE(user.hasWindow("Backup")) << "the progress window answers meanwhile";
    EXPECT_FALSE(fs::is_empty(target)) << "the archive is still there, its removal held up";
    removal.open();
    const std::string refusal = toldOnceStepped();
    EXPECT_TRUE(fs::is_empty(target)) << "gone when the failure is told";
    EXPECT_NE(refusal.find("The backup was not made"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("planted"), std::string::npos) << refusal;
    EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), "01/01/2020");
}

// The program ends right after the failure is told (another process: the
// program as a station runs it, ended as soon as the message is answered),
// on a backup directory slow to remove the archive: nothing is left there.
TEST_F(Backup, AFailedBackupLeavesNothingWhenTheProgramEndsRightAfterTellingIt)
{
    const std::string target = home.file("backups");
    fs::create_directories(target);
    testsupport::Child station([&](testsupport::Child& self) {
        startWithScratchRegister("MINE");
        PUTINI("setup", "lastbackup", "01/01/2020", data() + "/gardix.ini");
        fs::create_symlink("/etc/passwd", data() + "/planted");
        data::BackupArchive::setBackupDirectoryHook([](std::string_view step) {
            if (step == "archive removed") std::this_thread::sleep_for(std::chrono::milliseconds(300));
        });
        frame().menu("?Backup");
        const std::string told = chooseDirectory(target);
        self.sendLine(told);
        return 0;   // the process ends here, its threads with it
    });
    ASSERT_TRUE(station.started());
    const std::string told = station.receiveLine(testsupport::hangLimit());
    EXPECT_EQ(station.wait(), 0);
    EXPECT_NE(told.find("The backup was not made"), std::string::npos) << told;
    EXPECT_TRUE(fs::is_empty(target)) << "left: " << fs::directory_iterator(target)->path();
    EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), "01/01/2020");
}

// The backup directory stops answering at the archive's name, or at its
// sync after the name: the progress window goes on answering (its timer
// events return, its percentage shows), and its Cancel returns at once,
// telling that nothing was written; once the call returns, the archive is
// removed, named or not, and no date is recorded.
TEST_F(Backup, TheProgressWindowAnswersWhileTheBackupDirectoryStallsAndCancelReturns)
{
    startWithScratchRegister("MINE");
    PUTINI("setup", "lastbackup", "01/01/2020", data() + "/gardix.ini");
    int round = 0;
    for (const char* at : {"archive named", "directory synced"}) {
        SCOPED_TRACE(at);
        const std::string target = home.file("backups" + std::to_string(++round));
        fs::create_directories(target);
        testsupport::StepGate gate(at);
        frame().menu("?Backup");
        ASSERT_TRUE(user.hasWindow("Backup"));
        user.window("Backup").type("?BackupDirectory", target);
        user.window("Backup").press("?OK");
        // The progress window, titled as the backup.
        for (int i = 0; i < 100000 && !gate.waiting(std::chrono::milliseconds(0)); ++i) {
            ASSERT_TRUE(user.hasWindow("Backup") && !user.messageWaiting()) << ::testing::PrintToString(user.titles());
            user.fireTimers();
        }
        ASSERT_TRUE(gate.waiting(std::chrono::milliseconds(0)));
        for (int i = 0; i < 5; ++i) user.fireTimers();
        ASSERT_TRUE(user.hasWindow("Backup"));
        EXPECT_EQ(user.window("Backup").read("?ProgressPctText"), "100% Completed");
        user.window("Backup").press("?ProgressCancel");
        EXPECT_FALSE(gate.passed()) << "Cancel returned while the backup directory stalls";
        EXPECT_EQ(answerMessage(), "The backup was cancelled: nothing was written.");
        EXPECT_FALSE(user.hasWindow("Backup"));
        gate.open();
        ASSERT_TRUE(testsupport::backupThreadsEnded());
        EXPECT_TRUE(fs::is_empty(target)) << "nothing is left";
        EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), "01/01/2020");
    }
}

// The date is written only once the archive and its name are on the disk:
// at each step that makes them durable, gardix.ini still holds the old date.
TEST_F(Backup, TheDateIsRecordedAfterTheArchiveAndItsNameAreOnTheDisk)
{
    startWithScratchRegister("MINE");
    const std::string target = home.file("backups");
    fs::create_directories(target);
    PUTINI("setup", "lastbackup", "01/01/2020", data() + "/gardix.ini");
    std::vector<std::string> steps;
    data::BackupArchive::setDurabilityProbe([&](std::string_view step) {
        steps.push_back(std::string(step) + " " + GETINI("setup", "lastbackup", "", data() + "/gardix.ini"));
    });
    frame().menu("?Backup");
    const std::string done = chooseDirectory(target);
    data::BackupArchive::setDurabilityProbe(nullptr);
    EXPECT_NE(done.find("The backup was written to"), std::string::npos) << done;
    EXPECT_EQ(steps, (std::vector<std::string>{"archive made 01/01/2020", "archive synced 01/01/2020",
                                               "archive named 01/01/2020", "directory synced 01/01/2020"}));
    EXPECT_EQ(GETINI("setup", "lastbackup", "", data() + "/gardix.ini"), FORMAT((long long)TODAY(), "@d6"));
}

}  // namespace
