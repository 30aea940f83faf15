// Errors: declaration and the process-wide file.
#include "model/error_list.h"

#include "model/declare.h"

namespace model {

platform::FileDeclaration errorsDeclaration()
{
    using namespace platform::KeyFlag;
    platform::FileDeclaration d = declareFile("Errors", ErrorsRecord::LAYOUT());
    d.version(0).create().reclaim().thread().oem();
    // Dup lets several error rows share an asset code. The key is the whole ASSET_NUM group,
    // ASSETNO followed by SUBCODE.
    d.key("ERR:ASSET_KEY", {"ERR:ASSET_NUM"}, Dup | Opt | Nocase);
    return d;
}

platform::KeyedFile& Errors()
{
    // No disk name is given here: SetRegisterFileNames sets it from the table's ERRORS.DAT inside
    // the register directory.
    static platform::KeyedFile file(errorsDeclaration());
    return file;
}

}  // namespace model
