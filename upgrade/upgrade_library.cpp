// The upgrade library's state and its configuration entries: drivers,
// alternate names, options, the INI name, the program name, the profile and
// the naming of the history file (see upgrade_library.h).
#include "upgrade/upgrade_library.h"

#include "model/owner_passwords.h"
#include "platform/system/command.h"
#include "platform/system/ini.h"
#include "platform/windows/message_box.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"
#include "upgrade/history_file.h"
#include "upgrade/messages.h"

#include <algorithm>
#include <cctype>

namespace upgrade {

using namespace platform;

namespace {

// The text is cut to width characters first and then clipped.
std::string cut(std::string_view s, std::size_t width) { return CLIP(s.substr(0, std::min(s.size(), width))); }

bool endsInSeparator(std::string_view dir) { return !dir.empty() && (dir.back() == '\\' || dir.back() == '/'); }

// The number a text begins with (0 when none), as a byte.
std::uint8_t leadingNumber(std::string_view value)
{
    // Leading spaces, one optional sign, then digits. The running value is kept modulo 65536,
    // which leaves its low byte unchanged, and only that byte is returned. Example: "300" gives
    // 44, "-1" gives 255, "x" gives 0.
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    unsigned long n = 0;
    for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i)
        n = (n * 10 + unsigned(value[i] - '0')) & 0xFFFF;
    return std::uint8_t(negative ? (0x100 - (n & 0xFF)) & 0xFF : n & 0xFF);
}

}  // namespace

std::string defaultHistoryOwner() { return model::ownerPassword(HistoryOwnerSetting); }

// Both history declarations take the owner password current at construction; setOwner refreshes it
// later.
UpgradeLibrary::UpgradeLibrary()
    : Upg2(historyDeclaration(defaultHistoryOwner())),
      OUPG(oldHistoryDeclaration(defaultHistoryOwner()))
{
}

UpgradeLibrary& upgradeLibrary()
{
    // A function-local static: it is built on the first call, and C++ guarantees that construction
    // happens once even with concurrent callers.
    static UpgradeLibrary library;
    return library;
}

const UsingFileEntry* UpgradeLibrary::registration(std::string_view prefix) const
{
    // The first match wins, so a prefix registered twice resolves to its earlier registration.
    for (const UsingFileEntry& e : UsingFileQueue)
        if (compareText(e.PREFIX, prefix) == 0) return &e;
    return nullptr;
}

void UpgradeLibrary::setOwner()
{
    // The setting as it is now: a station's owner passwords are read at
    // each use, as every other file's are at each start.
    settings.UpgradeOwner = defaultHistoryOwner();
    // Set on both history files so the current and the old history open with the same password.
    Upg2.setOwner(settings.UpgradeOwner);
    OUPG.setOwner(settings.UpgradeOwner);
}

void UpgradeLibrary::openUpg2(int mode)
{
    // Name and owner are set on every open, so SetUpgFileName must run first; before it runs,
    // UpgradeTableName is blank.
    Upg2.setName(settings.UpgradeTableName);
    Upg2.setOwner(settings.UpgradeOwner);
    Upg2.OPEN(mode);
}

void UpgradeLibrary::AddDriver(const KeyedFile& stub, std::string_view name)
{
    trace("/debugqv7f", "ds_AddDriver " + std::string(name));
    trace("/DEBUGQV7", "Registering driver " + std::string(name) + " " + stub.declaration().driverName());
    // The name is cut to three characters, and a repeated name is appended again, not replaced.
    DriverQueue.push_back({std::string(name.substr(0, std::min<std::size_t>(3, name.size()))), stub.declaration().driverName()});
    // The QLN test is case-insensitive and runs on the whole clipped name, not on the
    // three-character cut.
    if (UPPER(CLIP(name)) == "QLN") settings.DatDriverRegistered = 1;
}

void UpgradeLibrary::AlternateFileName(std::string_view newFileName, std::string_view oldName)
{
    trace("/debugqv7f", "ds_AlternateFileName " + std::string(newFileName) + " " + std::string(oldName));
    OldFileNameEntry entry{UPPER(cut(oldName, 40)), UPPER(cut(newFileName, 40))};
    // upper_bound places the entry after any with an equal NEWNAME, so the queue stays ordered by
    // new name and equal names stay in call order.
    const auto at = std::upper_bound(OldFileNameQueue.begin(), OldFileNameQueue.end(), entry,
                                     [](const OldFileNameEntry& a, const OldFileNameEntry& b) {
                                         return compareText(a.NEWNAME, b.NEWNAME) < 0;
                                     });
    OldFileNameQueue.insert(at, std::move(entry));
}

void UpgradeLibrary::SetOption(std::string_view option, std::string_view value)
{
    trace("/debugqv7f", "ds_SetOption " + std::string(option) + " " + std::string(value));
    const std::string name = CLIP(LOWER(option));
    // Unknown option names are ignored.
    if (name == "backup") settings.BackupOption = leadingNumber(value);
    else if (name == "badfile" || name == "usebadfile") settings.BadFileOption = leadingNumber(value);
}

std::string UpgradeLibrary::AppName()
{
    trace("/debugqv7f", "ds_AppName");
    // Worked out once and cached: argument 0, else the program path, stripped of its directory and
    // cut to 100 characters.
    if (settings.AppFileName.empty()) {
        std::string path = commandParameter(0);
        if (CLIP(path).empty()) path = programPath();
        const auto sep = path.find_last_of("\\/");
        settings.AppFileName = cut(sep == std::string::npos ? path : path.substr(sep + 1), 100);
    }
    return settings.AppFileName;
}

void UpgradeLibrary::SetQV7IniName(std::string_view name)
{
    trace("/debugqv7fd", "ds_SetQV7IniName " + std::string(name));
    if (CLIP(name).empty()) {
        // A blank name keeps a name already set; only when none is set does it fall back to
        // QV7.Ini in the program directory.
        if (!settings.UpgradeIniName.empty()) return;
        settings.UpgradeIniName = programDirectory() + "QV7.Ini";
        return;
    }
    settings.UpgradeIniName = programDirectory() + CLIP(name);
}

void UpgradeLibrary::GetProfile(bool show)
{
    trace("/debugqv7f", std::string("ds_GetProfile ") + (show ? "1" : "0"));
    // Beeps on every call, whatever show is.
    BEEP();
    if (!show || !COMMAND("/Profile")) return;
    std::string text = "Profile of ds_UsingFile : ";
    for (std::size_t i = 0; i < settings.profile.size(); ++i) {
        if (i) text += ' ';
        text += std::to_string(settings.profile[i]);
    }
    stopBox(text);
}

void UpgradeLibrary::SetUpgFileName()
{
    if (CLIP(settings.UpgradeFileBase).empty()) settings.UpgradeFileBase = "Upg.Tps";
    // Names are worked out only while the table name is blank, so the first call fixes them. The
    // INI's [QV7] Path, when set, replaces the program directory. Example: Path "D:\data" gives
    // "D:\data\Upg.Tps\!Upg2".
    if (CLIP(settings.UpgradeTableName).empty()) {
        setOwner();
        SetQV7IniName("");
        std::string dir = programDirectory();
        const std::string configured = GETINI("QV7", "Path", "", settings.UpgradeIniName);
        if (!CLIP(configured).empty()) dir = CLIP(configured);
        if (!endsInSeparator(dir)) dir += '\\';
        settings.OldUpgradeFileName = dir + CLIP(settings.UpgradeFileBase);
        settings.UpgradeTableName = dir + CLIP(settings.UpgradeFileBase) + "\\!Upg2";
    }
    const std::string iniFile = settings.UpgradeIniName.empty() ? std::string(WinIni) : settings.UpgradeIniName;
    // Silent mode is only switched on here, by /QV7SILENT or by [Command] Silent=TRUE in the INI
    // (WinIni when none is named); it is rechecked on each call but never turned off.
    if (COMMAND("/QV7SILENT") || UPPER(CLIP(GETINI("Command", "Silent", "", iniFile))) == "TRUE")
        settings.SilentMode = 1;
}

}  // namespace upgrade
