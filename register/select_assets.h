// SelectAssets: the list in which the user ticks the assets to transfer
// together. A tick is stored at once in the asset record as the transfer
// selection mark (TAX_TYPE + 128), so it outlives the window.
//
// Listed: active assets (indicator ' ') with a quantity, of the department
// Glo_From_DepNo and cost centre Glo_From_CcNo when those are not 0.
// A left click on a row toggles the stored mark of the record as read at
// the click; Close removes every mark in the register. Both need the
// list's Select right (bit 1 of "SelectAsset"), as Select does.
// GLO_Request 4 offers Select (answer 1, the highlighted asset in the
// buffer); Close answers 2.
#pragma once

#include <string>

namespace reg {

void SelectAssets();

// The first and last marked assets, in code order, among the records the
// list shows for the current filters; blank codes when none is marked.
struct MarkedRange {
    std::string first, last;   // 13 characters each
    int count = 0;
};
MarkedRange markedRange();

}  // namespace reg
