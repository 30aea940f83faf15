// Sales and Transfer: the disposals and the moves of assets in the current
// financial year.
//
// Sales (prefix SAL, 220 bytes): one record per disposal.
//
//   OFFSET  SIZE  FIELD
//   0       13    ASSET_NUM group: ASSETNO (8) at 0, SUBCODE (5) at 8
//   13      1     INDICATOR  'S' sold, 'X' scrapped
//   14      1     PERIOD     byte, 1-12
//   15      4     DATE       long day number
//   19      3     QTY        decimal 5,0
//   22      6     PROCEEDS   decimal 11,2
//   28      48    INS_VAL, REP_VAL, RES_VALUE, TAX_RVAL, TAX_COST,
//                 PR_YR_DEPR, PR_YR_TAX, COST_PRICE: decimal 11,2 each
//   76      72    DEPREC     12 x decimal 11,2
//   148     72    TAX        12 x decimal 11,2
//
// Keys: SAL:ASSET_KEY (ASSET_NUM, DATE) and SAL:KEYASSETNUMBER (ASSET_NUM),
// both DUP OPT NOCASE.
//
// Transfer (prefix TRN, 39 bytes): one record per asset moved.
//
//   OFFSET  SIZE  FIELD
//   0       13    ASSET_NUM group: ASSETNO (8) at 0, SUBCODE (5) at 8
//   13      1     PERIOD     byte
//   14      4     TIME       long, order within the period
//   18      2     FROM_CC    short
//   20      2     FROM_DEP   short
//   22      2     TO_CC      short
//   24      2     TO_DEP     short
//   26      13    FRM_ASSET group: FRM_ASSETNO (8) at 26, FRM_SUBCODE (5) at 34
//
// Key: TRN:ASSET_KEY (ASSET_NUM, PERIOD, TIME), DUP OPT NOCASE.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_SALES_FIELDS(F)                                                            \
    F(GROUP, ASSET_NUM)                                                                   \
      F(STRING, ASSETNO, 8)                                                               \
      F(STRING, SUBCODE, 5)                                                               \
    F(END)                                                                                \
    F(STRING, INDICATOR, 1)                                                               \
    F(BYTE, PERIOD)                                                                       \
    F(LONG, DATE)                                                                         \
    F(DECIMAL, QTY, 5, 0)                                                                 \
    F(DECIMAL, PROCEEDS, 11, 2)                                                           \
    F(DECIMAL, INS_VAL, 11, 2)                                                            \
    F(DECIMAL, REP_VAL, 11, 2)                                                            \
    F(DECIMAL, RES_VALUE, 11, 2)                                                          \
    F(DECIMAL, TAX_RVAL, 11, 2)                                                           \
    F(DECIMAL, TAX_COST, 11, 2)                                                           \
    F(DECIMAL, PR_YR_DEPR, 11, 2)                                                         \
    F(DECIMAL, PR_YR_TAX, 11, 2)                                                          \
    F(DECIMAL, COST_PRICE, 11, 2)                                                         \
    F(DECIMAL, DEPREC, 11, 2, dim(12))                                                    \
    F(DECIMAL, TAX, 11, 2, dim(12))
TARVEL_RECORD(SalesRecord, "SAL", TARVEL_SALES_FIELDS)

#define TARVEL_TRANSFER_FIELDS(F)                                                         \
    F(GROUP, ASSET_NUM)                                                                   \
      F(STRING, ASSETNO, 8)                                                               \
      F(STRING, SUBCODE, 5)                                                               \
    F(END)                                                                                \
    F(BYTE, PERIOD)                                                                       \
    F(LONG, TIME)                                                                         \
    F(SHORT, FROM_CC)                                                                     \
    F(SHORT, FROM_DEP)                                                                    \
    F(SHORT, TO_CC)                                                                       \
    F(SHORT, TO_DEP)                                                                      \
    F(GROUP, FRM_ASSET)                                                                   \
      F(STRING, FRM_ASSETNO, 8)                                                           \
      F(STRING, FRM_SUBCODE, 5)                                                           \
    F(END)
TARVEL_RECORD(TransferRecord, "TRN", TARVEL_TRANSFER_FIELDS)

platform::FileDeclaration salesDeclaration();
platform::FileDeclaration transferDeclaration();

// The process-wide files; their disk names are set by SetRegisterFileNames.
platform::KeyedFile& Sales();
platform::KeyedFile& Transfer();

}  // namespace model
