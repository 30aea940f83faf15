// The tax-override list: the assets whose tax depreciation takes a full
// first year when the company asks for it.
//
// BrowseTaxOverides lists them (Insert adds one through UpdateTaxOverides,
// Delete removes one, Info opens TaxOveridesInfo on a thread of its own).
// UpdateTaxOverides adds an asset typed or picked (SelectOverideAsset) and
// checked as an active asset, or removes the listed one (request 3, no
// window). None of these windows is secured.
#pragma once

#include "ui/browse_frame.h"

namespace reg {

void BrowseTaxOverides();
void UpdateTaxOverides();
void TaxOveridesInfo();

}  // namespace reg
