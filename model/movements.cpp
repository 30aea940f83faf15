// Sales, Transfer: declarations and the process-wide files.
#include "model/movements.h"

#include "model/declare.h"

namespace model {

using platform::KeyFlag::Dup;
using platform::KeyFlag::Nocase;
using platform::KeyFlag::Opt;

platform::FileDeclaration salesDeclaration()
{
    platform::FileDeclaration d = declareFile("Sales", SalesRecord::LAYOUT());
    d.version(12).create().reclaim().thread().oem();
    // SAL:ASSET_KEY orders one asset's disposals by DATE, and SAL:KEYASSETNUMBER finds them by
    // asset alone. Both are Dup because one asset can have several disposal rows.
    d.key("SAL:ASSET_KEY", {"SAL:ASSET_NUM", "SAL:DATE"}, Dup | Opt | Nocase);
    d.key("SAL:KEYASSETNUMBER", {"SAL:ASSET_NUM"}, Dup | Opt | Nocase);
    return d;
}

platform::FileDeclaration transferDeclaration()
{
    platform::FileDeclaration d = declareFile("Transfer", TransferRecord::LAYOUT());
    d.version(7).create().reclaim().thread().oem();
    // Orders an asset's moves by period, then by TIME within the period. The key is Dup, so equal
    // key values are accepted.
    d.key("TRN:ASSET_KEY", {"TRN:ASSET_NUM", "TRN:PERIOD", "TRN:TIME"}, Dup | Opt | Nocase);
    return d;
}

platform::KeyedFile& Sales()
{
    // No disk name is given here for Sales or Transfer: SetRegisterFileNames sets both inside the
    // register directory.
    static platform::KeyedFile file(salesDeclaration());
    return file;
}

platform::KeyedFile& Transfer()
{
    static platform::KeyedFile file(transferDeclaration());
    return file;
}

}  // namespace model
