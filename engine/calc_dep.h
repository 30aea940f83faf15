// CalcBookDep and CalcTaxDep: the depreciation of the asset in the calling
// thread's AssetMaster buffer, and LoadFinancialYear, which derives the
// financial-year globals from the register's settings record.
//
// The calculations read the asset's fields from the buffer, read the
// settings record afresh, write the twelve period amounts (and the life year
// of the life-year methods) back into the buffer, and never write the file:
// the caller stores the record and shows what the result reports. The arithmetic is depreciation.h's.
#pragma once

#include "engine/financial_year.h"

namespace engine {

// Whether the calculation found everything it needs. A variable write-off
// asset without its schedule record (Variation for book, TaxVariation for
// tax) gets nothing; the caller tells the user (ui/depreciation_messages.h).
enum class CalcResult { Calculated, ScheduleMissing };

[[nodiscard]] CalcResult CalcBookDep();
[[nodiscard]] CalcResult CalcTaxDep();

// Reads the register's settings record (an empty file gives year end 0) and
// sets GLO:YearStart, GLO:PrevYearEndYear, GLO:YearEndMonth, GLO:YearEndDay.
void LoadFinancialYear();
// Sets the four globals from a year end.
void setFinancialYearGlobals(platform::DayNumber yearEnd);

}  // namespace engine
