// The process-wide globals and their initial values.
#include "model/globals.h"

namespace model {

// The directory and register strings start empty, which means blank: no data directory is known
// and no register is open.
std::string GLO_DataDir;
std::string GLO_ProgramDir;
std::string GLO_RegisterPath;
std::string GLO_RegisterName;
std::string GLO_RegisterOpen;
// Both dates start at 0, meaning no date, until start-up sets them.
platform::DayNumber Cur_Date = 0;
platform::DayNumber GLO_LastBackupDate = 0;

// Index 0 is blank so that MonthNames[m] works directly for m from 1 to 12. Every entry is padded
// to 9 characters, unlike the clipped text globals.
const std::array<std::string, 13> MonthNames{
    "         ", "January  ", "February ", "March    ", "April    ", "May      ", "June     ",
    "July     ", "August   ", "September", "October  ", "November ", "December ",
};

std::uint8_t GLO_SortGrp = 0;
std::uint8_t GLO_SortDep = 0;
std::uint8_t GLO_SortCc = 0;

std::int32_t GLO_YearStart = 0;
std::int32_t GLO_PrevYearEndYear = 0;
std::int32_t GLO_YearEndMonth = 0;
std::int32_t GLO_YearEndDay = 0;

// Held without trailing blanks, within their declared widths of 50 and 20.
std::string GLO_VersionText = "Version 1.38";
std::string GLO_AppName = "TARVEL";
std::string GLO_StyleFile;

std::int32_t GLO_Request = 0;
std::int32_t GLO_Response = 0;
std::int32_t GLO_FollowUp = 0;

std::int32_t Glo_From_DepNo = 0;
std::int32_t Glo_From_CcNo = 0;

std::uint8_t GLO_ShowReportIn = 0;
std::int16_t GLO_GrpCode = 0;

std::string New_AssNo;
std::string New_Ass_Sub;
std::string SavedAssetCode;
// Stays 0 until the prompt accepts a free code. Callers reset it after reading it.
std::uint8_t NewAssetCodeFlag = 0;

}  // namespace model
