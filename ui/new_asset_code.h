// NewAssCode: asks for the asset code that the part of an asset split off
// by a transfer will receive, and refuses a code the register already uses.
//
// The caller has the asset being split in the AssetMaster record buffer.
// On return NewAssetCodeFlag is 1 with the new code in New_AssNo and
// New_Ass_Sub, or 0 (and GLO:Response 2) after Cancel. The window offers
// the code entered last time.
//
// Guarantees:
//  1. The caller's asset record is in the buffer again after every look-up,
//     refused or accepted: the prompt never leaves another asset there.
//  2. A code is refused when an active asset or a transfer history copy
//     holds it, and when it is blank; a code held only by a removed asset
//     is free.
//  3. SavedAssetCode holds the caller's code, kept at the first OK.
#pragma once

namespace ui {

void NewAssCode();

}  // namespace ui
