// The tax value report: every selected asset as at the end of a period with
// its tax cost, the tax depreciation of earlier years, of the year to date,
// the initial allowance of the year, the accumulated tax depreciation and
// the tax value.
#pragma once

#include "reports/report_run.h"

namespace reports {

// Amount columns of the tax value line, in order.
enum TaxValueAmount { TvCost, TvPriorYear, TvYtd, TvInitAllow, TvAccumulated, TvTaxValue, TvAmountCount };

const ReportDefinition& taxValueDefinition();

// The tax method text: "SL 20%", "RB 12.5%", "VAR 7YR" (from the open
// TaxVariation file), "IMM W/O", "W/O YEND", cut to 12. A code carrying the
// transfer mark is read without it; an unknown code or a variable write-off
// without its TaxVariation record gives blank.
std::string taxMethodText(const model::AssetMasterRecord& ass);

// One asset's tax values as at the period (report_run.h).
void computeTaxValue(const AssetAsAt& asset, const ReportPeriod& period, ReportValues& values);

// The report on the request kept for this thread; GLO_Response 1 completed,
// 2 cancelled.
void TaxValueDep();

}  // namespace reports
