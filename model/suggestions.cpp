// Suggest, Labels: declarations and the process-wide files.
#include "model/suggestions.h"

#include "model/declare.h"

namespace model {

platform::FileDeclaration suggestDeclaration()
{
    platform::FileDeclaration d = declareFile("Suggest", SuggestRecord::LAYOUT());
    // The driver option string "002" stays in the declaration, though this store accepts and
    // ignores it; Suggest declares no key.
    d.version(2).driverOptions("002").create().reclaim().thread().oem();
    return d;
}

platform::FileDeclaration labelsDeclaration()
{
    using namespace platform::KeyFlag;
    platform::FileDeclaration d = declareFile("Labels", LabelsRecord::LAYOUT());
    d.version(0).create().reclaim().thread();   // no OEM: text stored as it is
    // One optional key, unique regardless of case, so each NAME finds at most one sheet layout.
    d.key("LAB:KEYNAME", {"LAB:NAME"}, Opt | Nocase);
    return d;
}

platform::KeyedFile& Suggest()
{
    // Unlike the register files, Suggest and Labels take fixed disk names in the current
    // directory.
    static platform::KeyedFile file(suggestDeclaration(), "SUGGEST.DAT");
    return file;
}

platform::KeyedFile& Labels()
{
    static platform::KeyedFile file(labelsDeclaration(), "Labels.dat");
    return file;
}

}  // namespace model
