// Referential integrity: the routines through which forms save and remove
// records of the register files, so that the relations between the files
// hold while several stations work on one register.
//
//   parent        child        linking fields (parent = child)   remove    code change
//   Variation     AssetMaster  VAR:ASSET_NUM = ASS:ASSETS         restrict  cascade
//   TaxVariation  AssetMaster  TXV:ASSET_NUM = ASS:ASSETS         restrict  cascade
//   Group         AssetMaster  GRP:GRP_CODE  = ASS:GROUP          restrict  cascade
//   Department    AssetMaster  DEP:DP_CODE   = ASS:DEPTNO         restrict  cascade
//   CostCentre    AssetMaster  COS:CC_CODE   = ASS:COSTCNTRNO     restrict  cascade
//   AssetMaster   Sales        ASS:ASSETS    = SAL:ASSET_NUM      -         cascade
//   AssetMaster   TaxOverides  ASS:ASSETS    = OVR:ASSETS         -         cascade
//   AssetMaster   Transfer     ASS:ASSETS    = TRN:ASSET_NUM      -         cascade
//
// A 13-character asset code meets the 14-character ASS:ASSETS as if padded
// with a blank: only an asset whose indicator is blank is linked.
//
// Each routine works on the record in the calling thread's buffer of its
// file. Guarantees:
//  1. Save links copies the record's linking value into this thread's save
//     area; the update cascades only when the value differs from it.
//  2. An update or remove runs in one transaction over every file involved
//     (begun with a 2-second wait): it is committed whole or rolled back
//     whole, and every failure is reported by its numbered warning.
//  3. Update results: 0 saved and committed; 1 failed, nothing written;
//     2 another station changed the stored record since it was read (the
//     buffer then holds the stored record); 3 another station removed it
//     (deleted it, or marked an asset deleted): told as removed, nothing
//     written, the buffer keeps the caller's values. A refused write whose
//     record cannot be read again (the file failed, or a wait for it was
//     given up) is 1, told with its cause; the buffer keeps the caller's
//     values. Remove results: 0
//     removed and committed; 1 refused or failed, nothing removed.
//  4. The child files are opened by their use counters and uncounted again
//     on every way out; the parent file is the caller's, already open.
#pragma once

#include <cstdint>
#include <string>

namespace data {

// Form flag of the update routines: the long warning (38) when another
// station changed the record.
inline constexpr std::uint8_t RIFormShowsChanges = 1;
// The update result of a record another station removed.
inline constexpr int RIRemovedElsewhere = 3;

void RISaveLinksAssetMaster();
void RISaveLinksVariation();
void RISaveLinksTaxVariation();
void RISaveLinksGroup();
void RISaveLinksDepartment();
void RISaveLinksCostCentre();
// Files without linking values: nothing to save.
void RISaveLinksTaxOverides();
void RISaveLinksSales();
void RISaveLinksSuggest();
void RISaveLinksDefaults();
void RISaveLinksControl();
void RISaveLinksCompany();
void RISaveLinksTransfer();

int RIUpdateAssetMaster(std::uint8_t formFlag = 0);
// The cascade of RIUpdateAssetMaster alone, for a caller that writes more
// in the same transaction: inside the caller's open transaction, carries
// the asset code of the buffer, changed against the saved links, into the
// asset's sales, tax overrides and transfers. Commits and rolls back
// nothing; false after a failure was reported.
bool RICascadeAssetMaster();
// For a caller that wrote the asset in its own transaction and met 89 (the
// error saved, the transaction ended): re-reads the asset kept at
// `position` and tells what happened, as the update routine does: 2
// changed (the buffer holds the stored record), 3 removed, 1 not read.
int RIChangedElsewhereAssetMaster(const std::string& position);
int RIUpdateVariation(std::uint8_t formFlag = 0);
int RIUpdateTaxVariation(std::uint8_t formFlag = 0);
int RIUpdateGroup(std::uint8_t formFlag = 0);
int RIUpdateDepartment(std::uint8_t formFlag = 0);
int RIUpdateCostCentre(std::uint8_t formFlag = 0);
int RIUpdateTaxOverides(std::uint8_t formFlag = 0);
int RIUpdateSales(std::uint8_t formFlag = 0);
int RIUpdateSuggest(std::uint8_t formFlag = 0);
int RIUpdateDefaults(std::uint8_t formFlag = 0);
int RIUpdateControl(std::uint8_t formFlag = 0);

int RIRemoveVariation();
int RIRemoveTaxVariation();
int RIRemoveGroup();
int RIRemoveDepartment();
int RIRemoveCostCentre();
int RIRemoveTaxOverides();
int RIRemoveSales();
int RIRemoveSuggest();
int RIRemoveDefaults();

}  // namespace data
