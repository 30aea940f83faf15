// PrintCode, CFG, Version: declarations and the process-wide files.
#include "model/declared_only.h"

#include "model/declare.h"
#include "model/owner_passwords.h"

namespace model {

using platform::KeyFlag::Nocase;
using platform::KeyFlag::Opt;
using platform::KeyFlag::Primary;

// Builds a fresh declaration on every call. The one key on PRINTER carries no Dup flag, so no two
// rows may share a printer name, with case ignored.
platform::FileDeclaration printCodeDeclaration()
{
    platform::FileDeclaration d = declareFile("PrintCode", PrintCodeRecord::LAYOUT());
    d.version(0).create().thread().oem();
    d.key("PRI:PRIN_NAME", {"PRI:PRINTER"}, Opt | Nocase);
    return d;
}

platform::FileDeclaration cfgDeclaration()
{
    platform::FileDeclaration d = declareFile("CFG", CFGRecord::LAYOUT());
    d.version(0).create().reclaim().thread().oem();
    // Primary marks K_SYSID as the file's primary key. It is also unique, OPT and NOCASE.
    d.key("CFG:K_SYSID", {"CFG:SYSID"}, Primary | Opt | Nocase);
    return d;
}

platform::FileDeclaration versionDeclaration()
{
    platform::FileDeclaration d = declareFile("Version", VersionRecord::LAYOUT());
    // The owner password is read from the settings each time this runs. Version has no key and no
    // thread(), so every logical thread shares its one buffer.
    d.version(0).owner(ownerPassword("Version")).encrypt().create().oem();
    return d;
}

platform::KeyedFile& PrintCode()
{
    // The function-local static is built on the first call and lasts for the whole process. The
    // name given here must match the file table's diskName for PrintCode.
    static platform::KeyedFile file(printCodeDeclaration(), "PRINCODE.DAT");
    return file;
}

platform::KeyedFile& CFG()
{
    static platform::KeyedFile file(cfgDeclaration(), "CFG");
    return file;
}

platform::KeyedFile& Version()
{
    // Built without a disk name, and the table's diskName for Version is empty, so nothing ever
    // names it.
    static platform::KeyedFile file(versionDeclaration());
    return file;
}

}  // namespace model
