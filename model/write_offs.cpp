// Variation, TaxVariation, TaxOverides: declarations and the process-wide
// files.
#include "model/write_offs.h"

#include "model/declare.h"

namespace model {

using platform::KeyFlag::Dup;
using platform::KeyFlag::Nocase;
using platform::KeyFlag::Opt;
using platform::KeyFlag::Primary;

platform::FileDeclaration variationDeclaration()
{
    platform::FileDeclaration d = declareFile("Variation", VariationRecord::LAYOUT());
    d.version(0).create().reclaim().thread().oem();
    // Variation and TaxVariation are declared alike and differ only in name and prefix; the unique
    // key on ASSET_NUM (ASSETNO then SUBCODE) allows one rate row per asset and subcode.
    d.key("VAR:ASSET_KEY", {"VAR:ASSET_NUM"}, Opt | Nocase);
    return d;
}

platform::FileDeclaration taxVariationDeclaration()
{
    platform::FileDeclaration d = declareFile("TaxVariation", TaxVariationRecord::LAYOUT());
    d.version(0).create().reclaim().thread().oem();
    d.key("TXV:ASSET_KEY", {"TXV:ASSET_NUM"}, Opt | Nocase);
    return d;
}

platform::FileDeclaration taxOveridesDeclaration()
{
    platform::FileDeclaration d = declareFile("TaxOverides", TaxOveridesRecord::LAYOUT());
    d.version(1).create().reclaim().thread();   // no OEM: text stored as it is
    // The unique primary key spans the whole ASSETS group, INDICATOR included, so one asset and
    // subcode can appear once for each indicator value.
    d.key("OVR:ASS_NO", {"OVR:ASSETS"}, Primary | Opt | Nocase);
    // The Dup flag lets many assets share a description, so a lookup by name can find several
    // records.
    d.key("OVR:NAME", {"OVR:DESCRIPTION"}, Dup | Opt | Nocase);
    return d;
}

platform::KeyedFile& Variation()
{
    // No disk name is passed to any of these three files; SetRegisterFileNames supplies it.
    static platform::KeyedFile file(variationDeclaration());
    return file;
}

platform::KeyedFile& TaxVariation()
{
    static platform::KeyedFile file(taxVariationDeclaration());
    return file;
}

platform::KeyedFile& TaxOverides()
{
    static platform::KeyedFile file(taxOveridesDeclaration());
    return file;
}

}  // namespace model
