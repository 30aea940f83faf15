// Errors: a list of asset codes with an error number, kept for the key
// rebuild and the file registration; nothing reads or writes its records.
//
// The record (prefix ERR, 15 bytes):
//
//   OFFSET  SIZE  FIELD
//   0       10    ASSET_NUM group: ASSETNO (8) at 0, SUBCODE (2) at 8
//   10      4     GROUP
//   14      1     ERR_NUM    byte
//
// Key: ERR:ASSET_KEY (ASSET_NUM), DUP OPT NOCASE.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_ERRORS_FIELDS(F)                                                           \
    F(GROUP, ASSET_NUM)                                                                   \
      F(STRING, ASSETNO, 8)                                                               \
      F(STRING, SUBCODE, 2)                                                               \
    F(END)                                                                                \
    F(STRING, GROUP, 4)                                                                   \
    F(BYTE, ERR_NUM)
TARVEL_RECORD(ErrorsRecord, "ERR", TARVEL_ERRORS_FIELDS)

platform::FileDeclaration errorsDeclaration();

// The process-wide file; its disk name is set by SetRegisterFileNames.
platform::KeyedFile& Errors();

}  // namespace model
