// The asset form and the asset browse: adding, changing, re-coding and
// removing the assets of the open register.
//
// The form (UpdateAssetMaster) edits the AssetMaster buffer its browse
// primed: request 1 adds, 2 changes, 3 removes (marks the record 'D' and
// answers cancelled). Its guarantees beyond the form frame's:
//  1. An insert's test for an active asset with the code and its ADD are one
//     transaction, so two stations cannot both add one code.
//  2. A changed asset code renames, in one transaction with the save, the
//     active record, its deleted and transfer-history copies, its variable
//     write-off schedules, and (through the referential-integrity cascade)
//     its sales, tax overrides and transfers; a failure changes nothing.
//  3. The removal writes under watch: a record another station changed
//     since the browse read it is not written (warning 15).
//  4. Every calculation starts an empty book or tax start date at the
//     purchase date; OK recalculates both before saving.
//  5. A cancelled method form puts back every asset field it changed.
#pragma once

#include "ui/browse_frame.h"
#include "ui/form_frame.h"

#include <string>

namespace reg {

const ui::FormDeclaration& assetForm();
const ui::BrowseDeclaration& assetBrowse();

void UpdateAssetMaster();
void BrowseAssets();

// Saves the asset in the AssetMaster buffer (read under watch, its links
// saved when it was read) under the new code it holds, renaming everything
// of `openingCode` as guarantee 2 says, in one transaction. 0 saved; 1
// failed, nothing changed (told); 2 another station changed the record
// (told; the buffer holds the stored record).
int saveUnderNewCode(const std::string& openingCode);

// The current period of the working date in the financial year ending on
// `yearEnd` (12 once the date is past it).
int currentAssetPeriod(long long workingDate, long long yearEnd);

// The messages of the form and the browse.
inline constexpr const char* AssetExists = "Asset already exists !";
inline constexpr const char* AssetCodeTaken = "An Asset with this number already exists";
inline constexpr const char* PartlySold =
    "This asset has been partially  |sold \\ scrapped; therefore no  |changes to numeric fields |(except the "
    "replacement and |insurance indices)|will be saved to the master file.";

}  // namespace reg
