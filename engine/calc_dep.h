// CalcBookDep and CalcTaxDep: the depreciation of the asset in the calling
// thread's AssetMaster buffer, and LoadFinancialYear, which derives the
// financial-year globals from the register's settings record.
//
// The calculations read the asset's fields from the buffer, read the
// settings record afresh, write the twelve period amounts (and the life year
// of the life-year methods) back into the buffer, and never write the file:
// the caller stores the record and shows what the result reports. The
// arithmetic is depreciation.h's.
//
// The financial year a calculation works in always belongs to the year end
// it has just read: when another station has moved the year end since the
// globals were derived, they are derived again first.
//
// A batch of calculations (the batch recalculation) reads the settings once
// through readCalcSettings() and passes them to calcBookDep()/calcTaxDep(),
// with the files they read already open; CalcBookDep and CalcTaxDep do the
// same for one asset, opening and releasing the files by their use counters.
#pragma once

#include "engine/depreciation.h"
#include "engine/financial_year.h"
#include "engine/notice.h"

#include <string>

namespace engine {

class WriteOffSchedules;

// Whether the calculation found everything it needs. A variable write-off
// asset without its schedule record (Variation for book, TaxVariation for
// tax) gets nothing; the caller tells the user (ui/engine_notices.h).
enum class CalcResult { Calculated, ScheduleMissing };

[[nodiscard]] CalcResult CalcBookDep();
[[nodiscard]] CalcResult CalcTaxDep();

// The files whose records hold the write-off schedules of the two sides.
inline constexpr const char* BookScheduleFile = "Variation";
inline constexpr const char* TaxScheduleFile = "TaxVariation";

// Adds to `notices` what a calculation of the asset in the AssetMaster
// buffer has to tell: its missing schedule in `scheduleFile`, once for each
// file and asset however often a posting met it.
void noteResult(Notices& notices, CalcResult result, const char* scheduleFile);

// Reads the register's settings record (an empty file gives year end 0) and
// sets GLO:YearStart, GLO:PrevYearEndYear, GLO:YearEndMonth, GLO:YearEndDay.
void LoadFinancialYear();
// Sets the four globals from a year end.
void setFinancialYearGlobals(platform::DayNumber yearEnd);

// What a calculation reads from the settings record, with the financial
// year of its year end.
struct CalcSettings {
    FinancialYear year;
    char bookIndicator = 'N';   // CNT:DEPR_IND
    char taxIndicator = 'N';    // CNT:TAX_IND
};

// Reads the settings record afresh (Control must be open) and derives the
// financial-year globals again when its year end is not theirs.
CalcSettings readCalcSettings();

// The input of the book or the tax calculation of the asset in the
// AssetMaster buffer, read from its fields, without a schedule.
DepreciationInput bookInput(char indicator);
DepreciationInput taxInput(char indicator, bool listed);
// Gives `in` the write-off schedule of its side when its method needs one
// this year: from `schedules` while usable(), else read from Variation or
// TaxVariation (open), into `read`, which must outlive `in`.
void findWriteOffSchedule(DepreciationInput& in, const CalcSettings& settings, const WriteOffSchedules* schedules,
                          WriteOffSchedule& read);

// The calculations on the thread's AssetMaster buffer with settings already
// read; Variation (book) and TaxVariation (tax) must be open. `listed` says
// whether the asset is on the tax-override list. A run over many assets may
// pass the side's schedules held in memory (used while usable()).
[[nodiscard]] CalcResult calcBookDep(const CalcSettings& settings, const WriteOffSchedules* schedules = nullptr);
[[nodiscard]] CalcResult calcTaxDep(const CalcSettings& settings, bool listed,
                                    const WriteOffSchedules* schedules = nullptr);

// Whether the asset in the AssetMaster buffer is on the tax-override list,
// by its full identity, indicator included (TaxOverides must be open).
bool listedForTax();

// The identity of an asset as the tax-override list's key compares it: each
// part (number, sub-code, indicator) without trailing blanks, in capitals.
std::string overrideKey(const std::string& assets);

}  // namespace engine
