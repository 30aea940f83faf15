// Defaults, Password: declarations and the process-wide files.
#include "model/register_settings.h"

#include "model/declare.h"
#include "model/owner_passwords.h"

namespace model {

using platform::KeyFlag::Nocase;
using platform::KeyFlag::Opt;

platform::FileDeclaration defaultsDeclaration()
{
    platform::FileDeclaration d = declareFile("Defaults", DefaultsRecord::LAYOUT());
    d.version(0).create().thread().oem();
    // The unique optional key on REP_NO keeps at most one record of saved choices per report
    // family number.
    d.key("DEF:REP_KEY", {"DEF:REP_NO"}, Opt | Nocase);
    return d;
}

platform::FileDeclaration passwordDeclaration()
{
    platform::FileDeclaration d = declareFile("Password", PasswordRecord::LAYOUT());
    // Version 1 is the layout that adds P_HASH; the file is encrypted under the owner password
    // looked up by the name Password.
    d.version(1).owner(ownerPassword("Password")).encrypt().create().thread().oem();
    return d;
}

platform::KeyedFile& Defaults()
{
    // Built on the first call and shared after that; its disk name is left to
    // SetRegisterFileNames.
    static platform::KeyedFile file(defaultsDeclaration());
    return file;
}

platform::KeyedFile& Password()
{
    static platform::KeyedFile file(passwordDeclaration());
    return file;
}

}  // namespace model
