// AssetQueue: the one list of the assets chosen for the next report, and the
// builders that fill it from the asset file.
//
// An entry names its AssetMaster record by asset number, sub-code and
// indicator and also by the record's file position, so that two history
// copies of an asset transferred twice in a year (equal in all three) each
// reach their own record. An entry built by dates also carries the position
// of its Sales record.
//
// Text fields are kept without trailing blanks; they sort and compare in the
// runtime's string order (trailing blanks ignored, byte order), so the
// descriptions, upper-cased when stored, sort case-free.
#pragma once

#include "platform/values/entry_text.h"
#include "platform/values/queue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reports {

// A report over a million assets holds a million entries, so an entry
// keeps its texts compactly (platform/values/entry_text.h): the codes and
// positions in place, the descriptions, which many entries repeat, shared.
struct AssetQueueEntry {
    platform::SharedText GRP;        // AMQ:GRP, STRING(25), upper-cased
    platform::SharedText CC;         // AMQ:CC
    platform::SharedText DEP;        // AMQ:DEP
    std::int32_t DISPDATE = 0;       // AMQ:DISPDATE: the disposal date (by-dates list)
    platform::ShortText<8> NO;       // AMQ:NO, STRING(8)
    platform::ShortText<5> SCODE;    // AMQ:SCODE, STRING(5)
    platform::ShortText<1> IND;      // AMQ:IND, STRING(1): blank, 'T' or 'D'
    // File positions (KeyedFile::POSITION without a key: F and the record
    // id, at most 20 characters).
    platform::ShortText<23> POSITION;      // of its AssetMaster record
    platform::ShortText<23> SALEPOSITION;  // of its Sales record (by-dates list)
};

extern platform::Queue<AssetQueueEntry> AssetQueue;

// Break level names: "Asset" (level 1 only), "Grp", "Cc", "Dep" or blank.
extern std::string GLO_BreakLevel1, GLO_BreakLevel2, GLO_BreakLevel3;

// The classifications an asset belongs to and a report breaks on.
enum class Dimension { None, Group, CostCentre, Department };

// The description of a code of the classification (GRP:GRP_DESC,
// COS:CC_DESC, DEP:DP_DESC) without trailing blanks; blank when no record
// has the code. From the shared cache of descriptions (data/code_names.h):
// the file's record buffer is left as it was.
std::string describeCode(Dimension dimension, long long code);

// A valid sort sequence: the queue fields to sort by (1 to 6 as numbered
// in the queue) and the break level names.
struct SortSequence {
    std::vector<int> fields;
    std::string levels[3];
};

// The sequence for sort codes (first level 1 asset number, 2 group, 3 cost
// centre, 4 department; second and third 0 none, 1 group, 2 cost centre,
// 3 department); none for an invalid combination. A first code of 1 sorts by
// asset number whatever the other two are.
std::optional<SortSequence> sortSequence(int sort1, int sort2, int sort3);

// "The Sort Sequence you have selected is INVALID ! Sequence(a;b;c)".
std::string invalidSortText(int sort1, int sort2, int sort3);

// Fills the queue with the active and history records whose group, cost
// centre and department descriptions lie within the bounds (upper-cased,
// both inclusive), sorts it and names the break levels. Sort codes come as
// text, read as numbers. byDates gives the disposals list instead: one
// entry per Sales record of an active asset, sorted by disposal date, break
// levels untouched. The caller has AssetMaster, Group, CostCentre,
// Department (and for byDates Sales) open. Test AssetQueue.RECORDS().
void BuildAssetQueue(const std::string& sort1, const std::string& sort2, const std::string& sort3,
                     const std::string& fromGroup, const std::string& fromCostCentre,
                     const std::string& fromDepartment, const std::string& toGroup,
                     const std::string& toCostCentre, const std::string& toDepartment,
                     bool byDates = false);

// The same with the deleted assets only.
void BuildDeletedAssetQueue(const std::string& sort1, const std::string& sort2, const std::string& sort3,
                            const std::string& fromGroup, const std::string& fromCostCentre,
                            const std::string& fromDepartment, const std::string& toGroup,
                            const std::string& toCostCentre, const std::string& toDepartment);

// The builders' sort step: sorts by the sequence and names the break levels;
// an invalid sequence shows its message, empties the queue and clears the
// entry buffer, leaving the break levels as they were. False when invalid.
bool SortAssetQueue(int sort1, int sort2, int sort3);
bool SortDeletedAssetQueue(int sort1, int sort2, int sort3);

}  // namespace reports
