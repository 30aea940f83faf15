// The summary reports: how the cost (BVSummaryCost, TVSummaryCost) and the
// accumulated depreciation (BVSummaryDepr, TVSummaryDepr) of the selected
// assets moved during the year up to the end of the period, on the book
// or the tax fields.
//
// All four select alike: an asset bought on or after the first day of the
// next period is left out, nothing else by date, quantity or full
// depreciation; each reads the asset's disposals itself.
#pragma once

#include "reports/report_run.h"

namespace reports {

// Amount columns of a summary line, in order; the cost reports leave
// SumNet 0 and do not print it.
enum SummaryAmount { SumOpening, SumAdditions, SumDisposals, SumClosing, SumNet, SumAmountCount };

const ReportDefinition& bookCostSummaryDefinition();
const ReportDefinition& taxCostSummaryDefinition();
const ReportDefinition& bookDeprSummaryDefinition();
const ReportDefinition& taxDeprSummaryDefinition();

// The reports on the request kept for this thread; GLO_Response 1
// completed, 2 cancelled.
void BVSummaryCost();
void TVSummaryCost();
void BVSummaryDepr();
void TVSummaryDepr();

}  // namespace reports
