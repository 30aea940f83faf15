// The conversion step of the file upgrade (see conversion.h).
#include "upgrade/conversion.h"
#include "platform/files/change_hold.h"

#include "platform/system/command.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "upgrade/file_format.h"
#include "upgrade/file_names.h"
#include "upgrade/history_file.h"
#include "upgrade/messages.h"
#include "upgrade/old_data_file.h"
#include "upgrade/record_conversion.h"
#include "upgrade/wait_window.h"

#include <algorithm>
#include <cstring>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace upgrade {

using namespace platform;

namespace {

namespace fs = std::filesystem;

// A recursive mutex made once on first use; convertFile holds it for a whole conversion, so
// conversions in this process run one at a time, and being recursive it lets the holding thread
// take it again without blocking itself.
std::recursive_mutex& upgradeLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Turns each backslash of the stored name into a slash before resolvePath makes it a path on disk,
// so a name such as DATA\ASSETS.TPS is looked up as DATA/ASSETS.TPS.
std::string nativePath(const std::string& diskName)
{
    std::string name = diskName;
    for (char& c : name)
        if (c == '\\') c = '/';
    return resolvePath(CLIP(name)).string();
}

// lstat does not follow a symbolic link, so a link whose target is gone still counts as taken when
// free names are chosen.
bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// fsyncs the directory itself so that a rename in it reaches the disk; a directory that cannot be
// opened is passed over without a message.
void syncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Unlinks the database file with its journal and lock companions; unlink errors are ignored, so
// companions that were never made cost nothing.
void removeDatabase(const std::string& path)
{
    for (const char* suffix : {"", "-journal", ".lck"}) ::unlink((path + suffix).c_str());
}

// Found means INFILE is open under sourceDecl; NotFound lets the next way of finding the file be
// tried; Stop means the user has been told and run reports Failed.
enum class Search { Found, NotFound, Stop };

// The state of one conversion: search fills InFileName, INFILE, sourceDecl and matchedPrefix, and
// run reads them to copy the records into the current structure.
struct Upgrade {
    ConversionRequest& rq;
    UpgradeSettings& settings;
    std::string InFileName;
    std::unique_ptr<KeyedFile> INFILE;
    FileDeclaration sourceDecl;
    std::string matchedPrefix;
    WaitWindow wait{true};   // prepared now, shown once a structure is found

    std::string msg(Message m) const { return CLIP(messageText(m, settings.UpgradeIniName)); }

    // The stored structures of the prefix, highest version first, from `start` down.
    std::vector<HistoryEntry> candidates(int start)
    {
        std::vector<HistoryEntry> out;
        KeyedFile& upg2 = rq.library.Upg2;
        // Upg2 is opened here, and closed again below, only when it was not already open, so an
        // open the caller made is left as it was; if this open fails the list comes back empty and
        // the search finds nothing.
        const bool wasOpen = upg2.isOpen();
        if (!wasOpen) {
            rq.library.SetUpgFileName();
            rq.library.openUpg2(AccessMode::Shared);
            if (ERRORCODE() != 0) return out;
        }
        upg2.SET(upg2.KEY("UPG:PREKEY"));
        for (upg2.NEXT(); ERRORCODE() == 0; upg2.NEXT()) {
            HistoryEntry e = entryInBuffer(upg2);
            // Only entries of the request's prefix, compared upper-cased, at or below `start` are
            // kept.
            if (UPPER(CLIP(e.PREFIX)) == rq.prefix && e.VERSION <= start) out.push_back(std::move(e));
        }
        if (!wasOpen) upg2.CLOSE();
        // Highest version first; stable_sort keeps file order among equal versions. With stored
        // versions 3, 5 and 4 and start 4 the list is 4, 3.
        std::stable_sort(out.begin(), out.end(), [](const HistoryEntry& a, const HistoryEntry& b) { return a.VERSION > b.VERSION; });
        return out;
    }

    // Opens INFILE under `decl` on InFileName: 0 when it opened (keys rebuilt
    // first when they had to be), else the error of the open.
    int openSource(const FileDeclaration& decl)
    {
        INFILE = std::make_unique<KeyedFile>(decl, InFileName);
        INFILE->OPEN(AccessMode::Exclusive);
        trace("/DEBUGQV7o", "q1 " + std::to_string(ERRORCODE()) + " " + ERROR());
        int e = ERRORCODE();
        // A file whose keys must be rebuilt is built in full with a wait window, then opened
        // again; a build error is shown but the second open's error decides the result.
        if (e == err::KeyFileRebuild || e == err::InvalidIndexString) {
            if (COMMAND("/qv746")) return 0;
            wait.open(msg(Message::M17), InFileName);
            INFILE->SEND("FULLBUILD=on");
            INFILE->BUILD();
            if (ERRORCODE() != 0)
                stopBox("Error building file : " + std::to_string(ERRORCODE()) + " " + ERROR());
            wait.close();
            INFILE->CLOSE();
            INFILE->OPEN(AccessMode::Exclusive);
            e = ERRORCODE();   // found only when this open succeeds
        }
        // Any failed open drops INFILE, so a refused candidate leaves no file open.
        if (e != 0) INFILE.reset();
        return e;
    }

    // M13 and M15 end the search with the file untouched.
    Search stopFor(int e)
    {
        // A missing memo file gets M13; every other error passed here, which from
        // FindMatchingStructure is only AccessDenied, gets M15.
        if (e == err::MemoFileMissing) {
            stopBox(msg(Message::M13) + " File : " + pathOnDisk(InFileName));
            return Search::Stop;
        }
        stopBox(msg(Message::M15) + " File : " + pathOnDisk(InFileName));
        return Search::Stop;
    }

    Search FindMatchingStructure()
    {
        int start = rq.registration.VERSION;
        // With /DOWNGRADE every stored structure of the prefix is tried, including ones newer than
        // the registered version.
        if (COMMAND("/DOWNGRADE")) {
            trace("/DOWNGRADE", "Warning : Possibly about to Downgrade Files");
            start = 32767;
        }
        // The first structure, highest first, that opens the file wins.
        for (const HistoryEntry& e : candidates(start)) {
            trace("/DEBUGQV7", "trying " + e.PREFIX + " " + std::to_string(e.VERSION) + " UPG Read Error : 0 ");
            FileDeclaration decl;
            if (!historicalDeclaration(e, decl)) continue;
            // A structure whose driver was never registered is refused, never
            // opened without one.
            if (registeredDriverName(rq.library.DriverQueue, decl).empty()) {
                stopBox(msg(Message::M10) + " " + decl.driverName());
                continue;
            }
            const int result = openSource(decl);
            // A missing memo file or a denied access ends the whole search; any other open error
            // means the next older structure is tried.
            if (result == err::MemoFileMissing || result == err::AccessDenied) return stopFor(result);
            if (result != 0) continue;
            trace("/debugqv7", "Found matching structure " + std::to_string(e.VERSION) + " " + e.LABEL);
            sourceDecl = decl;
            matchedPrefix = CLIP(e.PREFIX);
            rq.matchedVersion = e.VERSION;
            return Search::Found;
        }
        return Search::NotFound;
    }

    Search search()
    {
        const std::string& name = rq.fileName;
        InFileName = name;
        if (Search s = FindMatchingStructure(); s != Search::NotFound) return s;

        trace("/debugqv7", "No matching structure found - searching for alternate file names.");
        // Three names are tried in turn: the request's own name, an old name from
        // OldFileNameQueue, and the part after the first '!'.
        const SplitName split = nSplit(name);
        const std::string directory = split.drive + split.directory, base = split.name, extension = split.extension;
        const std::string file = base + extension;
        const OldFileNameEntry* alternate = nullptr;
        // The queue is searched for the name with its extension first, then the base alone; the
        // first entry whose NEWNAME matches is used.
        for (const std::string& key : {UPPER(CLIP(file)), UPPER(CLIP(base))})
            for (const OldFileNameEntry& o : rq.library.OldFileNameQueue)
                if (!alternate && CLIP(o.NEWNAME) == key) alternate = &o;
        if (alternate) {
            const std::string old = CLIP(alternate->OLDNAME);
            // An old name with no dot takes the current extension: OLDNAME ASSET for ASSETS.TPS
            // gives ASSET.TPS in the same directory.
            InFileName = directory + (old.find('.') != std::string::npos ? old : old + CLIP(extension));
            if (Search s = FindMatchingStructure(); s != Search::NotFound) return s;
        }

        trace("/debugqv7", "No matching structure found - searching for pre-super files");
        const auto bang = name.find('!');
        InFileName = bang == std::string::npos ? name : name.substr(bang + 1);
        // The name after '!' is tried only when there was a '!'.
        if (InFileName != name)
            if (Search s = FindMatchingStructure(); s != Search::NotFound) return s;

        // A data file of the oldest versions: the user is told why it stays.
        InFileName = name;
        // Tried only when the DAT driver is registered; a true result from OpenOldDatFile ends the
        // search as Stop.
        if (settings.DatDriverRegistered && OpenOldDatFile(name)) return Search::Stop;
        return Search::NotFound;
    }

    // A free temporary name beside `target`: "dstmp" + nnn + its extension.
    std::string temporaryName(const std::string& target) const
    {
        // Names run dstmp001 to dstmp999 beside the target with its extension, and one is free
        // only when it and its lock and journal companions are all absent: for /d/ASSETS.TPS the
        // first try is /d/dstmp001.TPS. All 999 taken gives an empty name.
        const fs::path t(target);
        for (int n = 1; n <= 999; ++n) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%03d", n);
            const std::string candidate = (t.parent_path() / ("dstmp" + std::string(digits) + t.extension().string())).string();
            if (!exists(candidate) && !exists(candidate + ".lck") && !exists(candidate + "-journal")) return candidate;
        }
        return {};
    }

    std::string backupNameFor(const std::string& target) const
    {
        // Tries target.old, then target.old1 up to target.old999, and gives an empty name when all
        // are taken.
        for (int n = 0; n < 1000; ++n) {
            const std::string candidate = target + ".old" + (n ? std::to_string(n) : std::string());
            if (!exists(candidate)) return candidate;
        }
        return {};
    }

    // Undoes a conversion before the rename: the user is told, the temporary database and its
    // companions are removed and the source is closed, so the target keeps its old contents.
    UpgradeOutcome fail(const std::string& temporary, std::string text)
    {
        wait.close();
        stopBox(std::move(text));
        removeDatabase(temporary);
        if (INFILE) INFILE->CLOSE();
        return UpgradeOutcome::Failed;
    }

    UpgradeOutcome run()
    {
        if (rq.fileName.find('!') != std::string::npos && rq.fileName.find("\\!") != std::string::npos)
            return UpgradeOutcome::NothingFound;   // a table inside a database: no file to replace
        const Search found = search();
        // Stop becomes Failed, because the user was already told; NotFound becomes NothingFound.
        if (found != Search::Found) return found == Search::Stop ? UpgradeOutcome::Failed : UpgradeOutcome::NothingFound;

        const std::string target = nativePath(rq.fileName);
        // The source can lie under another name than the target when an old or pre-super name
        // matched; keepOriginal below depends on that.
        const std::string source = INFILE->databasePath();
        const long total = INFILE->RECORDS();
        wait.open(msg(Message::M16), rq.fileName);
        const std::string temporary = temporaryName(target);
        if (temporary.empty()) return fail({}, msg(Message::M5));

        KeyedFile out(rq.file.declaration(), temporary);
        out.CREATE();
        if (ERRORCODE() != 0) return fail(temporary, msg(Message::M6Creating) + rq.fileName + " " + ERROR());
        out.OPEN(AccessMode::Exclusive);
        if (ERRORCODE() != 0) return fail(temporary, msg(Message::M6Opening) + rq.fileName + " " + ERROR());
        out.STREAM();
        trace("/DEBUGQV7a", "File created " + rq.fileName);

        // Records are ADDed, keys kept as they go, for a refresh or with /AddRecords; otherwise
        // they are APPENDed and the keys built once at the end.
        const bool addRecords = rq.refresh || COMMAND("/AddRecords");
        wait.text(msg(rq.refresh ? Message::M18 : Message::M12));
        wait.range(total);
        RecordConverter converter(sourceDecl, rq.file.declaration(), matchedPrefix, rq.sourceIsDatFile);
        INFILE->STREAM();
        INFILE->SET();
        long written = 0, read = 0;
        for (INFILE->NEXT(); ERRORCODE() == 0; INFILE->NEXT()) {
            wait.progress(++read);
            out.CLEAR();
            // CopyRec's return is added to the count of values that did not fit their new fields.
            rq.valuesCut += converter.CopyRec(INFILE->record(), INFILE->buffer().memos, out.record(), out.buffer().memos);
            if (addRecords) out.ADD();
            else out.APPEND();
            // A record that repeats a unique key is counted as dropped and the copy goes on.
            if (ERRORCODE() == err::DuplicateKey) {
                ++rq.recordsDropped;
                continue;
            }
            if (ERRORCODE() != 0)
                return fail(temporary, msg(Message::M8) + " " + std::to_string(ERRORCODE()) + " " + ERROR() +
                                           " File Driver Error : " + FILEERROR());
            ++rq.recordsCopied;
            // After 10001 writes the output is flushed and streamed again and the counter set to
            // 1, so later flushes come every 10000 records.
            if (++written > 10000) {
                out.FLUSH();
                out.STREAM();
                written = 1;
            }
        }
        // The loop stops on any error; only RecordNotAvailable, the end of the file, counts as a
        // whole read.
        if (ERRORCODE() != err::RecordNotAvailable)
            return fail(temporary, msg(Message::M7) + " " + ERROR() + " " + InFileName);
        trace("/DEBUGQV7a", "records converted : " + std::to_string(rq.recordsCopied) + " of " + std::to_string(total));
        out.FLUSH();
        if (!addRecords) {
            wait.text(msg(Message::M17));
            wait.progress(0);
            // The keys of the appended records are built here in one pass.
            out.BUILD();
            if (ERRORCODE() != 0)
                return fail(temporary, "Error building file : " + std::to_string(ERRORCODE()) + " " + ERROR());
        }
        out.CLOSE();
        if (ERRORCODE() != 0) return fail(temporary, msg(Message::M8) + " " + std::to_string(ERRORCODE()) + " " + ERROR());

        // The original goes on under a backup name when something did not
        // come across whole (or when backups are asked for): a second link,
        // so that the rename below still replaces the name in one step.
        // The file is replaced beside SQLite: held as a writer holds it, so
        // that a backup's hold of it is waited out and never sees it change.
        // The source's read transaction ends first: it would hold that off.
        INFILE->FLUSH();
        ChangeHold replaced;
        if (!replaced.take(target, target + ".lck", keyedWriteWait()))
            return fail(temporary, msg(Message::M6Creating) + rq.fileName + " " + ERROR());
        // The original must survive when records were dropped, values were cut, backups are asked
        // for, or the source has its own name; in that last case it already lives on under that
        // name, so no backup link is made.
        const bool keepOriginal = rq.recordsDropped || rq.valuesCut || settings.BackupOption || source != target;
        if (keepOriginal && source == target) {
            rq.backupName = backupNameFor(target);
            // A hard link keeps the old data under the backup name while the rename below replaces
            // the target name; if no free name exists or the link fails, nothing is replaced.
            if (rq.backupName.empty() || ::link(source.c_str(), rq.backupName.c_str()) != 0) {
                rq.backupName.clear();
                return fail(temporary, msg(Message::M5));
            }
        }
        // rename replaces the target in one step; on failure the temporary is removed and the
        // target is untouched.
        if (::rename(temporary.c_str(), target.c_str()) != 0)
            return fail(temporary, msg(Message::M6Creating) + rq.fileName + " " + std::strerror(errno));
        ::unlink((temporary + ".lck").c_str());
        // The directory is synced so that the replaced name survives a crash.
        syncDirectory(fs::path(target).parent_path().string());
        INFILE->CLOSE();
        INFILE.reset();
        wait.close();

        // The user hears of the conversion only when something was lost and silent mode is off.
        if ((rq.recordsDropped || rq.valuesCut) && !settings.SilentMode) {
            std::string text = "The file " + pathOnDisk(rq.fileName) + " was converted to its new structure.";
            if (rq.recordsDropped)
                text += " " + std::to_string(rq.recordsDropped) + " records were left out: they repeat the values of a unique key.";
            if (rq.valuesCut)
                text += " " + std::to_string(rq.valuesCut) + " values did not fit their new fields and were cut.";
            text += " The file as it was is kept as " + rq.backupName + ".";
            MESSAGE(text, "File upgrade", Icon::Exclamation);
        }
        return UpgradeOutcome::Converted;
    }
};

}  // namespace

UpgradeOutcome convertFile(ConversionRequest& request)
{
    // The lock is held until the conversion ends, including any message boxes shown during it.
    std::lock_guard guard(upgradeLock());
    // The fields left out of the braces start empty, and the wait window is prepared but not
    // shown.
    Upgrade upgrade{request, request.library.settings, {}, {}, {}, {}};
    return upgrade.run();
}

}  // namespace upgrade
