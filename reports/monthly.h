// The monthly depreciation report: every selected asset's book
// depreciation of each of the twelve periods of the year, under the names
// of their months, with its quantity. It covers the whole year: it runs as
// period 13, after every period.
#pragma once

#include "reports/report_run.h"

namespace reports {

// Its amounts are the twelve months, 0 for period 1.
const ReportDefinition& monthlyDefinition();

// The report's next-asset rule: the entry's record with its months of the
// year at the place the asset stood in each (a history copy's months before
// its transfer, the active record's from its last transfer on), the
// depreciation of its disposed parts added back.
std::optional<AssetAsAt> monthlyAsset(const AssetQueueEntry& entry, const ReportPeriod& period,
                                      const AssetSelection& selection);

// The report on the request kept for this thread (leaving GLO_RepPeriod
// 13); GLO_Response 1 completed, 2 cancelled.
void MonthlyDep();

}  // namespace reports
