// The upgrade library's process-wide state and its registration entries.
//
// One UpgradeLibrary holds what the library keeps for the whole run: the
// registered files (UsingFileQueue, in prefix order), the registered drivers
// (DriverQueue, in registration order), the alternate file names
// (OldFileNameQueue, in new-name order), its settings and profile counters,
// and the declared history tables. The ds_ entries (upgrade.h) work on the
// process's one library; tests make their own.
//
// Guarantees:
//   1. The queues only grow: an entry is never changed or removed.
//   2. A prefix is registered at most once per library (upper case).
//   3. Upg2 is opened and closed inside each registration call; it is never
//      left open between calls.
//   4. SilentMode, once set, stays set; "/buildupg" rebuilds at most once.
//   5. A history that cannot be opened is never created over or changed:
//      the registration shows M2 and goes on without it.
//   6. The history keeps no owner password: structures are stored without
//      one, and an older history's are taken out the first time it is opened
//      (the entries are otherwise unchanged and stay in use).
// The lists are plain vectors kept in their orders (inserted after every
// entry that sorts before or equal, by the runtime's text comparison).
// Nothing here locks: the library runs on the caller's logical thread, and
// logical threads switch only in ACCEPT.
#pragma once

#include "platform/files/keyed_file.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace upgrade {

struct UsingFileEntry {
    std::string PREFIX;               // STRING(20), upper case
    long VERSION = 0;
    std::string LABEL;                // STRING(40)
    platform::KeyedFile* PTR = nullptr;  // the registered file
};

struct DriverEntry {
    std::string NAME;   // STRING(3), in the case passed ("Qln", "Tps")
    std::string PTR;    // the driver, as the stub file's declaration names it
};

struct OldFileNameEntry {
    std::string OLDNAME;  // STRING(40), upper case
    std::string NEWNAME;  // STRING(40), upper case
};

// The profile counters, in the order ds_GetProfile shows them.
enum Profile : std::size_t {
    ProfileCalls,        // ds_UsingFile calls
    ProfileNaming,       // hundredths naming the history (and "/buildupg")
    ProfileOpening,      // hundredths opening Upg2
    ProfileUnused,       // stays 0
    ProfileWorkEntry,    // hundredths reading the stored record
    ProfileSerialising,  // hundredths serialising in the drift check
    ProfileComparing,    // hundredths comparing in the drift check
    ProfileNotCompared,  // stored structures in the older form, not compared
    ProfileAdded,        // structures added
    ProfileWork,         // hundredths in ds_UsingFileWork from ds_UsingFile
    ProfileAppending,    // hundredths appending to UsingFileQueue
    ProfileClosing,      // hundredths closing Upg2
    ProfileCount
};

struct UpgradeSettings {
    std::string UpgradeIniName;      // empty: INI reads go to WIN.INI
    std::string UpgradeFileBase;     // "Upg.Tps" whenever blank
    std::string UpgradeTableName;    // directory & base & "\!Upg2"; blank until set
    std::string OldUpgradeFileName;  // directory & base
    std::string UpgradeDir;          // with a trailing separator
    std::string UpgradeOwner;        // owner password of Upg2 and OUPG
    std::uint8_t SilentMode = 0;
    std::uint8_t BackupOption = 0;
    std::uint8_t BadFileOption = 0;
    std::uint8_t DatDriverRegistered = 0;
    std::string AppFileName;
    std::array<long, ProfileCount> profile{};
};

// The owner password of the history tables: the setting Upg2 of Tarvel.ini
// [owners] (model/owner_passwords.h), with the long-standing default.
inline constexpr std::string_view HistoryOwnerSetting = "Upg2";
std::string defaultHistoryOwner();

class UpgradeLibrary {
public:
    UpgradeLibrary();
    UpgradeLibrary(const UpgradeLibrary&) = delete;
    UpgradeLibrary& operator=(const UpgradeLibrary&) = delete;

    // --- registration (registration.cpp) ---
    void UsingFile(platform::KeyedFile& file, int version, std::string_view label, std::string_view prefix);
    void SetUPGPath(std::string_view path, bool useCurrentDirectory);

    // --- configuration (upgrade_library.cpp) ---
    void AddDriver(const platform::KeyedFile& stub, std::string_view name);
    void AlternateFileName(std::string_view newFileName, std::string_view oldName);
    void SetOption(std::string_view option, std::string_view value);
    std::string AppName();
    void SetQV7IniName(std::string_view name);
    void GetProfile(bool show);
    // Names the history file when nothing has named it yet; reads the silent
    // setting every time.
    void SetUpgFileName();

    // The lists, each kept in its order (see above).
    std::vector<UsingFileEntry> UsingFileQueue;
    std::vector<DriverEntry> DriverQueue;
    std::vector<OldFileNameEntry> OldFileNameQueue;
    // The registration of an upper-case prefix; null when none.
    const UsingFileEntry* registration(std::string_view prefix) const;
    UpgradeSettings settings;

    // The history tables, named by the settings when opened.
    platform::KeyedFile Upg2;
    platform::KeyedFile OUPG;

    // Opens Upg2 read/write, deny none, under UpgradeTableName.
    void openUpg2(int mode);
    // A history that does not open is told once in a run (M2), not at every
    // registration or upgrade that meets it: true the first time for the
    // history now named, false after; an open that succeeds forgets it.
    bool firstToldUnopened();
    void historyOpened();

private:
    void UsingFileWork(std::string_view label, platform::KeyedFile& file, long version, std::string_view prefix);
    void driftCheck(std::string_view label, const platform::KeyedFile& file);
    void UpgradeOldUPG();
    // Opens Upg2 as registration does: creates it when missing. False after M2.
    bool openOrCreateHistory(bool reopenWhenAlreadyOpen);
    void setOwner();
    void buildOnce();
    // Takes the owner passwords out of every stored structure of an older
    // history (once per history table and run).
    void removeStoredOwners();

    bool built_ = false;
    std::vector<std::string> scrubbed_;  // history tables already without passwords
    std::vector<std::string> unopened_;  // history tables told this run as not opening
};

// The process's library, behind the ds_ entries.
UpgradeLibrary& upgradeLibrary();

}  // namespace upgrade
