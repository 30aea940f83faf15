// The asset picker: a select-only list of the active assets.
//
// AssetsLookup lists the assets with indicator ' ' and a quantity above 0,
// in asset-code or description order, and lets the user pick one. Called
// with GLO:Request 4; answers GLO:Response 1 when an asset was chosen, 2
// otherwise. On both answers the highlighted asset is read again into the
// AssetMaster buffer: a caller that keeps its own asset restores its copy
// on 2.
//
// Glo_From_DepNo and Glo_From_CcNo, when not 0, narrow AssetsLookup's list to one
// department and one cost centre. The caller sets them just before the call
// and puts both back to 0 just after it.
//
// Each order has its locator: a value accepted in the tab's entry, or text
// typed on the list (at most 30 characters; Backspace takes the last one
// off; emptied when the tab changes), moves the list to the first asset
// whose key is not below it.
#pragma once

namespace reg {

void AssetsLookup();

// The asset in the AssetMaster buffer is one AssetsLookup lists: active,
// with a quantity, of the filters' department and cost centre.
bool listedByFilters();

// The same picker for the tax-override list: every active asset, whatever
// the department and cost-centre filters hold.
void SelectOverideAsset();

}  // namespace reg
