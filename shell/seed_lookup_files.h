// SeedLookupFiles: the three lookup files of the data directory (the
// register list and the two method-name lists) made when missing and filled
// when empty, on every start.
//
// Each file is filled inside one transaction that first counts its records,
// so two stations starting together fill it once, never over each other; a
// file that already holds a record is left alone. A file that cannot be
// made is reported ("Error initializing Company.dat file, " and the error)
// and start-up goes on.
#pragma once

namespace shell {

void SeedLookupFiles();
void SeedCompanyFile();
void SeedTaxMethods();
void SeedBookMethods();

}  // namespace shell
