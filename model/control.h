// Control: the register's single settings record, read as the file's first
// record.
//
// The record (prefix CNT, 101 bytes):
//
//   OFFSET  SIZE  FIELD                       OFFSET  SIZE  FIELD
//   0       35    COY_NAME                    57      3     TAX_RATE   decimal 5,2
//   35      3     VERS_NO    decimal 5,2      60      9     REF_NAME
//   38      1     BAK_DRIVE                   69      25    PRINTER
//   39      4     YEAR_END   long day number  94      1     WIDE_PRN
//   43      1     DEPR_IND   'Y' / 'N'        95      1     EDIT_CCDEP 'Y' / 'N'
//   44      1     TAX_IND    'Y' / 'N'        96      1     SAL_IND    'B' / 'E'
//   45      6     RVAL_BDP   decimal 11,2     97      4     ENTRY_NO   long
//   51      6     RVAL_TDP   decimal 11,2
//
// No keys.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_CONTROL_FIELDS(F)                                                          \
    F(STRING, COY_NAME, 35)                                                               \
    F(DECIMAL, VERS_NO, 5, 2)                                                             \
    F(STRING, BAK_DRIVE, 1)                                                               \
    F(LONG, YEAR_END)                                                                     \
    F(STRING, DEPR_IND, 1)                                                                \
    F(STRING, TAX_IND, 1)                                                                 \
    F(DECIMAL, RVAL_BDP, 11, 2)                                                           \
    F(DECIMAL, RVAL_TDP, 11, 2)                                                           \
    F(DECIMAL, TAX_RATE, 5, 2)                                                            \
    F(STRING, REF_NAME, 9)                                                                \
    F(STRING, PRINTER, 25)                                                                \
    F(STRING, WIDE_PRN, 1)                                                                \
    F(STRING, EDIT_CCDEP, 1)                                                              \
    F(STRING, SAL_IND, 1)                                                                 \
    F(LONG, ENTRY_NO)
TARVEL_RECORD(ControlRecord, "CNT", TARVEL_CONTROL_FIELDS)

platform::FileDeclaration controlDeclaration();

// The process-wide file; its disk name is set by SetRegisterFileNames.
platform::KeyedFile& Control();

}  // namespace model
