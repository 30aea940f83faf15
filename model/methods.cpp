// Depreciation, Tax: declarations and the process-wide files.
#include "model/methods.h"

#include "model/declare.h"

namespace model {

using platform::KeyFlag::Dup;
using platform::KeyFlag::Nocase;
using platform::KeyFlag::Opt;

// DEPR_NAME has no Dup flag, so two book methods cannot share a name, with case ignored. DEPR_NO
// keeps each method code unique.
platform::FileDeclaration depreciationDeclaration()
{
    platform::FileDeclaration d = declareFile("Depreciation", DepreciationRecord::LAYOUT());
    d.version(0).create().thread().oem();
    d.key("DPR:DEPR_NAME", {"DPR:DEPR_DESC"}, Opt | Nocase);
    d.key("DPR:DEPR_NO", {"DPR:DEPR_TYPE"}, Opt | Nocase);
    return d;
}

platform::FileDeclaration taxDeclaration()
{
    platform::FileDeclaration d = declareFile("Tax", TaxRecord::LAYOUT());
    d.version(0).create().thread().oem();
    // Dup on TAX_NAME lets two tax methods share a name, while TAX_NO stays unique for each code.
    d.key("TAX:TAX_NAME", {"TAX:TAX_DESC"}, Dup | Opt | Nocase);
    d.key("TAX:TAX_NO", {"TAX:TAX_TYPE"}, Opt | Nocase);
    return d;
}

platform::KeyedFile& Depreciation()
{
    // Built on the first call and named "DPREC.DAT", relative to the current directory. This
    // matches the table's diskName for Depreciation.
    static platform::KeyedFile file(depreciationDeclaration(), "DPREC.DAT");
    return file;
}

platform::KeyedFile& Tax()
{
    static platform::KeyedFile file(taxDeclaration(), "TAX.DAT");
    return file;
}

}  // namespace model
