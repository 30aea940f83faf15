// The cost-centre browse and form, as declarations of the frames.
#include "ui/cost_centre_windows.h"

#include "data/referential_integrity.h"
#include "ui/access.h"
#include "model/code_tables.h"

namespace ui {

const BrowseDeclaration& costCentreBrowse()
{
    // Built once on the first call and returned as the same object every time, so the frame's
    // reference to it stays valid.
    static const BrowseDeclaration d = [] {
        BrowseDeclaration b;
        b.procedureName = "BrowseCostCentres";
        b.title = "Browse Cost Centres";
        b.mdi = true;
        b.width = 180;
        b.procedureKey = "CostCentreBrowse";
        // Five names plus 27 added "|" make 32 slots.
        b.rightsString = paddedRights("Access|Select|Insert|Change|Delete", 5);
        b.primary = &model::CostCentre;
        b.columns = {{"Cost Centre", "COS:CC_DESC", "@s25", 120}};
        // The single order has tab text, so its tab is shown rather than the sheet being made
        // tabless.
        b.orders = {{"by Description", "COS:CC_NAME", "COS:CC_DESC", true, true, StepFlags::Letters}};
        b.form = &UpdateCostCentre;
        b.tips = {{1, "SHEET", "?CurrentTab"}, {2, "LIST", "?Browse:1"}, {3, "BUTTON", "?Close"},
                  {4, "BUTTON", "?Delete"},   {5, "BUTTON", "?Change"},  {6, "BUTTON", "?Insert"},
                  {7, "BUTTON", "?Select"}};
        return b;
    }();
    return d;
}

const FormDeclaration& costCentreForm()
{
    static const FormDeclaration d = [] {
        FormDeclaration f;
        f.procedureName = "UpdateCostCentre";
        f.windowTitle = "Update the CostCentre File";
        f.insertTitle = "Adding a Cost Centre";
        f.changeTitle = "Changing a Cost Centre";
        f.procedureKey = "UpdateCostCentre";
        // Two names plus 30 added "|" make 32 slots.
        f.rightsString = paddedRights("Access|Ok", 2);
        f.primary = &model::CostCentre;
        f.saveLinks = &data::RISaveLinksCostCentre;
        f.update = &data::RIUpdateCostCentre;
        f.remove = &data::RIRemoveCostCentre;
        f.codeKey = "COS:CC_NO";
        f.codeField = "COS:CC_CODE";
        f.fields = {{"&Description:", "COS:CC_DESC", "@s25"}, {"Code:", "COS:CC_CODE", "@n5", true}};
        f.firstField = 0;
        f.uniqueKeys = {{"COS:CC_NO", "COS:CC_NO"}, {"COS:CC_NAME", "COS:CC_NAME"}};
        f.tips = {{1, "SHEET", "?CurrentTab"}, {2, "ENTRY", "?COS:CC_DESC"}, {3, "ENTRY", "?COS:CC_CODE"},
                  {4, "BUTTON", "?OK"},        {5, "BUTTON", "?Cancel"}};
        return f;
    }();
    return d;
}

// Each procedure only runs its frame on the stored declaration.
void BrowseCostCentres() { runBrowse(costCentreBrowse()); }
void UpdateCostCentre() { runForm(costCentreForm()); }

}  // namespace ui
