// The movement reports on the report run: purchases within a range of
// purchase dates, disposals by period and between dates, and transfers in
// and out within a range of periods.
//
// Each family shares one entry rule and one computation; its members differ
// in the fields they read (book or tax), their title, their column heads
// and their page layout.
#pragma once

#include "reports/report_run.h"

#include <string>

namespace reports {

// ---- Purchases ----------------------------------------------------------------
// Amount columns, in order.
enum PurchaseAmount { PuCost, PuYtd, PuNet, PuAmountCount };
enum class PurchaseLayout { PortraitBook, PortraitTax, LandscapeBook, LandscapeTax };

const ReportDefinition& purchasesDefinition(PurchaseLayout layout);

// The period the year to date runs to: the month of the last purchase date
// counted from the year-end month (the year of the date plays no part).
int purchasesPeriod(platform::DayNumber dateEnd, platform::DayNumber yearEnd);

void PurchaseBVMove();
void PurchaseTVMove();
void PurchaseBook();
void PurchaseTax();

// ---- Disposals ----------------------------------------------------------------
// Amount columns: book Cost, Acc. Depr, Net Bk Val, Proceeds, Profit; tax
// Tax Cost, Tax Val, Proceeds, Recoup, Cap. Gain.
inline constexpr std::size_t DisposalAmountCount = 5;

const ReportDefinition& disposalsByPeriodDefinition(bool tax);
const ReportDefinition& disposalsBetweenDatesDefinition(bool tax);

// "March 2004 to May 2004": the periods' month names and years.
std::string periodRangeText(int first, int last, platform::DayNumber yearEnd);

void SalesBVMove();
void SalesTVMove();
void SalesBVMove2();
void SalesTVMove2();

// ---- Transfers ----------------------------------------------------------------
// Amount columns: Cost, Net Bk Val, Tax Val.
enum TransferAmount { TrCost, TrNetBookValue, TrTaxValue, TrAmountCount };

const ReportDefinition& transfersDefinition(bool out);

inline constexpr const char* TransferFileCorrupted =
    "  The transfer file has been corrupted.Press Ok to return to the menu.";
inline constexpr const char* TransferFileCorruptedCopy =
    "  The transfer file has been corrupted.Press ok to return to the menu.";

void TransferInMove();
void TransferOutMove();

}  // namespace reports
