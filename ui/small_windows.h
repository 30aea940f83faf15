// The small static windows: the backup reminder and notices, the about box,
// the support and debug-information windows and the screen hint.
//
// Each opens its window, runs it until its button or the close box is
// used, and returns with GLO:Response 2. None writes a data file or a
// setting.
#pragma once

#include <functional>
#include <string>

namespace ui {

void BackupReminder();
void BackupInfo();
void RestoreInfo();
void Help_AboutScreen();
void Help_Support();
void Help_DebugInfo();
void ScreenResWarning();

// What the debug window shows and its report prints, read from Tarvel.ini
// when called (the data path is the data directory in use when Tarvel.ini
// names none); a password written into a path is shown masked.
struct InstallationInfo {
    std::string version, dataPath, applicationPath;
    std::string resortGroups, resortDepartments, resortCostCentres;
};
InstallationInfo installationInfo();
// The debug window's six lines.
std::string debugInformation();
// "smb://user:secret@host/x" -> "smb://user:****@host/x".
std::string maskPasswordInPath(const std::string& path);

// The technical-information report the debug window's Print button runs;
// the report room installs it (until then Print is disabled).
void setDebugInfoPrinter(std::function<void()> print);

}  // namespace ui
