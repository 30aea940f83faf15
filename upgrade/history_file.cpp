// The structure history's declarations and its entries (see history_file.h).
#include "upgrade/history_file.h"

#include "model/owner_passwords.h"
#include "platform/files/same_owner_files.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/record.h"
#include "platform/files/stored_structure.h"
#include "platform/values/text.h"
#include "upgrade/site_directories.h"
#include "upgrade/upgrade_library.h"

#include <filesystem>

namespace upgrade {

using namespace platform;

namespace {

// The Upg2 record's fields in order; TARVEL_RECORD makes Upg2Record from them, with an accessor
// per field, its layout and its record image, under the prefix "UPG".
#define UPG_FIELDS(F)      \
    F(STRING, LABEL, 50)   \
    F(STRING, PREFIX, 20)  \
    F(STRING, DRIVER, 10)  \
    F(SHORT, VERSION)      \
    F(LONG, EXTRA1)        \
    F(LONG, EXTRA2)        \
    F(STRING, EXTRA3, 50)
TARVEL_RECORD(Upg2Record, "UPG", UPG_FIELDS)

#define OUPG_FIELDS(F)     \
    F(STRING, LABEL, 50)   \
    F(STRING, PREFIX, 20)  \
    F(STRING, DRIVER, 10)  \
    F(SHORT, VERSION)
TARVEL_RECORD(OupgRecord, "OUPG", OUPG_FIELDS)

constexpr std::uint8_t BinaryMemo = 0x01 | 0x02;

// Both history tables share this shape: the Tps driver, encryption under owner, keys on (LABEL,
// VERSION) and (PREFIX, VERSION) with case ignored, and one memo of memoSize bytes with the
// BinaryMemo flags.
FileDeclaration declare(const char* label, const char* prefix, const RecordLayout& layout, std::size_t memoSize,
                        const std::string& owner)
{
    const std::string p = prefix;
    FileDeclaration d(label, prefix);
    d.driver("Tps").owner(owner).encrypt().create();
    d.fields(layout.fields());
    d.key(p + ":KEY", {p + ":LABEL", p + ":VERSION"}, KeyFlag::Nocase);
    d.key(p + ":PREKEY", {p + ":PREFIX", p + ":VERSION"}, KeyFlag::Nocase);
    d.memo(p + ":FMT", std::uint32_t(memoSize), BinaryMemo);
    return d;
}

}  // namespace

// Upg2's memo holds MAXDEFSIZE bytes; the old table's holds OLDDEFSIZE.
FileDeclaration historyDeclaration(const std::string& owner)
{
    return declare("Upg2", "UPG", Upg2Record::LAYOUT(), MAXDEFSIZE, owner);
}

FileDeclaration oldHistoryDeclaration(const std::string& owner)
{
    return declare("OUPG", "OUPG", OupgRecord::LAYOUT(), OLDDEFSIZE, owner);
}

// The table is told apart by its prefix: "OUPG" reads the short record and leaves the reserved
// fields at 0 and blank, any other prefix reads as Upg2; when the record image does not load, only
// FMT is filled.
HistoryEntry entryInBuffer(KeyedFile& file)
{
    HistoryEntry e;
    e.FMT = file.memo(0);
    if (file.declaration().prefix() == "OUPG") {
        OupgRecord r;
        if (!r.loadImage(file.record())) return e;
        e.LABEL = CLIP(r.LABEL().toText());
        e.PREFIX = CLIP(r.PREFIX().toText());
        e.DRIVER = CLIP(r.DRIVER().toText());
        e.VERSION = int(r.VERSION().toInteger());
        return e;
    }
    Upg2Record r;
    if (!r.loadImage(file.record())) return e;
    e.LABEL = CLIP(r.LABEL().toText());
    e.PREFIX = CLIP(r.PREFIX().toText());
    e.DRIVER = CLIP(r.DRIVER().toText());
    e.VERSION = int(r.VERSION().toInteger());
    e.EXTRA1 = std::int32_t(r.EXTRA1().toInteger());
    e.EXTRA2 = std::int32_t(r.EXTRA2().toInteger());
    e.EXTRA3 = CLIP(r.EXTRA3().toText());
    return e;
}

void putEntryInBuffer(KeyedFile& upg2, const HistoryEntry& entry)
{
    Upg2Record r;
    r.LABEL() = entry.LABEL;
    r.PREFIX() = entry.PREFIX;
    r.DRIVER() = entry.DRIVER;
    r.VERSION() = entry.VERSION;
    r.EXTRA1() = entry.EXTRA1;
    r.EXTRA2() = entry.EXTRA2;
    r.EXTRA3() = entry.EXTRA3;
    upg2.record().assign(r.imageBytes());
    // The memo is cut to its declared size, so a longer FMT loses its tail.
    upg2.memo(0) = entry.FMT.substr(0, MAXDEFSIZE);
}

// When the table does not open, the list is empty and the error state is the open's.
std::vector<HistoryEntry> readHistory(std::string_view tableName, const std::string& owner)
{
    std::vector<HistoryEntry> out;
    KeyedFile upg2(historyDeclaration(owner), std::string(tableName));
    upg2.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    if (ERRORCODE() != 0) return out;
    upg2.SET(upg2.KEY("UPG:KEY"));
    // Reads forward from the start of UPG:KEY until any error; the end of the table shows as
    // RecordNotAvailable.
    for (upg2.NEXT(); ERRORCODE() == 0; upg2.NEXT()) out.push_back(entryInBuffer(upg2));
    // The error state is saved before CLOSE, which may change it; any ending but the end of the
    // table is put back and the partly read list dropped.
    const ErrorState ended = currentErrorState();
    upg2.CLOSE();
    if (ended.code != err::RecordNotAvailable) {
        currentErrorState() = ended;
        out.clear();
    }
    return out;
}

bool decodeStoredStructure(std::string_view format, FileDeclaration& out)
{
    std::string problem;
    // The length is checked before parsing: a stored structure fills at most MAXDEFSIZE - 1 bytes.
    if (format.size() >= MAXDEFSIZE) {
        setError(err::InvalidDataFile, "Damaged stored structure: longer than " + std::to_string(MAXDEFSIZE - 1) + " bytes");
        return false;
    }
    if (!readStoredStructure(format, out, &problem)) {
        setError(err::InvalidDataFile, "Damaged stored structure: " + problem);
        return false;
    }
    // Success leaves no error, so callers can test ERRORCODE afterwards.
    clearError();
    return true;
}

std::vector<std::string> sameOwnerHistories(const KeyedFile& refused)
{
    const std::string& configured = upgradeLibrary().settings.UpgradeFileBase;
    // A blank UpgradeFileBase setting means "Upg.Tps".
    const std::string base = CLIP(configured).empty() ? std::string("Upg.Tps") : CLIP(configured);
    // Only a history whose database file name is the base plus "~Upg2", in any case, gets fellows.
    const std::filesystem::path file(refused.databasePath());
    // An encrypted table of a superfile lies in a database of its own.
    if (UPPER(programText(file.filename())) != UPPER(base + "~Upg2")) return {};
    std::vector<std::string> fellows;
    // Each fellow is named in the "<base>\!Upg2" form, at most MaxSameOwnerChecks of them.
    for (const std::string& directory : otherSiteDirectoriesHolding(file, MaxSameOwnerChecks))
        fellows.push_back(directory + "/" + base + "\\!Upg2");
    return fellows;
}

bool historicalDeclaration(const HistoryEntry& entry, FileDeclaration& out)
{
    // The decoded structure carries no owner; the settings' password for the label replaces it
    // only when there is one.
    if (!decodeStoredStructure(entry.FMT, out)) return false;
    const std::string owner = model::ownerPassword(entry.LABEL);
    if (!owner.empty()) out.owner(owner);
    return true;
}

}  // namespace upgrade
