// CostCentre, Department and Group: the code tables an asset refers to by
// number (ASS:COSTCNTRNO, ASS:DEPTNO, ASS:GROUP).
//
// CostCentre (prefix COS, 27 bytes) and Department (prefix DEP, 27 bytes):
//
//   OFFSET  SIZE  FIELD
//   0       2     CC_CODE / DP_CODE   short
//   2       25    CC_DESC / DP_DESC
//
// Group (prefix GRP, 80 bytes): the defaults a new asset of the group takes.
//
//   OFFSET  SIZE  FIELD                       OFFSET  SIZE  FIELD
//   0       2     GRP_CODE   short            36      3     INIT_RATE  decimal 5,2
//   2       25    GRP_DESC                    39      3     INVST_RATE decimal 5,2
//   27      1     D_TYPE     byte             42      3     INS_INDEX  decimal 5,2
//   28      3     D_RATE     decimal 5,2      45      3     REP_INDEX  decimal 5,2
//   31      1     T_TYPE     byte             48      16    DEPR_AC
//   32      3     T_RATE     decimal 5,2      64      16    ACC_DEP_AC
//   35      1     NO_YEARS   byte
//
// Each has a code key and a description key, both unique, OPT and NOCASE:
// a description equal to another but for case is refused with 40, while
// any number of blank descriptions (and zero codes) stay out of the keys.
#pragma once

#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/values/record.h"

namespace model {

#define TARVEL_COST_CENTRE_FIELDS(F)                                                      \
    F(SHORT, CC_CODE)                                                                     \
    F(STRING, CC_DESC, 25)
TARVEL_RECORD(CostCentreRecord, "COS", TARVEL_COST_CENTRE_FIELDS)

#define TARVEL_DEPARTMENT_FIELDS(F)                                                       \
    F(SHORT, DP_CODE)                                                                     \
    F(STRING, DP_DESC, 25)
TARVEL_RECORD(DepartmentRecord, "DEP", TARVEL_DEPARTMENT_FIELDS)

#define TARVEL_GROUP_FIELDS(F)                                                            \
    F(SHORT, GRP_CODE)                                                                    \
    F(STRING, GRP_DESC, 25)                                                               \
    F(BYTE, D_TYPE)                                                                       \
    F(DECIMAL, D_RATE, 5, 2)                                                              \
    F(BYTE, T_TYPE)                                                                       \
    F(DECIMAL, T_RATE, 5, 2)                                                              \
    F(BYTE, NO_YEARS)                                                                     \
    F(DECIMAL, INIT_RATE, 5, 2)                                                           \
    F(DECIMAL, INVST_RATE, 5, 2)                                                          \
    F(DECIMAL, INS_INDEX, 5, 2)                                                           \
    F(DECIMAL, REP_INDEX, 5, 2)                                                           \
    F(STRING, DEPR_AC, 16)                                                                \
    F(STRING, ACC_DEP_AC, 16)
TARVEL_RECORD(GroupRecord, "GRP", TARVEL_GROUP_FIELDS)

platform::FileDeclaration costCentreDeclaration();
platform::FileDeclaration departmentDeclaration();
platform::FileDeclaration groupDeclaration();

// The process-wide files; their disk names are set by SetRegisterFileNames.
platform::KeyedFile& CostCentre();
platform::KeyedFile& Department();
platform::KeyedFile& Group();

}  // namespace model
