// CalcBookDep and CalcTaxDep: the depreciation of the asset in the calling
// thread's AssetMaster buffer, and LoadFinancialYear, which derives the
// financial-year globals from the register's settings record.
//
// The calculations read the asset's fields from the buffer, read the
// settings record afresh, write the twelve period amounts (and the life year
// of the life-year methods) back into the buffer, and never write the file:
// the caller stores the record. The arithmetic is depreciation.h's.
#pragma once

#include "engine/financial_year.h"

namespace engine {

void CalcBookDep();
void CalcTaxDep();

// Reads the register's settings record (an empty file gives year end 0) and
// sets GLO:YearStart, GLO:PrevYearEndYear, GLO:YearEndMonth, GLO:YearEndDay.
void LoadFinancialYear();
// Sets the four globals from a year end.
void setFinancialYearGlobals(platform::DayNumber yearEnd);

}  // namespace engine
