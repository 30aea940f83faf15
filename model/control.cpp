// Control: declaration and the process-wide file.
#include "model/control.h"

#include "model/declare.h"

namespace model {

platform::FileDeclaration controlDeclaration()
{
    platform::FileDeclaration d = declareFile("Control", ControlRecord::LAYOUT());
    // No key is declared, so the declaration adds only the version and attributes to the layout.
    d.version(3).create().reclaim().thread().oem();
    return d;
}

platform::KeyedFile& Control()
{
    static platform::KeyedFile file(controlDeclaration());
    return file;
}

}  // namespace model
