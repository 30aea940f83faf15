// The transfers browse and the transfer form.
//
// BrowseTransfers lists the transfers of the year (one row per Transfer
// record, in asset code, period and time order) with the asset's
// description and the from and to places; Add runs the transfer wizard.
// A posted transfer cannot be changed or removed: Change and Remove reach
// UpdateTransfer, which refuses both (warnings 20 and 21) and answers 2.
#pragma once

#include "ui/browse_frame.h"

namespace reg {

const ui::BrowseDeclaration& transfersBrowse();
void BrowseTransfers();
void UpdateTransfer();

}  // namespace reg
