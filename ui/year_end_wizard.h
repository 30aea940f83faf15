// The year-end and short-year-end wizards and the roll-over they start.
//
// YearEWizard and ShortYearEWizard are MDI children that Main starts on a
// thread of their own from its menu; both are secured under the procedure
// key "YearEWizard" ("Access" opens the window, "Ok" enables Finish);
// Ctrl+F8 opens the access editor for these rights from any page, and the
// rights are asked again whenever the window gains the focus. They pass
// only with assets in the register and a backup recorded today; Finish
// starts YearEndProcess or ShortYearEndProcess on a new thread and closes
// the wizard.
//
// The process makes every check that can refuse the year end before it
// changes anything or opens any file for writing (a refusal makes, converts
// or rewrites no file), then clears the transfer selection marks, recalculates
// the register and rolls it over, all in one transaction that a refusal,
// a Cancel or a failure rolls back whole. Its progress windows are work
// under way (nothing but their own Cancel gives the year end up) and no
// message comes until the transaction has ended: then "Year End Processing
// Cancelled" on Cancel, what refused or failed (nothing changed), or, after
// the commit, the pack, the recalculation of the new year and "Year End
// Processing Complete !" when that recalculation ended whole (else what to
// run again; a new year whose recalculation did not end is told at the
// register's next open too). GLO:Response is 1 when the register rolled and was
// recalculated, and 2 otherwise.
#pragma once

#include "platform/values/dates.h"

namespace ui {

// The short year end entered in the wizard; after a run it holds the next
// year end. It keeps its value while the program runs.
extern platform::DayNumber YE_DATE;

void YearEWizard();
void ShortYearEWizard();

// The roll-overs, for the year end the user confirmed.
void YearEndProcess(platform::DayNumber confirmedYearEnd);
void ShortYearEndProcess(platform::DayNumber confirmedYearEnd);

}  // namespace ui
