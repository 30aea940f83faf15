// RecalcAllDep, RecalcBookDep and RecalcTaxDep: the batch recalculations of
// the whole register with their progress window.
//
// Each runs on its caller's thread with a progress window that handles a
// time slice of records per timer event, in one transaction, and can be
// cancelled; it leaves GLO:Response 1
// when the run completed and 2 otherwise. A run that stops on a read or
// write error reports the error and answers 2: the register was not fully
// recalculated, so it is never shown as completed. What the run reports is
// shown after each slice, once its records are written.
#pragma once

namespace ui {

void RecalcAllDep();
void RecalcBookDep();
void RecalcTaxDep();
// Tools > Recalculate Depreciation: RecalcAllDep, then a word that it is
// done when it completed (a stop or a failure has said so already).
void RecalculateDepreciation();

}  // namespace ui
