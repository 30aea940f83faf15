// Tools > Backup (see data_backup.h).
#include "shell/data_backup.h"

#include "model/globals.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "security/logged_in.h"
#include "ui/frame_events.h"
#include "ui/small_windows.h"
#include "ui/unsaved_changes.h"
#include "ui/window_dressing.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

namespace shell {

using namespace platform;

namespace {

constexpr const char* Title = "Backup";

// The refusal while other stations have a register open; empty when none has.
std::string inUseRefusal()
{
    const std::vector<std::string> open = registersInUse();
    if (open.empty()) return {};
    std::string text = "A backup cannot be made while an asset register is open:";
    for (const std::string& who : open) text += "|" + who;
    return text + "|Close every asset register, on every station, and try again.";
}

bool refusedWhileInUse()
{
    const std::string refusal = inUseRefusal();
    if (refusal.empty()) return false;
    MESSAGE(refusal, Title, Icon::Exclamation);
    return true;
}

// What is wrong with a typed backup directory; empty when it can take the
// backup. Told in the window, which keeps the typed text for correcting.
std::string directoryProblem(const std::string& directory)
{
    if (directory.empty()) return "Type the directory the backup goes to.";
    std::error_code ec;
    if (!std::filesystem::is_directory(resolvePath(directory), ec))
        return "The directory " + directory + " does not exist.|Type a directory that exists, or make it first.";
    return {};
}

// The backup directory the user chooses; empty when cancelled. The window
// also shows the backup notice on request.
std::string askBackupDirectory()
{
    std::string directory = CLIP(GETINI("tarvel", "backupdir", "", TarvelIni));
    if (directory.empty()) {
        const char* home = std::getenv("HOME");
        directory = home ? fromUtf8(home) : "";
    }
    std::string chosen;
    Window w(WINDOW(Title).at(0, 0, 250, 74).center().controls({
        PROMPT("The whole data directory is copied into one archive in this directory:").at(8, 8, 234, 10).number(2),
        PROMPT("Backup &directory:").at(8, 26, 62, 10).number(3),
        ENTRY("@s255").at(70, 25, 172, 12).name("?BackupDirectory").number(4).use(USE(directory)),
        BUTTON("Backup &Notice").at(8, 52, 64, 14).name("?Notice").number(7),
        BUTTON("&Ok").at(140, 52, 48, 14).name("?OK").number(5).isDefault(),
        BUTTON("&Cancel").at(194, 52, 48, 14).name("?Cancel").number(6).isCancel(),
    }));
    const ui::Dressing dressing{"MakeBackup", ui::WindowType::Other, {}};
    w.OPEN();
    ui::dressWindow(w, dressing);
    w.SELECT(4);
    ui::TypedValues typed(w);   // a directory typed is held until the backup takes it
    while (w.ACCEPT()) {
        if (ui::frameEvent(w, dressing) || ui::redisplayRejected(w)) continue;
        if (w.EVENT() != Event::Accepted) continue;
        if (w.FIELD() == 5) {
            w.UPDATE(4);
            if (const std::string problem = directoryProblem(CLIP(directory)); !problem.empty()) {
                MESSAGE(problem, Title, Icon::Exclamation);
                w.SELECT(4);
                continue;
            }
            chosen = CLIP(directory);
            typed.taken();
            w.POST(Event::CloseWindow);
        } else if (w.FIELD() == 7) {
            ui::BackupInfo();
            w.SELECT(4);
        } else if (w.FIELD() == 6) {
            w.POST(Event::CloseWindow);
        }
    }
    ui::undressWindow(w, dressing);
    return chosen;
}

// Today as the last backup, in gardix.ini of the data directory: a file the
// program writes itself, never through a link put in its place.
bool recordBackupDate(const std::string& dataDirectory, std::string& problem)
{
    const std::string gardix = dataDirectory + "\\gardix.ini";
    struct stat st {};
    if (::lstat(resolvePath(gardix).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        problem = "gardix.ini in the data directory is not a plain file";
        return false;
    }
    PUTINI("setup", "lastbackup", FORMAT((long long)TODAY(), "@d6"), gardix);
    if (ERRORCODE() != 0) {
        problem = "today cannot be recorded in gardix.ini of the data directory (" + ERROR() + ")";
        return false;
    }
    model::GLO_LastBackupDate = TODAY();
    return true;
}

// The directories of the data directory whose files describe running
// copies of the program, not data (the running users' entries): the
// backup leaves their files out, so a restore starts with nobody logged in.
std::vector<std::string> processDirectories(const std::string& dataDirectory)
{
    std::error_code ec, ec2;
    const std::filesystem::path data = std::filesystem::weakly_canonical(resolvePath(dataDirectory), ec);
    const std::filesystem::path run =
        std::filesystem::weakly_canonical(resolvePath(security::runningEntriesDirectory()), ec2);
    const std::filesystem::path relative = run.lexically_relative(data);
    if (ec || ec2 || relative.empty() || relative == "." || *relative.begin() == "..") return {};
    return {relative.generic_string()};
}

}  // namespace

std::vector<std::string> registersInUse() { return security::registersOpenElsewhere(); }

BackupRun::BackupRun(std::string dataDirectory, std::string backupDirectory)
    : data_(std::move(dataDirectory)), target_(std::move(backupDirectory))
{
}

// Asked again once the files are held: a station that opened a register
// between the first question and the holds is found now, and its writes
// wait for the backup meanwhile.
void BackupRun::askInUseOnceHeld()
{
    if (failed_ || askedInUse_ || !archive_.held()) return;
    askedInUse_ = true;
    problem_ = inUseRefusal();
    inUse_ = !problem_.empty();
    // Refused as a failed step is: told once what was written is removed.
    if (inUse_) failed_ = !archive_.refuse(problem_);
}

void BackupRun::knownWhileHeld()
{
    if (archive_.held()) wasHeld_ = true;
    else if (wasHeld_ || failed_) entry_.reset();
}

void BackupRun::step()
{
    failed_ = !archive_.step(1 << 20);
    askInUseOnceHeld();
    // Named, and the name on the disk, before the date is written. A step
    // after the name that fails leaves the archive, read back, but no date.
    named_ = archive_.named();
    if (failed_ && named_) problem_ = archive_.problem() + ", so today is not recorded as the last backup";
    if (!failed_ && archive_.finished()) {
        failed_ = !recordBackupDate(data_, problem_);
        recorded_ = !failed_;
    }
    if (failed_ && problem_.empty()) problem_ = archive_.problem();
    knownWhileHeld();
}

ui::SteppedRun BackupRun::stepped()
{
    ui::SteppedRun run;
    run.title = Title;
    run.start = [this] {
        entry_.emplace();
        failed_ = !archive_.begin(data_, target_, processDirectories(data_));
        if (failed_) problem_ = archive_.problem();
        askInUseOnceHeld();
        knownWhileHeld();
    };
    run.step = [this] { step(); };
    run.cancel = [this] {
        if (!recorded_) archive_.abandon();
        entry_.reset();
    };
    run.ended = [this] { return failed_ || recorded_; };
    run.completed = [this] { return recorded_; };
    run.percent = [this] { return archive_.percent(); };
    return run;
}

void MakeBackup()
{
    if (refusedWhileInUse()) return;
    const std::string target = askBackupDirectory();
    if (target.empty() || refusedWhileInUse()) return;
    PUTINI("tarvel", "backupdir", target, TarvelIni);
    const std::string dataDirectory = CLIP(model::GLO_DataDir);

    BackupRun backup(dataDirectory, target);
    const bool cancelled = ui::runProgressWindow("Writing the backup of " + dataDirectory, backup.stepped());
    if (backup.refusedInUse()) {
        MESSAGE(backup.problem(), Title, Icon::Exclamation);
        return;
    }
    if (cancelled && !backup.recorded()) {
        MESSAGE("The backup was cancelled: nothing was written.", Title, Icon::Exclamation);
        return;
    }
    if (backup.named() && !backup.recorded()) {
        BEEP();
        MESSAGE("The backup was written to " + backup.archivePath() + " and read back, but " + backup.problem() + ".",
                Title, Icon::Exclamation);
        return;
    }
    if (!backup.recorded()) {
        BEEP();
        MESSAGE("The backup was not made: " + backup.problem() + ".", Title, Icon::Exclamation);
        return;
    }
    MESSAGE("The backup was written to " + backup.archivePath() +
                " and read back.|Today is recorded as the last backup.",
            Title, Icon::Asterisk);
}

}  // namespace shell
