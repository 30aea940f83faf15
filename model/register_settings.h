// Defaults and Password: the register's report choices and its password.
//
// Defaults (prefix DEF, 58 bytes): the last choices of one report family.
//
//   OFFSET  SIZE  FIELD                       OFFSET  SIZE  FIELD
//   0       1     REP_NO     byte             13      1     SORT1      byte
//   1       2     FROM_GRP   short            14      1     SORT2      byte
//   3       2     TO_GRP     short            15      1     SORT3      byte
//   5       2     FROM_CC    short            16      1     SUB_TOT    'Y'
//   7       2     TO_CC      short            17      1     DET_SUM    'd' detail
//   9       2     FROM_DEP   short            18      20    FROM_LOC
//   11      2     TO_DEP     short            38      20    TO_LOC
//
// Key: DEF:REP_KEY (REP_NO), unique OPT NOCASE.
//
// Password (prefix PAS, 136 bytes, structure version 1): one record, no keys.
//
//   OFFSET  SIZE  FIELD
//   0       8     P_WORD   the password in the clear: blank once hashed
//   8       128   P_HASH   salted Argon2id hash of the upper-cased password
//
// Version 0 held P_WORD alone; a record converted from it has a blank hash
// until the register password routine (data/register_password.h) hashes the
// clear password and blanks it. The file is encrypted under the owner
// password of the setting [owners] Password (owner_passwords.h); the
// register's template password file has the same declaration.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_DEFAULTS_FIELDS(F)                                                         \
    F(BYTE, REP_NO)                                                                       \
    F(SHORT, FROM_GRP)                                                                    \
    F(SHORT, TO_GRP)                                                                      \
    F(SHORT, FROM_CC)                                                                     \
    F(SHORT, TO_CC)                                                                       \
    F(SHORT, FROM_DEP)                                                                    \
    F(SHORT, TO_DEP)                                                                      \
    F(BYTE, SORT1)                                                                        \
    F(BYTE, SORT2)                                                                        \
    F(BYTE, SORT3)                                                                        \
    F(STRING, SUB_TOT, 1)                                                                 \
    F(STRING, DET_SUM, 1)                                                                 \
    F(STRING, FROM_LOC, 20)                                                               \
    F(STRING, TO_LOC, 20)
TARVEL_RECORD(DefaultsRecord, "DEF", TARVEL_DEFAULTS_FIELDS)

#define TARVEL_PASSWORD_FIELDS(F)                                                         \
    F(STRING, P_WORD, 8)                                                                  \
    F(STRING, P_HASH, 128)
TARVEL_RECORD(PasswordRecord, "PAS", TARVEL_PASSWORD_FIELDS)

platform::FileDeclaration defaultsDeclaration();
platform::FileDeclaration passwordDeclaration();

// The process-wide files; their disk names are set by SetRegisterFileNames.
platform::KeyedFile& Defaults();
platform::KeyedFile& Password();

}  // namespace model
