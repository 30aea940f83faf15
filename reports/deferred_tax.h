// The deferred tax report: for every selected asset as at the end of a
// period, the book against the tax depreciation of the year to date and the
// net book value against the tax value, each difference turned into
// deferred tax at the company's tax rate.
#pragma once

#include "reports/report_run.h"

namespace reports {

// Amount columns of the deferred tax line, in order.
enum DeferredTaxAmount {
    DtYtdDepr, DtYtdTax, DtDifference, DtMove, DtNetBookValue, DtTaxValue, DtTiming, DtBalance, DtAmountCount
};

const ReportDefinition& deferredTaxDefinition();

// One asset's values as at the period.
void computeDeferredTax(const AssetAsAt& asset, const ReportPeriod& period, ReportValues& values);
// The differences and deferred tax of a set of sums, worked again from its
// year-to-date depreciation, net book value and tax value sums, each
// deferred tax rounded once.
void settleDeferredTax(ReportValues& values, const platform::Decimal& taxRate);

// The report on the request kept for this thread; GLO_Response 1 completed,
// 2 cancelled.
void DefferredTaxDep();

}  // namespace reports
