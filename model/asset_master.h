// AssetMaster: one record per asset or sub-asset of a register.
//
// The record (prefix ASS, 376 bytes, memo ASS:NOTES of 2000 characters):
//
//   OFFSET  SIZE  FIELD                       OFFSET  SIZE  FIELD
//   0       14    ASSETS group                160     3     DEP_RATE   decimal 5,2
//   0       13      ASSET_NUM group           163     3     TAX_RATE   decimal 5,2
//   0       8         ASSETNO                 166     1     TAX_TYPE   (+128: marked)
//   8       5         SUBCODE                 167     3     INITRATE   decimal 5,2
//   13      1       INDICATOR ' ', 'D', 'T'   170     3     INVSTRATE  decimal 5,2
//   14      362   ASS_DATA group (the rest)   173     3     INSINDEX   decimal 5,2
//   14      1       SAL_IND                   176     6     INS_VAL    decimal 11,2
//   15      1       TRANSFER  byte            182     3     REPINDEX   decimal 5,2
//   16      35      DESC                      185     6     REP_VAL    decimal 11,2
//   51      2       GROUP       short         191     6     RES_VALUE  decimal 11,2
//   53      2       COSTCNTRNO  short         197     6     TAX_RVAL   decimal 11,2
//   55      2       DEPTNO      short         203     6     TAX_COST   decimal 11,2
//   57      20      SERNO                     209     6     PR_YR_DEPR decimal 11,2
//   77      10      REFERENCE                 215     6     PR_YR_TAX  decimal 11,2
//   87      20      SUPPLIER                  221     3     QTY        decimal 5,0
//   107     20      CAPAUTHNO                 224     6     COST_PRICE decimal 11,2
//   127     20      LOCATION                  230     1     NO_YEARS   byte
//   147     4       DEPBEGDT  long day number 231     1     CUR_YR     byte
//   151     4       TAXBEGDT  long day number 232     72    DEPREC     12 x decimal 11,2
//   155     4       BUYDATE   long day number 304     72    TAX        12 x decimal 11,2
//   159     1       DEP_TYPE  byte
//
// Keys, in declaration order: ASS:ASS_NO (ASSETS; DUP OPT, exact case),
// ASS:ASS_NAME (DESC), ASS:CC_NO (COSTCNTRNO, ASSETS), ASS:GRP_NO (GROUP,
// ASSETS), ASS:DEP_NO (DEPTNO, ASSETS), all four DUP OPT NOCASE; then the
// indexes ASS:LOC_SEQ (LOCATION, ASSET_NUM; NOCASE), built on demand, and
// ASS:OTHERKEY (no components; OPT NOCASE), never built.
//
// The file is encrypted under the owner password of the setting
// [owners] AssetMaster (owner_passwords.h).
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_ASSET_MASTER_FIELDS(F)                                                     \
    F(GROUP, ASSETS)                                                                      \
      F(GROUP, ASSET_NUM)                                                                 \
        F(STRING, ASSETNO, 8)                                                             \
        F(STRING, SUBCODE, 5)                                                             \
      F(END)                                                                              \
      F(STRING, INDICATOR, 1)                                                             \
    F(END)                                                                                \
    F(GROUP, ASS_DATA)                                                                    \
      F(STRING, SAL_IND, 1)                                                               \
      F(BYTE, TRANSFER)                                                                   \
      F(STRING, DESC, 35)                                                                 \
      F(SHORT, GROUP)                                                                     \
      F(SHORT, COSTCNTRNO)                                                                \
      F(SHORT, DEPTNO)                                                                    \
      F(STRING, SERNO, 20)                                                                \
      F(STRING, REFERENCE, 10)                                                            \
      F(STRING, SUPPLIER, 20)                                                             \
      F(STRING, CAPAUTHNO, 20)                                                            \
      F(STRING, LOCATION, 20)                                                             \
      F(LONG, DEPBEGDT)                                                                   \
      F(LONG, TAXBEGDT)                                                                   \
      F(LONG, BUYDATE)                                                                    \
      F(BYTE, DEP_TYPE)                                                                   \
      F(DECIMAL, DEP_RATE, 5, 2)                                                          \
      F(DECIMAL, TAX_RATE, 5, 2)                                                          \
      F(BYTE, TAX_TYPE)                                                                   \
      F(DECIMAL, INITRATE, 5, 2)                                                          \
      F(DECIMAL, INVSTRATE, 5, 2)                                                         \
      F(DECIMAL, INSINDEX, 5, 2)                                                          \
      F(DECIMAL, INS_VAL, 11, 2)                                                          \
      F(DECIMAL, REPINDEX, 5, 2)                                                          \
      F(DECIMAL, REP_VAL, 11, 2)                                                          \
      F(DECIMAL, RES_VALUE, 11, 2)                                                        \
      F(DECIMAL, TAX_RVAL, 11, 2)                                                         \
      F(DECIMAL, TAX_COST, 11, 2)                                                         \
      F(DECIMAL, PR_YR_DEPR, 11, 2)                                                       \
      F(DECIMAL, PR_YR_TAX, 11, 2)                                                        \
      F(DECIMAL, QTY, 5, 0)                                                               \
      F(DECIMAL, COST_PRICE, 11, 2)                                                       \
      F(BYTE, NO_YEARS)                                                                   \
      F(BYTE, CUR_YR)                                                                     \
      F(DECIMAL, DEPREC, 11, 2, dim(12))                                                  \
      F(DECIMAL, TAX, 11, 2, dim(12))                                                     \
    F(END)                                                                                \
    F(MEMO, NOTES, 2000)
TARVEL_RECORD(AssetMasterRecord, "ASS", TARVEL_ASSET_MASTER_FIELDS)

platform::FileDeclaration assetMasterDeclaration();

// The process-wide file; its disk name is set by SetRegisterFileNames.
platform::KeyedFile& AssetMaster();

}  // namespace model
