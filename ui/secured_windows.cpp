// The table of secured windows (see secured_windows.h).
#include "ui/secured_windows.h"

#include <stdexcept>

namespace ui {

namespace {

constexpr const char* AccessOk = "Access|Ok";
constexpr const char* AccessSelect = "Access|Select";
constexpr const char* Browse = "Access|Select|Insert|Change|Delete";
constexpr const char* FileManagerRights = "Access|Build|Pack|Release|Fix|Freshen|Info|Create";

// The registers, the register maintenance and movements, the reports'
// defaults, the company settings, the year ends, the suggestions and the
// variable write-offs; then the file managers, which this program secures
// as well.
constexpr SecuredWindow Table[] = {
    {"OpenAssetRegister", "OpenRegister", AccessSelect, 2},
    {"CreateAssetRegister", "CreateRegister", AccessOk, 2},
    {"DeleteAssetRegister", "DeleteRegister", AccessSelect, 2},
    {"BrowseAssets", "AssetBrowse", Browse, 5},
    {"UpdateAssetMaster", "UpdateAsset", AccessOk, 2},
    {"SelectAssets", "SelectAsset", AccessSelect, 2},
    {"BrowseSell", "SalesBrowse", Browse, 5},
    {"UpdateSales", "UpdateSales", AccessOk, 2},
    {"SalesWizard", "UpdateSales", AccessOk, 2},
    {"BrowseTransfers", "TransfersBrowse", Browse, 5},
    {"UpdateTransfer", "UpdateTransfer", AccessOk, 2},
    {"TransferWizard", "UpdateSales", AccessOk, 2},
    {"BrowseCostCentres", "CostCentreBrowse", Browse, 5},
    {"UpdateCostCentres", "UpdateCostCentre", AccessOk, 2},
    {"BrowseDepartments", "DeptBrowse", Browse, 5},
    {"UpdateDepartments", "UpdateDept", AccessOk, 2},
    {"BrowseGroups", "GroupsBrowse", Browse, 5},
    {"UpdateGroup", "UpdateGroup", AccessOk, 2},
    {"SelectGroup", "GroupSelect", AccessSelect, 2},
    {"GroupDefaultsWizard", "GroupDefaultsWizard", AccessOk, 2},
    {"UpdateDefaults", "DefaultForm1", AccessOk, 2},
    {"UpdateDefaults2", "DefaultForm2", AccessOk, 2},
    {"UpdateDefaults3", "DefaultForm3", AccessOk, 2},
    {"UpdateDefaults4", "DefaultForm4", AccessOk, 2},
    {"UpdateDefaults5", "DefaultForm5", AccessOk, 2},
    {"SetupCompanyInfo", "CompanyInfo", AccessOk, 2},
    {"YearEWizard", "YearEWizard", AccessOk, 2},
    {"ShortYearEWizard", "YearEWizard", AccessOk, 2},
    {"CallSuggestions", "SuggestionBrowse", Browse, 5},
    {"Suggestions", "Suggestions", AccessOk, 2},
    {"VarWODep", "VariationForm", AccessOk, 2},
    {"TaxVarWODep", "TaxVariation", AccessOk, 2},
    {"FileManager", "FileManager", FileManagerRights, 8},
    {"FileManager2", "FileManager", FileManagerRights, 8},
};

}  // namespace

std::span<const SecuredWindow> securedWindows() { return Table; }

Secured securedAs(std::string_view procedure)
{
    for (const SecuredWindow& w : Table)
        if (procedure == w.procedure) return {w.procedureKey, paddedRights(w.rights, w.rightCount)};
    throw std::invalid_argument("not a secured window: " + std::string(procedure));
}

bool isSecuredKey(std::string_view procedureKey)
{
    for (const SecuredWindow& w : Table)
        if (procedureKey == w.procedureKey) return true;
    return false;
}

}  // namespace ui
