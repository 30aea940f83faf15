// The process-wide globals that several procedures share, named after the
// runtime's own (GLO:RegisterPath is GLO_RegisterPath, Cur_Date is
// Cur_Date). They live once for the whole process and are read on every
// logical thread; all threads run on one OS thread, so no lock is needed.
//
// Text: a STRING(n) global is a std::string holding at most n characters,
// kept without trailing blanks (CLIP of what was put there). Blank means
// empty, so "no register" is GLO_RegisterName.empty(). Code that needs the
// padded form pads it (platform::padTo). The one exception is MonthNames,
// fixed data given blank-padded to 9 characters.
//
// Numbers: LONG is std::int32_t (dates are day numbers, 0 is no date),
// SHORT std::int16_t, BYTE std::uint8_t.
#pragma once

#include "platform/values/dates.h"

#include <array>
#include <cstdint>
#include <string>

namespace model {

extern std::string GLO_DataDir;          // STRING(144): data directory
extern std::string GLO_ProgramDir;       // STRING(100): data directory's short form, saved
extern std::string GLO_RegisterPath;     // STRING(150): directory of the open register
extern std::string GLO_RegisterName;     // STRING(8): code of the open register, blank when none
extern std::string GLO_RegisterOpen;     // STRING(1): "Y" while a register is open
extern platform::DayNumber Cur_Date;     // working date
extern platform::DayNumber GLO_LastBackupDate;

// MonthNames[m] for m = 1..12 ("January  " .. "December "); index 0 is
// blank so that a month number indexes it directly.
extern const std::array<std::string, 13> MonthNames;

extern std::uint8_t GLO_SortGrp;         // 1 while group codes wait to be re-numbered
extern std::uint8_t GLO_SortDep;         // ... department codes
extern std::uint8_t GLO_SortCc;          // ... cost-centre codes

extern std::int32_t GLO_YearStart;       // financial-year values derived from CNT:YEAR_END
extern std::int32_t GLO_PrevYearEndYear;
extern std::int32_t GLO_YearEndMonth;
extern std::int32_t GLO_YearEndDay;

extern std::string GLO_VersionText;      // STRING(50): "Version 1.38"
extern std::string GLO_AppName;          // STRING(20): "TARVEL"
extern std::string GLO_StyleFile;        // STRING(20): style file chosen at start-up

extern std::int32_t GLO_Request;         // request to a form
extern std::int32_t GLO_Response;        // and its answer
extern std::int32_t GLO_FollowUp;        // a form's follow-up request to its browse (2000..2009), 0 none

extern std::int32_t Glo_From_DepNo;      // department filter of the asset pickers, 0 none
extern std::int32_t Glo_From_CcNo;       // cost-centre filter, 0 none

extern std::int16_t GLO_GrpCode;         // group whose defaults are being reset
extern std::uint8_t GLO_ShowReportIn;    // 1: the replacement report asks its cost basis once

// The new asset code prompt's answer: number and sub-code, together the 13
// characters of an asset code; the caller's own code; 1 when a free code
// was accepted (callers clear it after reading it).
extern std::string New_AssNo;            // STRING(8)
extern std::string New_Ass_Sub;          // STRING(5)
extern std::string SavedAssetCode;       // STRING(13)
extern std::uint8_t NewAssetCodeFlag;

}  // namespace model
