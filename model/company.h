// Company: the list of asset registers, in the data directory.
//
// The record (prefix COM, 8 bytes): COMPANY at 0, STRING(8), the register's
// code and the name of its directory below the data directory.
// Key: COM:COY_DESC (COMPANY), unique OPT NOCASE, so a code typed in another
// case finds the same register.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_COMPANY_FIELDS(F)                                                          \
    F(STRING, COMPANY, 8)
TARVEL_RECORD(CompanyRecord, "COM", TARVEL_COMPANY_FIELDS)

platform::FileDeclaration companyDeclaration();

// The process-wide file, "COMPANY.DAT" in the current (data) directory.
platform::KeyedFile& Company();

}  // namespace model
