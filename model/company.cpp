// Company: declaration and the process-wide file.
#include "model/company.h"

#include "model/declare.h"

namespace model {

platform::FileDeclaration companyDeclaration()
{
    using namespace platform::KeyFlag;
    platform::FileDeclaration d = declareFile("Company", CompanyRecord::LAYOUT());
    // No owner password or encryption is declared for this file.
    d.version(0).create().reclaim().thread().oem();
    d.key("COM:COY_DESC", {"COM:COMPANY"}, Opt | Nocase);
    return d;
}

platform::KeyedFile& Company()
{
    // The second argument gives this file the fixed disk name "COMPANY.DAT" when it is
    // constructed.
    static platform::KeyedFile file(companyDeclaration(), "COMPANY.DAT");
    return file;
}

}  // namespace model
