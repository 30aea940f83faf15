// The structure history: the table Upg2 of "Upg.Tps" (and the old unnamed
// table OUPG of earlier histories), declared as keyed files, and the entries
// they hold.
//
// Upg2 record, 140 bytes:
//
//   OFFSET  SIZE  DESCRIPTION
//   0       50    UPG:LABEL    STRING, the registered label
//   50      20    UPG:PREFIX   STRING, the record prefix as passed when added
//   70      10    UPG:DRIVER   STRING, set only by the copy from OUPG
//   80      2     UPG:VERSION  SHORT, the structure version
//   82      4     UPG:EXTRA1   LONG, reserved (0)
//   86      4     UPG:EXTRA2   LONG, reserved (0)
//   90      50    UPG:EXTRA3   STRING, reserved (blank)
//
// Keys, both unique and NOCASE: UPG:KEY (LABEL, VERSION) and UPG:PREKEY
// (PREFIX, VERSION). Binary memo UPG:FMT, MAXDEFSIZE bytes: a stored
// structure from its first byte; its length is not recorded.
//
// OUPG record, 82 bytes: OUPG:LABEL STRING(50) at 0, OUPG:PREFIX STRING(20)
// at 50, OUPG:DRIVER STRING(10) at 70, OUPG:VERSION SHORT at 80; keys
// OUPG:KEY and OUPG:PREKEY as above; binary memo OUPG:FMT of 10000 bytes.
//
// Both tables are encrypted under the history's owner password. A history
// entry is read and written through the file's record buffer; entries never
// change once added, except that an older history's stored structures lose
// their owner passwords (the history keeps none).
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace upgrade {

// Bytes of the UPG:FMT memo: the largest stored structure is one less.
inline constexpr std::size_t MAXDEFSIZE = 40000;
// Bytes of the old table's OUPG:FMT memo.
inline constexpr std::size_t OLDDEFSIZE = 10000;

platform::FileDeclaration historyDeclaration(const std::string& owner);      // Upg2
platform::FileDeclaration oldHistoryDeclaration(const std::string& owner);   // OUPG

// One record of Upg2 (or of OUPG, whose reserved fields read as 0 and blank).
struct HistoryEntry {
    std::string LABEL;
    std::string PREFIX;
    std::string DRIVER;
    int VERSION = 0;
    std::int32_t EXTRA1 = 0;
    std::int32_t EXTRA2 = 0;
    std::string EXTRA3;
    std::string FMT;   // the memo's bytes

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// The entry in a history file's record buffer (Upg2 or OUPG), texts clipped.
HistoryEntry entryInBuffer(platform::KeyedFile& file);
// Writes the entry into Upg2's record buffer (texts cut to their fields).
void putEntryInBuffer(platform::KeyedFile& upg2, const HistoryEntry& entry);

// Every entry of the Upg2 table named tableName, in UPG:KEY order. The file
// is opened read-only, deny none, and closed again. On failure the list is
// empty and the error state says why.
std::vector<HistoryEntry> readHistory(std::string_view tableName, const std::string& owner);

// The declaration a stored structure describes. Damaged bytes give false
// with error 36 (invalid data file) and the reason in the error text; they
// never crash and never read past the bytes given.
bool decodeStoredStructure(std::string_view format, platform::FileDeclaration& out);
// The structure histories that the owner password of the refused history
// `refused` (an Upg2 table) also protects: the same table in the site's
// other directories (site_directories.h), up to platform
// MaxSameOwnerChecks, by their disk names ("<directory>/Upg.Tps\!Upg2").
// The data directory's history finds its fellows in the registers' own,
// so a damaged salt there is damage, not a station locked out; a
// register's history finds the data directory's. None for any other file.
// (The finder of platform/files/same_owner_files.h.)
std::vector<std::string> sameOwnerHistories(const platform::KeyedFile& refused);

// The declaration a history entry describes, as a conversion needs it: the
// history keeps no owner password, so a file that has one gets it from the
// settings (model/owner_passwords.h), by the entry's label.
bool historicalDeclaration(const HistoryEntry& entry, platform::FileDeclaration& out);

}  // namespace upgrade
