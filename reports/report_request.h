// The report request: what an option window hands to the queue builders and
// the reports, and the saved options of each report family (Defaults).
//
// The request lives in process-wide globals, set by the option windows and
// read by everything after them. A report never reads those globals while it
// runs: a successful OK keeps a copy of the request, the asset queue and the
// break levels for the logical thread that pressed it (keepReportRequest),
// and the report run reads that copy, so another thread's option window can
// change the globals without changing a report that is running.
//
// Text globals hold at most their declared width and are kept without
// trailing blanks (model/globals.h); 'd' and 's' compare after upper-casing.
#pragma once

#include "platform/values/dates.h"
#include "platform/values/decimal.h"
#include "reports/asset_queue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace reports {

// Report numbers of the Defaults records.
inline constexpr int ReportNumbers[] = {1, 2, 3, 4, 5, 7, 8, 9, 99};

extern std::uint8_t GLO_RepPeriod;         // 1..12: the register as at the end of this period
extern std::string GLO_DetSum;             // STRING(1): 'd' detail, 's' summary
extern std::string GLO_SubTot;             // STRING(1): 'Y' sub-asset totals
extern std::int16_t GLO_RepFromGrp, GLO_RepToGrp;
extern std::int16_t GLO_RepFromCc, GLO_RepToCc;
extern std::int16_t GLO_RepFromDep, GLO_RepToDep;
extern std::uint8_t GLO_RepNo;             // the record AddReportDefaults adds
extern std::uint8_t GLO_DefaultsSaved;
extern std::uint8_t GLO_PrintByDates;
extern platform::DayNumber GLO_DateFrom, GLO_DateTo;
extern std::uint8_t GLO_DeletedOnly;
extern std::int32_t DATE_BEG, DATE_END;
extern std::uint8_t PER_BEG, PER_END;
extern std::uint8_t BVal, TVal, CostVal, DprVal;
extern std::uint8_t ExcludeSales;
extern std::uint8_t DepRpt_ExcludeFullyDepAssets;
extern std::uint8_t Orientation;           // 0 portrait, 1 landscape purchases report
extern std::uint8_t GLO_CostPriceByte;     // initially 1
extern std::uint8_t GLO_ShowCostChoice;

// The entries of a request's queue, shared by every copy of the request: a
// run and its passes take copies of their request, never of its entries.
// Taken from the asset queue they are its own entries, shared (the queue
// copies them before it changes while they are held), so a report over a
// large register holds its entries once.
class QueueEntries {
public:
    QueueEntries() = default;
    QueueEntries(std::vector<AssetQueueEntry> entries)
        : entries_(std::make_shared<const std::vector<AssetQueueEntry>>(std::move(entries)))
    {
    }
    QueueEntries(std::shared_ptr<const std::vector<AssetQueueEntry>> shared) : entries_(std::move(shared)) {}
    const std::vector<AssetQueueEntry>& entries() const { return entries_ ? *entries_ : none(); }
    operator const std::vector<AssetQueueEntry>&() const { return entries(); }
    std::size_t size() const { return entries().size(); }
    bool empty() const { return entries().empty(); }
    const AssetQueueEntry& operator[](std::size_t i) const { return entries()[i]; }
    auto begin() const { return entries().begin(); }
    auto end() const { return entries().end(); }

private:
    static const std::vector<AssetQueueEntry>& none()
    {
        static const std::vector<AssetQueueEntry> empty;
        return empty;
    }
    std::shared_ptr<const std::vector<AssetQueueEntry>> entries_;
};

// A report's copy of the request, taken when its option window's OK
// succeeded.
struct ReportRequest {
    int period = 1;
    std::string detSum = "d";
    std::string subTot = "N";
    bool excludeFullyDepreciated = false;
    std::string breakLevel[3];
    // The movement reports' ranges: purchase dates, periods, disposal
    // dates, and the cost-centre and department codes of the filters.
    platform::DayNumber dateBeg = 0, dateEnd = 0;
    int perBeg = 0, perEnd = 0;
    platform::DayNumber dateFrom = 0, dateTo = 0;
    int fromCc = 0, toCc = 0, fromDep = 0, toDep = 0;
    QueueEntries queue;
    // Builds the same selection again from the files as they are now, for a
    // run that finds them changed under it; none: the queue is kept.
    std::function<QueueEntries()> rebuildQueue;

    bool detail() const;        // 'd' or 'D'
    bool subAssetTotals() const;   // 'Y'
};

// The request as the globals and the asset queue hold it now.
ReportRequest currentReportRequest();
// OK of an option window: keeps the current request for this logical
// thread, with the way to build its queue again.
void keepReportRequest(std::function<QueueEntries()> rebuildQueue = {});
// The request kept for this thread; the current one when none was kept.
ReportRequest threadReportRequest();
// Forgets this thread's copy (the chooser that kept it is done).
void dropReportRequest();

// Forgets this thread's copy when it goes out of scope: an option window or
// chooser holds one for as long as it runs, so that a later procedure on a
// thread of the same number never reads a stale request.
class KeptReportRequestScope {
public:
    KeptReportRequestScope() = default;
    ~KeptReportRequestScope() { dropReportRequest(); }
    KeptReportRequestScope(const KeptReportRequestScope&) = delete;
    KeptReportRequestScope& operator=(const KeptReportRequestScope&) = delete;
};

// Primes the Defaults buffer for report number GLO_RepNo with ranges from
// the alphabetically first to the last group, cost centre and department,
// sort by asset number, detail, no sub-asset totals, blank to twenty "Z"
// location range. The caller has Defaults, Group, CostCentre and Department
// open.
void PrimeReportDefaults();

// Adds the record PrimeReportDefaults primes; it is left in the Defaults
// buffer. A failed add stops with "Defaults ADD ".
void AddReportDefaults();

// The order of an option window: gets record `number`, adding it when the get
// fails for any reason. Leaves it in the Defaults buffer.
void GetReportDefaults(int number);

}  // namespace reports
