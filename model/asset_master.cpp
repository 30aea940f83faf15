// AssetMaster: declaration and the process-wide file.
#include "model/asset_master.h"

#include "model/declare.h"
#include "model/owner_passwords.h"

namespace model {

using platform::KeyFlag::Dup;
using platform::KeyFlag::Nocase;
using platform::KeyFlag::Opt;

// The layout supplies every row and the NOTES memo, so each key component named below must be a
// field of AssetMasterRecord.
platform::FileDeclaration assetMasterDeclaration()
{
    platform::FileDeclaration d = declareFile("AssetMaster", AssetMasterRecord::LAYOUT());
    // Version 11 and the owner password are fixed here, before any key is added.
    d.version(11).owner(ownerPassword("AssetMaster")).encrypt().create().reclaim().thread().oem();
    // ASS_NO compares exactly: codes differing only in case are two assets.
    d.key("ASS:ASS_NO", {"ASS:ASSETS"}, Dup | Opt);
    d.key("ASS:ASS_NAME", {"ASS:DESC"}, Dup | Opt | Nocase);
    d.key("ASS:CC_NO", {"ASS:COSTCNTRNO", "ASS:ASSETS"}, Dup | Opt | Nocase);
    d.key("ASS:GRP_NO", {"ASS:GROUP", "ASS:ASSETS"}, Dup | Opt | Nocase);
    d.key("ASS:DEP_NO", {"ASS:DEPTNO", "ASS:ASSETS"}, Dup | Opt | Nocase);
    // Unlike the keys, LOC_SEQ lacks Opt, so records with a blank location are not left out of it.
    d.index("ASS:LOC_SEQ", {"ASS:LOCATION", "ASS:ASSET_NUM"}, Nocase);
    d.index("ASS:OTHERKEY", {}, Opt | Nocase);
    return d;
}

platform::KeyedFile& AssetMaster()
{
    // Built from its declaration on the first call and kept for the rest of the process.
    static platform::KeyedFile file(assetMasterDeclaration());
    return file;
}

}  // namespace model
