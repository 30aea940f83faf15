// Preferences ("Setup Preferences..."): the program style, kept in
// STYLESET.INI [PREFERENCES] Style and used from the next start, and
// whether an existing asset's cost centre and department may be changed
// (CNT:EDIT_CCDEP of the open register's Control record).
//
// OK writes the style and, re-reading the Control record inside a
// transaction, only its two fields EDIT_CCDEP and WIDE_PRN ('Y'): whatever
// another window or station wrote to the record meanwhile is kept.
#pragma once

namespace ui {

void Preferences();

}  // namespace ui
