// The book value reports: every selected asset as at the end of a period
// with its cost, its book depreciation (before this year, for the period's
// month, for the year to date, accumulated) and its net book value.
//
// BookValueDep and BookValueDepNoSales differ in their title and in their
// selection: the second leaves out every asset with disposals this year and
// has no quantity test.
#pragma once

#include "reports/report_run.h"

namespace reports {

// Amount columns of the book value line, in order.
enum BookValueAmount { BvCost, BvPriorYear, BvMtd, BvYtd, BvAccumulated, BvNetBookValue, BvAmountCount };

const ReportDefinition& bookValueDefinition();
const ReportDefinition& bookValueNoSalesDefinition();

// The month's and the year-to-date depreciation as at the period. An asset
// that started depreciating within the year before the year end counts the
// periods from its start month, and nothing when it starts in a calendar
// year after the period's.
void ComputeMtdYtd(const model::AssetMasterRecord& ass, const ReportPeriod& period, platform::Decimal& mtd,
                   platform::Decimal& ytd);

// The reports on the request kept for this thread (report_request.h);
// GLO_Response 1 completed, 2 cancelled.
void BookValueDep();
void BookValueDepNoSales();

}  // namespace reports
