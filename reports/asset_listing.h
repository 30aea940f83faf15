// The block reports: the asset listing (every asset in the queue as at the
// end of the period, each disposal up to the period in its own block with
// a grey "** SOLD **" or "** SCRAPPED **" behind it, then the asset's own
// block and its notes) and the deleted assets report (one block of stored
// values per deleted asset). Neither prints headings or totals: the first
// sort level only starts a new page when its description changes.
#pragma once

#include "model/movements.h"
#include "reports/report_run.h"

namespace reports {

// The text of a book or tax method code: "STR.L 20%", "RED.B 12.5%",
// "SUM DIG 5YR" (book), "VAR W/O 7YR", "IMM W/O", "W/O BY Y.END"; blank
// for a code that is no method of its side. `rate` is the rate's text,
// `years` the life of a sum of digits or variable write-off.
std::string methodText(int code, bool tax, const std::string& rate, int years);

// The listing's method texts, right-justified in 12 characters:
// "   STR.L 20%", "  RED.B 12.5", "SUM DIG 5YR", "     IMM W/O", "VAR W/O 7YR",
// "W/O BY Y.END". A code carrying the transfer mark is read without it; an
// unknown code or a variable write-off without its record gives blank.
std::string listingBookMethod(const model::AssetMasterRecord& ass, bool& variationMissing);
std::string listingTaxMethod(const model::AssetMasterRecord& ass, bool& variationMissing);

// The disposal block's values of one sale (Sales buffer) of the asset.
struct ListingDisposal {
    platform::Decimal accDepr, netBookValue, initAllow, accTax, taxValue, profitLoss, recoupment, capitalGain;
};
ListingDisposal listingDisposal(const model::AssetMasterRecord& ass, const model::SalesRecord& sale,
                                const ReportPeriod& period);

// One pass of each report over the request's queue.
std::unique_ptr<ReportPass> makeListingPass(const ReportRequest& request, const ReportSetting& setting);
std::unique_ptr<ReportPass> makeDeletedPass(const ReportRequest& request, const ReportSetting& setting);

// The reports on the request kept for this thread; GLO_Response 1
// completed, 2 cancelled.
void AssetListingRep();
void DeletedAssetsMove();

}  // namespace reports
