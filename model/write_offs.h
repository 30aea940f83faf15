// Variation, TaxVariation and TaxOverides: the per-asset write-off rules.
//
// Variation (prefix VAR) and TaxVariation (prefix TXV), 74 bytes each: the
// yearly rates of the variable write-off method, for book and for tax.
//
//   OFFSET  SIZE  FIELD
//   0       13    ASSET_NUM group: ASSETNO (8) at 0, SUBCODE (5) at 8
//   13      1     YEARS      byte
//   14      60    RATE       20 x decimal 5,2, percent of life year 1-20
//
// Keys: VAR:ASSET_KEY / TXV:ASSET_KEY (ASSET_NUM), unique OPT NOCASE.
//
// TaxOverides (prefix OVR, 49 bytes): assets whose tax depreciation takes a
// full first year. Its text is stored as it is (no OEM conversion); it was
// once known under the label "TaxOverwrite".
//
//   OFFSET  SIZE  FIELD
//   0       14    ASSETS group: ASSETNO (8) at 0, SUBCODE (5) at 8,
//                 INDICATOR (1) at 13
//   14      35    DESCRIPTION
//
// Keys: OVR:ASS_NO (ASSETS; PRIMARY, unique OPT NOCASE), OVR:NAME
// (DESCRIPTION; DUP OPT NOCASE).
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_VARIATION_FIELDS(F)                                                        \
    F(GROUP, ASSET_NUM)                                                                   \
      F(STRING, ASSETNO, 8)                                                               \
      F(STRING, SUBCODE, 5)                                                               \
    F(END)                                                                                \
    F(BYTE, YEARS)                                                                        \
    F(DECIMAL, RATE, 5, 2, dim(20))
TARVEL_RECORD(VariationRecord, "VAR", TARVEL_VARIATION_FIELDS)
TARVEL_RECORD(TaxVariationRecord, "TXV", TARVEL_VARIATION_FIELDS)

#define TARVEL_TAX_OVERIDES_FIELDS(F)                                                     \
    F(GROUP, ASSETS)                                                                      \
      F(STRING, ASSETNO, 8)                                                               \
      F(STRING, SUBCODE, 5)                                                               \
      F(STRING, INDICATOR, 1)                                                             \
    F(END)                                                                                \
    F(STRING, DESCRIPTION, 35)
TARVEL_RECORD(TaxOveridesRecord, "OVR", TARVEL_TAX_OVERIDES_FIELDS)

platform::FileDeclaration variationDeclaration();
platform::FileDeclaration taxVariationDeclaration();
platform::FileDeclaration taxOveridesDeclaration();

// The process-wide files; their disk names are set by SetRegisterFileNames.
platform::KeyedFile& Variation();
platform::KeyedFile& TaxVariation();
platform::KeyedFile& TaxOverides();

}  // namespace model
