// Showing what the engine reports: its notices and the results of
// CalcBookDep and CalcTaxDep, as the windows that start the engine do.
#pragma once

#include "engine/calc_dep.h"
#include "engine/notice.h"

namespace ui {

// A numbered warning as the catalogue gives it; a missing write-off schedule
// as "No matching <file> Record for Asset (<code>)".
void showNotice(const engine::Notice& notice);
void showNotices(const engine::Notices& notices);

// CalcBookDep and CalcTaxDep on the thread's AssetMaster buffer, telling the
// user of a missing schedule.
void CalcBookDep();
void CalcTaxDep();

}  // namespace ui
