// The asset queue and its builders.
#include "reports/asset_queue.h"

#include "data/code_names.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"

namespace reports {

using namespace platform;

// Every build frees it first, so it holds only the entries of the latest build.
Queue<AssetQueueEntry> AssetQueue;
// Only SortAssetQueue sets these, and only for a valid sequence. A by-dates build, an empty queue
// or an invalid sequence leaves the previous names in place.
std::string GLO_BreakLevel1, GLO_BreakLevel2, GLO_BreakLevel3;

namespace {

// Queue field number -> sort key.
QueueKey<AssetQueueEntry> fieldKey(int field)
{
    // Any field number other than 1 to 6 sorts by disposal date; the by-dates build asks for 7.
    switch (field) {
    case 1: return by(&AssetQueueEntry::NO);
    case 2: return by(&AssetQueueEntry::SCODE);
    case 3: return by(&AssetQueueEntry::IND);
    case 4: return by(&AssetQueueEntry::GRP);
    case 5: return by(&AssetQueueEntry::CC);
    case 6: return by(&AssetQueueEntry::DEP);
    default: return by(&AssetQueueEntry::DISPDATE);
    }
}

// A dimension (4 group, 5 cost centre, 6 department) and its level name.
const char* levelName(int field)
{
    // Any field other than 4 or 5 is named "Dep"; sortSequence only passes 4, 5 or 6.
    switch (field) {
    case 4: return "Grp";
    case 5: return "Cc";
    default: return "Dep";
    }
}

// Sort codes arrive as text; the number read from it is cut to an int, so "3" gives 3.
int codeOf(const std::string& text) { return static_cast<int>(textToNumber(text).toInteger()); }

// A blank bound (a range code that names no record) leaves its side open.
struct Bounds {
    std::string from, to;
    // Both bounds are inclusive, and the description passed in must be clipped and upper-cased,
    // because build stores the bounds in that form.
    bool holds(const std::string& upperDesc) const
    {
        return compareText(upperDesc, from) >= 0 && (to.empty() || compareText(upperDesc, to) <= 0);
    }
};

std::string groupOf(long long code) { return UPPER(describeCode(Dimension::Group, code)); }
std::string costCentreOf(long long code) { return UPPER(describeCode(Dimension::CostCentre, code)); }
std::string departmentOf(long long code) { return UPPER(describeCode(Dimension::Department, code)); }

void append()
{
    // Adds the entry buffer as a new queue record. A failure stops the program with the queue's
    // error code and text rather than giving a short report.
    AssetQueue.ADD();
    if (ERRORCODE() != 0) STOP("AssetQueue " + std::to_string(ERRORCODE()) + " " + ERROR());
}

enum class Kind { Active, Deleted, ByDates };

void build(Kind kind, const std::string& s1, const std::string& s2, const std::string& s3,
           const std::string& fromGroup, const std::string& fromCostCentre, const std::string& fromDepartment,
           const std::string& toGroup, const std::string& toCostCentre, const std::string& toDepartment)
{
    // The bounds are clipped and upper-cased once here, so they compare in the same form as the
    // stored descriptions.
    const Bounds groups{CLIP(UPPER(fromGroup)), CLIP(UPPER(toGroup))};
    const Bounds costCentres{CLIP(UPPER(fromCostCentre)), CLIP(UPPER(toCostCentre))};
    const Bounds departments{CLIP(UPPER(fromDepartment)), CLIP(UPPER(toDepartment))};

    // Empties the queue first, so each build starts from nothing.
    AssetQueue.FREE();
    const data::NamesPass names;
    KeyedFile& assets = model::AssetMaster();
    assets.SET();
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) {
        model::AssetMasterRecord ass = model::ASS().snapshot();
        const std::string position = assets.POSITION();
        const bool deleted = ass.INDICATOR() == "D";
        // A deleted build takes only records marked "D"; the active and by-dates builds take every
        // other record, history copies included.
        if (deleted != (kind == Kind::Deleted)) continue;

        AssetQueueEntry& e = AssetQueue.buffer();
        // Reset for each record, so no field of the previous asset, such as a disposal date or
        // sale position, carries into this one.
        e = AssetQueueEntry{};
        e.NO = CLIP(ass.ASSETNO().str());
        e.SCODE = CLIP(ass.SUBCODE().str());
        e.IND = CLIP(ass.INDICATOR().str());
        e.POSITION = position;
        e.GRP = groupOf(ass.GROUP());
        // The tests run group, cost centre, department in turn, so a record out of range is
        // dropped before its later descriptions are looked up.
        if (!groups.holds(e.GRP)) continue;
        e.CC = costCentreOf(ass.COSTCNTRNO());
        if (!costCentres.holds(e.CC)) continue;
        e.DEP = departmentOf(ass.DEPTNO());

        if (kind != Kind::ByDates) {
            // The active and deleted lists add one entry per record once its department is in
            // range.
            if (departments.holds(e.DEP)) append();
        } else if (e.IND.empty()) {
            // Every disposal of the asset, in date order of the asset's key.
            KeyedFile& sales = model::Sales();
            // Only an asset with a blank indicator, neither a history copy nor deleted, reaches
            // here. Its sales are read by the asset-number key, from this asset's number and
            // sub-code.
            const KeyId byAsset = sales.KEY("SAL:KEYASSETNUMBER");
            sales.CLEAR();
            model::SAL().ASSETNO() = ass.ASSETNO().str();
            model::SAL().SUBCODE() = ass.SUBCODE().str();
            // Starts the read at the key value just put in the Sales record buffer.
            sales.SET(byAsset, byAsset);
            for (sales.NEXT(); ERRORCODE() == 0; sales.NEXT()) {
                auto sal = model::SAL();
                // Stops at the first sale of another asset, since the key keeps each asset's sales
                // together.
                if (!sameText(sal.ASSETNO().str(), ass.ASSETNO().str()) ||
                    !sameText(sal.SUBCODE().str(), ass.SUBCODE().str()))
                    break;
                // Each sale puts its own date and Sales position in the buffer. An entry is added
                // for each sale whose department passes.
                AssetQueueEntry& s = AssetQueue.buffer();
                s.DISPDATE = static_cast<std::int32_t>(sal.DATE());
                s.SALEPOSITION = sales.POSITION();
                if (departments.holds(s.DEP)) append();
            }
        }
        // The appends and sales reads must not end the scan of the assets.
        clearError();
    }

    // An empty queue is left unsorted, and the break levels keep their previous names.
    if (AssetQueue.RECORDS() == 0) return;
    if (kind == Kind::ByDates) {
        // The by-dates list sorts by disposal date alone and leaves the break level names as they
        // were.
        AssetQueue.SORT(fieldKey(7));
        return;
    }
    // An invalid combination empties the queue here, which is why callers test
    // AssetQueue.RECORDS() after the build.
    SortAssetQueue(codeOf(s1), codeOf(s2), codeOf(s3));
}

}  // namespace

std::string describeCode(Dimension dimension, long long code)
{
    switch (dimension) {
    case Dimension::Group: return CLIP(data::codeName(data::CodeTable::Group, code));
    case Dimension::CostCentre: return CLIP(data::codeName(data::CodeTable::CostCentre, code));
    case Dimension::Department: return CLIP(data::codeName(data::CodeTable::Department, code));
    // Dimension::None, or any other value, has no table and gives blank.
    default: return {};
    }
}

std::optional<SortSequence> sortSequence(int sort1, int sort2, int sort3)
{
    SortSequence s;
    // A first code of 1 ignores the other two. The sort is asset number, sub-code, indicator, and
    // only level one is named, "Asset".
    if (sort1 == 1) {
        s.fields = {1, 2, 3};
        s.levels[0] = "Asset";
        return s;
    }
    // First level 2..4 and later levels 1..3 name group, cost centre and
    // department as queue fields 4..6.
    if (sort1 < 2 || sort1 > 4 || sort2 < 0 || sort2 > 3 || sort3 < 0 || sort3 > 3) return std::nullopt;
    // A third level needs a second one, so 2,0,1 is refused.
    if (sort2 == 0 && sort3 != 0) return std::nullopt;
    // For example, codes 3,1,0 give dims {5,4}: cost centre, then group. The levels are "Cc" and
    // "Grp", and the fields are 5,4,1,2,3.
    std::vector<int> dims{sort1 + 2};
    if (sort2 != 0) dims.push_back(sort2 + 3);
    if (sort3 != 0) dims.push_back(sort3 + 3);
    // Naming the same dimension twice is refused; for example, 2,1,0 gives 4 twice.
    for (std::size_t i = 0; i < dims.size(); ++i)
        for (std::size_t j = i + 1; j < dims.size(); ++j)
            if (dims[i] == dims[j]) return std::nullopt;
    for (std::size_t i = 0; i < dims.size(); ++i) s.levels[i] = levelName(dims[i]);
    s.fields = dims;
    // The asset key fields follow the dimensions, so the entries within the last break come out in
    // asset order.
    s.fields.insert(s.fields.end(), {1, 2, 3});
    return s;
}

std::string invalidSortText(int sort1, int sort2, int sort3)
{
    return "The Sort Sequence you have selected is INVALID ! Sequence(" + std::to_string(sort1) + ";" +
           std::to_string(sort2) + ";" + std::to_string(sort3) + ")";
}

bool SortAssetQueue(int sort1, int sort2, int sort3)
{
    const auto sequence = sortSequence(sort1, sort2, sort3);
    if (!sequence) {
        // An invalid sequence empties both the queue's records and its entry buffer, so nothing
        // half-sorted remains.
        MESSAGE(invalidSortText(sort1, sort2, sort3), "", Icon::None, Button::OK);
        AssetQueue.FREE();
        AssetQueue.CLEAR();
        return false;
    }
    Queue<AssetQueueEntry>::KeyList keys;
    for (int f : sequence->fields) keys.push_back(fieldKey(f));
    AssetQueue.SORT(keys);
    // All three names are written, so a shorter sequence blanks any level that an earlier sort had
    // named.
    GLO_BreakLevel1 = sequence->levels[0];
    GLO_BreakLevel2 = sequence->levels[1];
    GLO_BreakLevel3 = sequence->levels[2];
    return true;
}

// Deleted queues sort by exactly the same rules and break level names.
bool SortDeletedAssetQueue(int sort1, int sort2, int sort3) { return SortAssetQueue(sort1, sort2, sort3); }

void BuildAssetQueue(const std::string& sort1, const std::string& sort2, const std::string& sort3,
                     const std::string& fromGroup, const std::string& fromCostCentre,
                     const std::string& fromDepartment, const std::string& toGroup,
                     const std::string& toCostCentre, const std::string& toDepartment, bool byDates)
{
    // byDates chooses the disposals list; otherwise the active and history records are listed.
    build(byDates ? Kind::ByDates : Kind::Active, sort1, sort2, sort3, fromGroup, fromCostCentre,
          fromDepartment, toGroup, toCostCentre, toDepartment);
}

void BuildDeletedAssetQueue(const std::string& sort1, const std::string& sort2, const std::string& sort3,
                            const std::string& fromGroup, const std::string& fromCostCentre,
                            const std::string& fromDepartment, const std::string& toGroup,
                            const std::string& toCostCentre, const std::string& toDepartment)
{
    // Same filters and sort as the active build, but it keeps only the records marked deleted.
    build(Kind::Deleted, sort1, sort2, sort3, fromGroup, fromCostCentre, fromDepartment, toGroup,
          toCostCentre, toDepartment);
}

}  // namespace reports
