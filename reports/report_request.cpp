// The report request globals, the per-thread copy and the Defaults records.
#include "reports/report_request.h"

#include "model/code_tables.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"

#include <array>
#include <optional>

namespace reports {

using namespace platform;

std::uint8_t GLO_RepPeriod = 0;
std::string GLO_DetSum;
std::string GLO_SubTot;
std::int16_t GLO_RepFromGrp = 0, GLO_RepToGrp = 0;
std::int16_t GLO_RepFromCc = 0, GLO_RepToCc = 0;
std::int16_t GLO_RepFromDep = 0, GLO_RepToDep = 0;
std::uint8_t GLO_RepNo = 0;
std::uint8_t GLO_DefaultsSaved = 0;
std::uint8_t GLO_PrintByDates = 0;
DayNumber GLO_DateFrom = 0, GLO_DateTo = 0;
std::uint8_t GLO_DeletedOnly = 0;
std::int32_t DATE_BEG = 0, DATE_END = 0;
std::uint8_t PER_BEG = 0, PER_END = 0;
std::uint8_t BVal = 0, TVal = 0, CostVal = 0, DprVal = 0;
std::uint8_t ExcludeSales = 0;
std::uint8_t DepRpt_ExcludeFullyDepAssets = 0;
std::uint8_t Orientation = 0;
std::uint8_t GLO_CostPriceByte = 1;
std::uint8_t GLO_ShowCostChoice = 0;

namespace {

// One slot per logical thread number, indexed by THREAD(); an empty slot makes threadReportRequest
// fall back to the globals as they are at that moment.
std::array<std::optional<ReportRequest>, MaxLogicalThreads + 1> kept;

}  // namespace

// Accepts 'd' in either case; any other value, including an empty string, counts as summary, while
// subAssetTotals compares exactly, so a lower-case 'y' means no totals.
bool ReportRequest::detail() const { return UPPER(detSum) == "D"; }
bool ReportRequest::subAssetTotals() const { return subTot == "Y"; }

ReportRequest currentReportRequest()
{
    ReportRequest r;
    r.period = GLO_RepPeriod;
    r.detSum = GLO_DetSum;
    r.subTot = GLO_SubTot;
    r.excludeFullyDepreciated = DepRpt_ExcludeFullyDepAssets == 1;
    r.breakLevel[0] = GLO_BreakLevel1;
    r.breakLevel[1] = GLO_BreakLevel2;
    r.breakLevel[2] = GLO_BreakLevel3;
    r.dateBeg = DATE_BEG;
    r.dateEnd = DATE_END;
    r.perBeg = PER_BEG;
    r.perEnd = PER_END;
    r.dateFrom = GLO_DateFrom;
    r.dateTo = GLO_DateTo;
    r.fromCc = GLO_RepFromCc;
    r.toCc = GLO_RepToCc;
    r.fromDep = GLO_RepFromDep;
    r.toDep = GLO_RepToDep;
    // The queue's entries are shared rather than copied, so every copy of this request reads the
    // same entries.
    r.queue = AssetQueue.share();
    return r;
}

void keepReportRequest(std::function<QueueEntries()> rebuildQueue)
{
    ReportRequest r = currentReportRequest();
    r.rebuildQueue = std::move(rebuildQueue);
    // Replaces any earlier copy kept on this thread; the request is read from the globals at this
    // call, so the window must set them first.
    kept[std::size_t(THREAD())] = std::move(r);
}

ReportRequest threadReportRequest()
{
    const auto& mine = kept[std::size_t(THREAD())];
    return mine ? *mine : currentReportRequest();
}

void dropReportRequest() { kept[std::size_t(THREAD())].reset(); }

namespace {

// The code of the first (or last) record in description order.
template <class ReadCode>
long long firstOrLast(KeyedFile& file, const char* key, bool last, ReadCode code)
{
    // Positioning on the description key and reading once forward gives the first record in name
    // order; reading once backward gives the last.
    file.SET(file.KEY(key));
    if (last)
        file.PREVIOUS();
    else
        file.NEXT();
    return code();
}

}  // namespace

void PrimeReportDefaults()
{
    // Clearing first leaves every field not set below blank or zero.
    model::Defaults().CLEAR();
    auto def = model::DEF();
    def.REP_NO() = GLO_RepNo;
    // A table that cannot be read leaves its codes as its buffer holds them.
    auto grp = [] { return static_cast<long long>(model::GRP().GRP_CODE()); };
    auto dep = [] { return static_cast<long long>(model::DEP().DP_CODE()); };
    auto cos = [] { return static_cast<long long>(model::COS().CC_CODE()); };
    // The ranges follow names, not codes: groups "Alpha" with code 7 and "Zeta" with code 2 give
    // FROM_GRP 7 and TO_GRP 2.
    def.FROM_GRP() = firstOrLast(model::Group(), "GRP:GRP_NAME", false, grp);
    def.TO_GRP() = firstOrLast(model::Group(), "GRP:GRP_NAME", true, grp);
    def.FROM_DEP() = firstOrLast(model::Department(), "DEP:DEP_NAME", false, dep);
    def.TO_DEP() = firstOrLast(model::Department(), "DEP:DEP_NAME", true, dep);
    def.FROM_CC() = firstOrLast(model::CostCentre(), "COS:CC_NAME", false, cos);
    def.TO_CC() = firstOrLast(model::CostCentre(), "COS:CC_NAME", true, cos);
    def.SORT1() = 1;
    def.SORT2() = 0;
    def.SORT3() = 0;
    def.SUB_TOT() = "N";
    def.DET_SUM() = "d";
    def.FROM_LOC() = "";
    // A location code that sorts at or below twenty 'Z's falls inside this default range.
    def.TO_LOC() = std::string(20, 'Z');
}

void AddReportDefaults()
{
    KeyedFile& defaults = model::Defaults();
    PrimeReportDefaults();
    defaults.ADD();
    // ERRORCODE is read straight after ADD, before another file call can change it.
    if (ERRORCODE() != 0) STOP("Defaults ADD " + std::to_string(ERRORCODE()) + " " + ERROR());
}

void GetReportDefaults(int number)
{
    KeyedFile& defaults = model::Defaults();
    defaults.CLEAR();
    // The key field is set after the clear, so the get matches on the report number alone.
    model::DEF().REP_NO() = number;
    defaults.GET(defaults.KEY("DEF:REP_KEY"));
    if (ERRORCODE() != 0) {
        // AddReportDefaults primes the record from GLO_RepNo, so it must hold the number first; it
        // keeps that number afterwards.
        GLO_RepNo = static_cast<std::uint8_t>(number);
        AddReportDefaults();
    }
}

}  // namespace reports
