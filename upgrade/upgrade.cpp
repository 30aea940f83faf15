// The ds_ entries on the process's one library (see upgrade.h).
#include "upgrade/upgrade.h"

#include "upgrade/upgrade_file.h"
#include "upgrade/messages.h"
#include "upgrade/upgrade_library.h"

namespace upgrade {

// Each entry forwards to the single upgradeLibrary() instance, built on first use, so every caller
// shares one set of drivers, registrations and settings.
void ds_UsingFile(platform::KeyedFile& file, int version, std::string_view label, std::string_view prefix)
{
    upgradeLibrary().UsingFile(file, version, label, prefix);
}

void ds_SetUPGPath(std::string_view path, bool useCurrentDirectory)
{
    upgradeLibrary().SetUPGPath(path, useCurrentDirectory);
}

void ds_AddDriver(const platform::KeyedFile& stub, std::string_view name) { upgradeLibrary().AddDriver(stub, name); }

void ds_AlternateFileName(std::string_view newFileName, std::string_view oldName)
{
    upgradeLibrary().AlternateFileName(newFileName, oldName);
}

void ds_SetOption(std::string_view option, std::string_view value) { upgradeLibrary().SetOption(option, value); }

std::string ds_AppName() { return upgradeLibrary().AppName(); }

void ds_SetQV7IniName(std::string_view name) { upgradeLibrary().SetQV7IniName(name); }

void ds_GetProfile(bool show) { upgradeLibrary().GetProfile(show); }

void ds_UpgradeFile(platform::KeyedFile& file)
{
    trace("/debugqv7f", "ds_UpgradeFile");
    // Options 0, so no refresh; the UpgradeOutcome that upgradeFile returns is dropped here and in
    // ds_UpgradeFileEx.
    upgradeFile(upgradeLibrary(), file, 0);
}

// Bit 0 of options asks for a refresh; the whole value is passed on unchanged.
void ds_UpgradeFileEx(platform::KeyedFile& file, long options) { upgradeFile(upgradeLibrary(), file, options); }

}  // namespace upgrade
