// Suggest and Labels: the suggestions for the maker and the label sheet
// layouts, in the data directory.
//
// Suggest (prefix SUG, 176 bytes, memo COMMENTS of 3040 characters, no keys):
//
//   OFFSET  SIZE  FIELD                       OFFSET  SIZE  FIELD
//   0       25    COM_NAME                    125     4     CODE
//   25      25    CONTACT                     129     5     TEL_CODE
//   50      25    ADDRESS1                    134     7     TEL_NUM
//   75      25    ADDRESS2                    141     35    EMAIL
//   100     25    ADDRESS3
//
// The file carries the driver option string "002", which this store accepts
// and ignores.
//
// Labels (prefix LAB, 52 bytes): NAME (20) at 0, then the longs TOPMARGIN
// 20, LEFTMARGIN 24, LABELSACROSS 28, LABELSDOWN 32, GAPACROSS 36, GAPDOWN
// 40, LABELWIDTH 44, LABELHEIGHT 48. Key LAB:KEYNAME (NAME), unique OPT
// NOCASE. Its text is stored as it is (no OEM conversion).
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_SUGGEST_FIELDS(F)                                                          \
    F(STRING, COM_NAME, 25)                                                               \
    F(STRING, CONTACT, 25)                                                                \
    F(STRING, ADDRESS1, 25)                                                               \
    F(STRING, ADDRESS2, 25)                                                               \
    F(STRING, ADDRESS3, 25)                                                               \
    F(STRING, CODE, 4)                                                                    \
    F(STRING, TEL_CODE, 5)                                                                \
    F(STRING, TEL_NUM, 7)                                                                 \
    F(STRING, EMAIL, 35)                                                                  \
    F(MEMO, COMMENTS, 3040)
TARVEL_RECORD(SuggestRecord, "SUG", TARVEL_SUGGEST_FIELDS)

#define TARVEL_LABELS_FIELDS(F)                                                           \
    F(STRING, NAME, 20)                                                                   \
    F(LONG, TOPMARGIN)                                                                    \
    F(LONG, LEFTMARGIN)                                                                   \
    F(LONG, LABELSACROSS)                                                                 \
    F(LONG, LABELSDOWN)                                                                   \
    F(LONG, GAPACROSS)                                                                    \
    F(LONG, GAPDOWN)                                                                      \
    F(LONG, LABELWIDTH)                                                                   \
    F(LONG, LABELHEIGHT)
TARVEL_RECORD(LabelsRecord, "LAB", TARVEL_LABELS_FIELDS)

platform::FileDeclaration suggestDeclaration();
platform::FileDeclaration labelsDeclaration();

// The process-wide files, "SUGGEST.DAT" and "Labels.dat" in the current
// (data) directory.
platform::KeyedFile& Suggest();
platform::KeyedFile& Labels();

}  // namespace model
