// The sales browse and the sale form.
//
// BrowseSell lists the disposals of the year; Add runs the sell/scrap
// wizard, View shows a disposal in UpdateSales (request 2) and Remove
// removes it through UpdateSales (request 3, no window): the disposal goes
// and its quantity and values go back to the asset, in one transaction.
// Removing needs the Ok right of the sale form besides the browse's Delete
// right, since it rewrites asset records.
#pragma once

#include "ui/browse_frame.h"

namespace reg {

const ui::BrowseDeclaration& salesBrowse();
void BrowseSell();
void UpdateSales();

}  // namespace reg
