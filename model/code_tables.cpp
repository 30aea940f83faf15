// CostCentre, Department, Group: declarations and the process-wide files.
#include "model/code_tables.h"

#include "model/declare.h"

namespace model {

using platform::KeyFlag::Nocase;
using platform::KeyFlag::Opt;

// A cost centre is reached through two keys, its code and its description.
platform::FileDeclaration costCentreDeclaration()
{
    platform::FileDeclaration d = declareFile("CostCentre", CostCentreRecord::LAYOUT());
    // These code tables take no owner password and no encrypt call, unlike AssetMaster.
    d.version(0).create().reclaim().thread().oem();
    d.key("COS:CC_NO", {"COS:CC_CODE"}, Opt | Nocase);
    d.key("COS:CC_NAME", {"COS:CC_DESC"}, Opt | Nocase);
    return d;
}

platform::FileDeclaration departmentDeclaration()
{
    platform::FileDeclaration d = declareFile("Department", DepartmentRecord::LAYOUT());
    d.version(0).create().reclaim().thread().oem();
    d.key("DEP:DEP_NO", {"DEP:DP_CODE"}, Opt | Nocase);
    d.key("DEP:DEP_NAME", {"DEP:DP_DESC"}, Opt | Nocase);
    return d;
}

platform::FileDeclaration groupDeclaration()
{
    platform::FileDeclaration d = declareFile("Group", GroupRecord::LAYOUT());
    // Group is declared at version 2, while CostCentre and Department stay at version 0.
    d.version(2).create().reclaim().thread().oem();
    // Without Dup, two groups with the same code are refused.
    d.key("GRP:GRP_NO", {"GRP:GRP_CODE"}, Opt | Nocase);
    d.key("GRP:GRP_NAME", {"GRP:GRP_DESC"}, Opt | Nocase);
    return d;
}

platform::KeyedFile& CostCentre()
{
    // Each table is a function-local static, built from its declaration on the first call and
    // shared for the rest of the process.
    static platform::KeyedFile file(costCentreDeclaration());
    return file;
}

platform::KeyedFile& Department()
{
    static platform::KeyedFile file(departmentDeclaration());
    return file;
}

platform::KeyedFile& Group()
{
    static platform::KeyedFile file(groupDeclaration());
    return file;
}

}  // namespace model
