// Two reports of the values as the asset file holds them, on the report
// run: the replacement and insurance report (quantity, cost, replacement
// and insurance values of every active asset with something held) and the
// last years values report (the values every active asset bought by the
// last year end carried into this year, this year's disposals added back).
#pragma once

#include "reports/report_run.h"

namespace reports {

enum ReplacementAmount { RpCost, RpReplacement, RpInsurance, RpAmountCount };
enum LastYearsAmount { LyCost, LyPriorYear, LyNetBookValue, LyTaxCost, LyPriorTax, LyTaxValue, LyAmountCount };

// byTaxCost: the Cost column shows the tax cost (the "Tax Cost" choice).
const ReportDefinition& replacementDefinition(bool byTaxCost);
const ReportDefinition& lastYearsValuesDefinition();

// The reports on the request kept for this thread; GLO_Response 1
// completed, 2 cancelled. ReplacementRep reads the cost choice
// GLO_CostPriceByte (2 tax cost) when it starts.
void ReplacementRep();
void LastYrsValuesMove();

}  // namespace reports
