// The register's company settings (its one Control record) and the menu
// entry that changes them.
//
// SetupCompanyInfo follows the form convention: GLO:Request 1 when the
// register has no settings yet, 2 to change them; GLO:Response 1 when the
// record was added or saved (or needed no saving), 2 otherwise.
//
// Guarantees:
//  1. The financial-year globals follow a year end only once it is stored:
//     a cancelled or failed save leaves them as they were.
//  2. The book and tax recalculations run after a save that changed the
//     year end or the matching full-year indicator, never for values that
//     were not stored.
#pragma once

namespace shell {

void SetupCompanyInfo();
void CompanySettings();

}  // namespace shell
