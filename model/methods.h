// Depreciation and Tax: the names of the book and the tax methods, in the
// data directory.
//
// Depreciation (prefix DPR) and Tax (prefix TAX), 22 bytes each:
//
//   OFFSET  SIZE  FIELD
//   0       1     DEPR_TYPE / TAX_TYPE   byte, the method code
//   1       21    DEPR_DESC / TAX_DESC   its name
//
// Keys, all OPT NOCASE: DPR:DEPR_NAME (DEPR_DESC) and DPR:DEPR_NO
// (DEPR_TYPE), both unique; TAX:TAX_NAME (TAX_DESC), DUP, and TAX:TAX_NO
// (TAX_TYPE), unique: two tax methods may share a name, no two book
// methods may.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

#include <array>

namespace model {

#define TARVEL_DEPRECIATION_FIELDS(F)                                                     \
    F(BYTE, DEPR_TYPE)                                                                    \
    F(STRING, DEPR_DESC, 21)
TARVEL_RECORD(DepreciationRecord, "DPR", TARVEL_DEPRECIATION_FIELDS)

#define TARVEL_TAX_FIELDS(F)                                                              \
    F(BYTE, TAX_TYPE)                                                                     \
    F(STRING, TAX_DESC, 21)
TARVEL_RECORD(TaxRecord, "TAX", TARVEL_TAX_FIELDS)

// The method names a new data directory starts with, in the order they are
// added. The book list has no code 5, and its first name has a small "line"
// where the tax list has "Line".
struct MethodName {
    int code;
    const char* name;
};
inline constexpr std::array<MethodName, 6> BookMethodNames{{
    {1, "Straight line"}, {2, "Reducing balance"}, {3, "Sum of digits"},
    {4, "Immediate write-off"}, {6, "Variable write-off"}, {7, "Write-off by year end"},
}};
inline constexpr std::array<MethodName, 5> TaxMethodNames{{
    {1, "Straight Line"}, {2, "Reducing balance"}, {3, "Variable write-off"},
    {4, "Immediate write-off"}, {5, "Write-off by year end"},
}};

platform::FileDeclaration depreciationDeclaration();
platform::FileDeclaration taxDeclaration();

// The process-wide files, "DPREC.DAT" and "TAX.DAT" in the current (data)
// directory.
platform::KeyedFile& Depreciation();
platform::KeyedFile& Tax();

}  // namespace model
