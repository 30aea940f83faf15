// Registration of data files and the structure history: ds_UsingFile,
// ds_UsingFileWork with its drift check, ds_SetUPGPath and the one-time copy
// of an old history table (see upgrade_library.h).
//
// The history table's states inside one call:
//
//     closed --openOrCreateHistory--> open --UsingFileWork (any number)--> open
//       |  \-- error 2: CREATE, OPEN, UpgradeOldUPG --/                       |
//       \-- any other error: M2, the call ends                  CLOSE <------/
#include "upgrade/upgrade_library.h"

#include "platform/system/command.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/files/stored_structure.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"
#include "upgrade/drift_check.h"
#include "upgrade/file_format.h"
#include "upgrade/history_file.h"
#include "upgrade/messages.h"
#include "upgrade/wait_window.h"

#include <algorithm>

namespace upgrade {

using namespace platform;

namespace {

// Hundredths of a second measured into one profile counter.
class ProfileClock {
public:
    // Adds the elapsed hundredths to the counter on scope exit, early returns included, so each
    // block below times exactly its own step.
    explicit ProfileClock(long& counter) : counter_(counter), start_(CLOCK()) {}
    ~ProfileClock()
    {
        long spent = long(CLOCK()) - long(start_);
        // 8640000 hundredths make one day, so a clock that wrapped at midnight still gives a
        // positive span.
        if (spent < 0) spent += 8640000;  // midnight passed
        counter_ += spent;
    }
    ProfileClock(const ProfileClock&) = delete;
    ProfileClock& operator=(const ProfileClock&) = delete;

private:
    long& counter_;
    TimeValue start_;
};

// Takes at most width characters and clips trailing blanks, matching the widths of the queue's
// PREFIX and LABEL.
std::string cut(std::string_view s, std::size_t width) { return CLIP(s.substr(0, std::min(s.size(), width))); }

bool endsInSeparator(std::string_view dir) { return !dir.empty() && (dir.back() == '\\' || dir.back() == '/'); }

}  // namespace

// Steps run in a fixed order: file naming and optional build, opening the history, looking up or
// adding the structure, queueing the registration, and closing the history.
void UpgradeLibrary::UsingFile(KeyedFile& file, int version, std::string_view label, std::string_view prefix)
{
    trace("/debugqv7f", "ds_UsingFile " + std::string(label) + " " + std::to_string(version) + " " + std::string(prefix));
    auto& profile = settings.profile;
    ++profile[ProfileCalls];
    trace("/debugqv7u", std::string(label) + " version " + std::to_string(version) + " prefix = " + std::string(prefix));

    // The prefix, not the label, identifies a registration within a run.
    if (registration(UPPER(cut(prefix, 20)))) {
        trace("/debugqv7u", "Optimised : " + std::string(prefix));
        return;
    }
    {
        ProfileClock clock(profile[ProfileNaming]);
        SetUpgFileName();
        buildOnce();
    }
    {
        ProfileClock clock(profile[ProfileOpening]);
        trace("/debugqv7u", "About to open UPG : " + settings.UpgradeTableName);
        // When the history cannot be opened, the file is not queued, so SetUPGPath will not
        // register it later.
        if (!openOrCreateHistory(false)) return;
    }
    {
        ProfileClock clock(profile[ProfileWork]);
        UsingFileWork(label, file, version, prefix);
    }
    {
        ProfileClock clock(profile[ProfileAppending]);
        // The prefix and version come from the record buffer UsingFileWork left behind: the stored
        // ones for a found entry, the ones just added for a new one.
        const HistoryEntry stored = entryInBuffer(Upg2);
        UsingFileEntry entry{UPPER(cut(stored.PREFIX, 20)), stored.VERSION, cut(label, 40), &file};
        // upper_bound keeps the queue sorted by prefix and puts an equal prefix after those
        // already present.
        const auto at = std::upper_bound(UsingFileQueue.begin(), UsingFileQueue.end(), entry,
                                         [](const UsingFileEntry& a, const UsingFileEntry& b) {
                                             return compareText(a.PREFIX, b.PREFIX) < 0;
                                         });
        UsingFileQueue.insert(at, std::move(entry));
    }
    ProfileClock clock(profile[ProfileClosing]);
    Upg2.CLOSE();
}

void UpgradeLibrary::buildOnce()
{
    // Runs only under /buildupg and at most once per object; built_ is set before the open, so a
    // failed build is not tried again.
    if (built_ || !COMMAND("/buildupg")) return;
    built_ = true;
    stopBox("About to Build UPG");
    // BUILD needs the table open exclusively; any other error stops the build with its message.
    openUpg2(AccessMode::Exclusive);
    if (ERRORCODE() != 0) {
        stopBox("Error Building file on Open : " + ERROR());
        return;
    }
    Upg2.SEND("FULLBUILD=on");
    Upg2.BUILD();
    if (ERRORCODE() != 0) stopBox("Error Building file on Build : " + ERROR());
    Upg2.CLOSE();
}

// reopenWhenAlreadyOpen closes and reopens a table already open, so the name just set by
// SetUPGPath takes effect.
bool UpgradeLibrary::openOrCreateHistory(bool reopenWhenAlreadyOpen)
{
    openUpg2(AccessMode::Shared);
    if (ERRORCODE() == err::FileAlreadyOpen && reopenWhenAlreadyOpen) {
        Upg2.CLOSE();
        openUpg2(AccessMode::Shared);
    }
    bool created = false;
    // A missing history is created and opened; only then is the old table copied in, so an
    // existing history never receives a second copy.
    if (ERRORCODE() == err::FileNotFound) {
        Upg2.CREATE();
        openUpg2(AccessMode::Shared);
        created = true;
    }
    const int code = ERRORCODE();
    // An already-open table counts as opened; the owner scrub runs and the error is cleared before
    // success is returned.
    if (code == 0 || code == err::FileAlreadyOpen) {
        if (created) UpgradeOldUPG();
        removeStoredOwners();
        historyOpened();
        clearError();
        return true;
    }
    // The history is left as it is: a damaged file is reported, never replaced.
    if (firstToldUnopened())
        stopBox(CLIP(messageText(Message::M2, settings.UpgradeIniName)) + " " + std::to_string(code) + " " + CLIP(ERROR()) +
                " Name:" + Upg2.pathOnDisk());
    return false;
}

// True only the first time per uppercased table name; historyOpened removes the name, so a later
// failure is reported again.
bool UpgradeLibrary::firstToldUnopened()
{
    const std::string table = UPPER(settings.UpgradeTableName);
    if (std::find(unopened_.begin(), unopened_.end(), table) != unopened_.end()) return false;
    unopened_.push_back(table);
    return true;
}

void UpgradeLibrary::historyOpened() { std::erase(unopened_, UPPER(settings.UpgradeTableName)); }

// Scans every record once per table per object, and puts back each record whose format memo
// removeStoredOwner changed. A failed PUT leaves the table unmarked, so the scan runs again at a
// later open.
void UpgradeLibrary::removeStoredOwners()
{
    const std::string table = UPPER(settings.UpgradeTableName);
    if (std::find(scrubbed_.begin(), scrubbed_.end(), table) != scrubbed_.end()) return;
    Upg2.SET();
    for (Upg2.NEXT(); ERRORCODE() == 0; Upg2.NEXT()) {
        std::string& fmt = Upg2.memo(0);
        if (!removeStoredOwner(fmt)) continue;
        Upg2.PUT();
        if (ERRORCODE() != 0) return;  // tried again at the next start
    }
    scrubbed_.push_back(table);
}

// Records are keyed by label and version; an entry is added only when GET finds none, and an
// existing one is only compared.
void UpgradeLibrary::UsingFileWork(std::string_view label, KeyedFile& file, long version,
                                   std::string_view prefix)
{
    trace("/debugqv7fd", "ds_UsingFileWork l=" + std::string(label) + " v=" + std::to_string(version));
    auto& profile = settings.profile;
    HistoryEntry wanted;
    wanted.LABEL = std::string(label);
    wanted.VERSION = int(version);
    {
        ProfileClock clock(profile[ProfileWorkEntry]);
        // The whole buffer is set: fields this call does not fill are blank
        // or zero, never left over from the record read before.
        putEntryInBuffer(Upg2, wanted);
        Upg2.GET(Upg2.KEY("UPG:KEY"));
    }
    if (ERRORCODE() != 0) {
        // A new structure.
        wanted.PREFIX = std::string(prefix);
        putEntryInBuffer(Upg2, wanted);
        std::string fmt;
        // Result 1 or 2 from ReadFileFormat is reported and nothing is stored.
        const long result = ReadFileFormat(DriverQueue, file.declaration(), fmt);
        if (result == 1) {
            stopBox(CLIP(messageText(Message::M10, settings.UpgradeIniName)) + " " + std::string(label));
            return;
        }
        if (result == 2) {
            stopBox(CLIP(messageText(Message::M14Storing, settings.UpgradeIniName)) + " " + std::string(label));
            return;
        }
        wanted.FMT = fmt;
        putEntryInBuffer(Upg2, wanted);
        trace("/debugqv7u", "Adding to UPG : " + std::string(prefix) + " " + std::to_string(version));
        Upg2.ADD();  // a refused add (a prefix and version stored under another label) is ignored
        ++profile[ProfileAdded];
        return;
    }
    const HistoryEntry found = entryInBuffer(Upg2);
    trace("/debugqv7u", "found : " + found.LABEL + " " + std::to_string(found.VERSION));
    trace("/debugqv7u", "Found UPG : " + found.PREFIX + " " + std::to_string(found.VERSION));
    // /LoadFast skips the comparison of the stored and current structures.
    if (!COMMAND("/LoadFast")) driftCheck(label, file);
}

void UpgradeLibrary::driftCheck(std::string_view label, const KeyedFile& file)
{
    auto& profile = settings.profile;
    // Memo 0 of the record GET found holds the stored structure.
    const std::string stored = Upg2.memo(0);
    std::string current;
    long result;
    {
        ProfileClock clock(profile[ProfileSerialising]);
        result = ReadFileFormat(DriverQueue, file.declaration(), current);
    }
    if (result == 1) {
        stopBox(CLIP(messageText(Message::M10, settings.UpgradeIniName)) + " " + std::string(label));
        return;
    }
    if (result == 2) {
        stopBox(CLIP(messageText(Message::M14DriftCheck, settings.UpgradeIniName)) + " " + std::string(label));
        return;
    }
    Drift drift;
    {
        ProfileClock clock(profile[ProfileComparing]);
        // Only Changed is reported; NotCompared is only counted.
        drift = compareStructures(stored, current);
    }
    if (drift == Drift::NotCompared) ++profile[ProfileNotCompared];
    // The stored structure stays as it is: a changed declaration needs a new
    // version number to be stored.
    if (drift == Drift::Changed) stopBox(CLIP(messageText(Message::M1, settings.UpgradeIniName)) + " " + std::string(label));
}

void UpgradeLibrary::SetUPGPath(std::string_view path, bool useCurrentDirectory)
{
    trace("/debugqv7f", "ds_SetUPGPath " + std::string(path) + " " + (useCurrentDirectory ? "1" : "0"));
    // An empty base name defaults to "Upg.Tps". For the path "C:\Data" the history table becomes
    // "C:\Data\Upg.Tps\!Upg2" and the old table "C:\Data\Upg.Tps".
    if (CLIP(settings.UpgradeFileBase).empty()) settings.UpgradeFileBase = "Upg.Tps";
    setOwner();
    std::string dir = useCurrentDirectory ? SHORTPATH(PATH()) : CLIP(path);
    if (!endsInSeparator(dir)) dir += '\\';
    trace("/debugqv7u", "Setting upg path to " + dir);
    settings.UpgradeDir = dir;
    settings.OldUpgradeFileName = dir + CLIP(settings.UpgradeFileBase);
    settings.UpgradeTableName = dir + CLIP(settings.UpgradeFileBase) + "\\!Upg2";
    if (!openOrCreateHistory(true)) return;
    // A new history directory receives every structure registered so far.
    for (const UsingFileEntry& e : std::vector<UsingFileEntry>(UsingFileQueue))
        UsingFileWork(e.LABEL, *e.PTR, e.VERSION, e.PREFIX);
    Upg2.CLOSE();
}

// Copies each record of the old history into Upg2, clearing its three extra fields; refused adds
// are skipped, and the error is cleared at the end so the caller sees success.
void UpgradeLibrary::UpgradeOldUPG()
{
    trace("/debugqv7f", "ds_UpgradeOldUPG");
    OUPG.setName(settings.OldUpgradeFileName);
    OUPG.setOwner(settings.UpgradeOwner);
    OUPG.OPEN(AccessMode::Shared);
    if (ERRORCODE() != 0) return;  // no old table: nothing to copy
    const long total = OUPG.RECORDS();
    WaitWindow wait(false);
    // The progress window opens only when the old table holds records.
    if (total > 0) {
        wait.open("Please wait. Upgrading old UPG file.");
        wait.range(total);
    }
    long done = 0;
    OUPG.SET();
    for (OUPG.NEXT(); ERRORCODE() == 0; OUPG.NEXT()) {
        HistoryEntry old = entryInBuffer(OUPG);
        old.EXTRA1 = 0;
        old.EXTRA2 = 0;
        old.EXTRA3.clear();
        putEntryInBuffer(Upg2, old);
        Upg2.ADD();  // errors ignored
        wait.progress(++done);
    }
    OUPG.CLOSE();
    clearError();
}

}  // namespace upgrade
