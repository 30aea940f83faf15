// PrintCode, CFG and Version: files of the data directory that are declared
// and registered with the upgrade subsystem but opened by no procedure.
//
// PrintCode (prefix PRI, 49 bytes): PRINTER (25) at 0, then the control
// sequences CHAR10IN 25, CHAR16IN 31, BOLDON 37, BOLDOFF 43 (6 each).
// Key PRI:PRIN_NAME (PRINTER), unique OPT NOCASE.
//
// CFG (prefix CFG, 61 bytes):
//
//   OFFSET  SIZE  FIELD
//   0       4     SYSID      long
//   4       1     DRIVE
//   5       4     LASTDATE   long
//   9       4     LASTTIME   long
//   13      40    MSPATH
//   53      4     SPARE11    long
//   57      4     SPARE12    long
//
// Key CFG:K_SYSID (SYSID), PRIMARY, unique OPT NOCASE.
//
// Version (prefix VER, 33 bytes, no keys, no THREAD: one shared buffer):
// NUMBER decimal 5,2 at 0, SCR_TYPE (1) at 3, ALL (1) at 4, NAME (25) at 5,
// SERNO decimal 5,0 at 30. Encrypted under the owner password of the
// setting [owners] Version; its disk name is never set.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_PRINT_CODE_FIELDS(F)                                                       \
    F(STRING, PRINTER, 25)                                                                \
    F(STRING, CHAR10IN, 6)                                                                \
    F(STRING, CHAR16IN, 6)                                                                \
    F(STRING, BOLDON, 6)                                                                  \
    F(STRING, BOLDOFF, 6)
TARVEL_RECORD(PrintCodeRecord, "PRI", TARVEL_PRINT_CODE_FIELDS)

#define TARVEL_CFG_FIELDS(F)                                                              \
    F(LONG, SYSID)                                                                        \
    F(STRING, DRIVE, 1)                                                                   \
    F(LONG, LASTDATE)                                                                     \
    F(LONG, LASTTIME)                                                                     \
    F(STRING, MSPATH, 40)                                                                 \
    F(LONG, SPARE11)                                                                      \
    F(LONG, SPARE12)
TARVEL_RECORD(CFGRecord, "CFG", TARVEL_CFG_FIELDS)

#define TARVEL_VERSION_FIELDS(F)                                                          \
    F(DECIMAL, NUMBER, 5, 2)                                                              \
    F(STRING, SCR_TYPE, 1)                                                                \
    F(STRING, ALL, 1)                                                                     \
    F(STRING, NAME, 25)                                                                   \
    F(DECIMAL, SERNO, 5, 0)
TARVEL_RECORD(VersionRecord, "VER", TARVEL_VERSION_FIELDS)

platform::FileDeclaration printCodeDeclaration();
platform::FileDeclaration cfgDeclaration();
platform::FileDeclaration versionDeclaration();

// The process-wide files: "PRINCODE.DAT" and "CFG" in the current (data)
// directory; Version without a disk name.
platform::KeyedFile& PrintCode();
platform::KeyedFile& CFG();
platform::KeyedFile& Version();

}  // namespace model
