// The table of declared files.
#include "model/file_table.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/company.h"
#include "model/control.h"
#include "model/declared_only.h"
#include "model/error_list.h"
#include "model/methods.h"
#include "model/movements.h"
#include "model/register_settings.h"
#include "model/suggestions.h"
#include "model/write_offs.h"

#include "platform/values/text.h"

#include <array>

namespace model {

namespace {

// Short aliases so that each row below fits on one line.
constexpr FileHome Reg = FileHome::RegisterDirectory;
constexpr FileHome Data = FileHome::DataDirectory;

// Rows run in registration order, by label. For a data-directory row, diskName repeats the name
// passed to that file's KeyedFile constructor, so changing either one means changing both.
// Version's empty diskName matches its unnamed constructor.
const std::array files{
    FileEntry{"AssetMaster", "", assetMasterDeclaration, AssetMaster, Reg, "ASS_MAST.DAT"},
    FileEntry{"CFG", "", cfgDeclaration, CFG, Data, "CFG"},
    FileEntry{"Company", "", companyDeclaration, Company, Data, "COMPANY.DAT"},
    FileEntry{"Control", "", controlDeclaration, Control, Reg, "CNTRL.DAT"},
    FileEntry{"CostCentre", "", costCentreDeclaration, CostCentre, Reg, "COSTCNTR.DAT"},
    FileEntry{"Defaults", "", defaultsDeclaration, Defaults, Reg, "DEFAULTS.DAT"},
    FileEntry{"Department", "", departmentDeclaration, Department, Reg, "DEPT.DAT"},
    FileEntry{"Depreciation", "", depreciationDeclaration, Depreciation, Data, "DPREC.DAT"},
    FileEntry{"Errors", "", errorsDeclaration, Errors, Reg, "ERRORS.DAT"},
    FileEntry{"Group", "", groupDeclaration, Group, Reg, "GROUP.DAT"},
    FileEntry{"Labels", "", labelsDeclaration, Labels, Data, "Labels.dat"},
    FileEntry{"Password", "", passwordDeclaration, Password, Reg, "@VTR686P.VTO"},
    FileEntry{"PrintCode", "", printCodeDeclaration, PrintCode, Data, "PRINCODE.DAT"},
    FileEntry{"Sales", "", salesDeclaration, Sales, Reg, "SALES.DAT"},
    FileEntry{"Suggest", "", suggestDeclaration, Suggest, Data, "SUGGEST.DAT"},
    FileEntry{"Tax", "", taxDeclaration, Tax, Data, "TAX.DAT"},
    FileEntry{"TaxOverides", "TaxOverwrite", taxOveridesDeclaration, TaxOverides, Reg, "TXOVR_WR.DAT"},
    FileEntry{"TaxVariation", "", taxVariationDeclaration, TaxVariation, Reg, "TXVAR_WR.DAT"},
    FileEntry{"Transfer", "", transferDeclaration, Transfer, Reg, "TRANSFER.DAT"},
    FileEntry{"Variation", "", variationDeclaration, Variation, Reg, "VAR_WRIT.DAT"},
    FileEntry{"Version", "", versionDeclaration, Version, Data, ""},
};

}  // namespace

// The span views the static array, so it stays valid for the whole process.
std::span<const FileEntry> fileTable() { return files; }

// A linear scan where the first match wins. Each row's label is compared with case ignored, then
// its formerLabel if that is not empty. For example, "taxoverwrite" finds the TaxOverides row. No
// row has an empty label, so returning null early for an empty label gives the same answer as the
// scan.
const FileEntry* findFile(std::string_view label)
{
    if (label.empty()) return nullptr;
    for (const FileEntry& e : files)
        if (platform::compareTextNoCase(e.label, label) == 0 ||
            (!e.formerLabel.empty() && platform::compareTextNoCase(e.formerLabel, label) == 0))
            return &e;
    return nullptr;
}

void takeOwnerPasswords()
{
    // Calls each row's declaration function, which builds a fresh declaration and so reads the
    // owner settings as they are now. Rows with an empty owner password are skipped. Calling
    // e.file() builds every file's static object, even for files not yet used.
    for (const FileEntry& e : files)
        if (const std::string owner = e.declaration().ownerPassword(); !owner.empty()) e.file().setOwner(owner);
}

}  // namespace model
