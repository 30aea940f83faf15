// The transfers browse and the transfer form.
#include "register/transfer_windows.h"

#include "data/code_names.h"
#include "data/file_use.h"
#include "data/warnings.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/window.h"
#include "register/transfer_wizard.h"
#include "ui/secured_windows.h"

namespace reg {

using namespace platform;

namespace {

using ui::AccessRight;
// Department and cost-centre descriptions are cut to this many characters so they fit the @s20
// columns of the browse.
constexpr int DescriptionWidth = 20;

// A record's description by its code, cut to 20 characters; blank when the
// record is gone.
std::string department(long long code)
{
    return CLIP(data::codeName(data::CodeTable::Department, code)).substr(0, DescriptionWidth);
}

// Works like department, but reads the cost-centre table; for example, a 30-character description
// is shown as its first 20 characters.
std::string costCentre(long long code)
{
    return CLIP(data::codeName(data::CodeTable::CostCentre, code)).substr(0, DescriptionWidth);
}

// The description of the transfer's asset: its active record when there is one.
std::string assetDescription(const std::string& code)
{
    // The browse reads rows through the same asset buffer, so the buffer is saved here and put
    // back before returning. A row's lookup then never changes the record the browse holds.
    KeyedFile& assets = model::AssetMaster();
    const FileBuffer kept = assets.buffer();
    std::string out;
    // The indicators are tried in this order, and the first record found wins. An active record ("
    // ") is therefore shown before a "T" or "D" one. When none of the three exists, the
    // description stays empty.
    for (const char* indicator : {" ", "T", "D"}) {
        assets.CLEAR();
        model::ASS().ASSET_NUM() = code;
        model::ASS().INDICATOR() = indicator;
        assets.GET(assets.KEY("ASS:ASS_NO"));
        if (ERRORCODE() == 0) {
            out = CLIP(model::ASS().DESC().str());
            break;
        }
    }
    assets.buffer() = kept;
    return out;
}

// This is the browse's form. Request 1 (Add) starts the transfer wizard. Every other request goes
// to UpdateTransfer, which only shows a refusal.
void addOrRefuse()
{
    if (model::GLO_Request == 1) TransferWizard();
    else UpdateTransfer();
}

}  // namespace

void UpdateTransfer()
{
    // The request is taken and cleared before anything else. Response 2 is set before the rights
    // check, so a refused caller also sees 2.
    const int request = model::GLO_Request;
    model::GLO_Request = 0;
    model::GLO_Response = 2;
    // The window opens only when the AccessRight bit is set in the rights secured under
    // "UpdateTransfer".
    if (!(ui::allowed(ui::securedAs("UpdateTransfer")) & AccessRight)) {
        ui::accessMessage("AccessRestricted");
        return;
    }
    // Each listed file is held open through a FileUse for as long as this function runs.
    std::vector<data::FileUse> uses;
    for (KeyedFile* f : {&model::AssetMaster(), &model::Control(), &model::CostCentre(), &model::Department(),
                         &model::Transfer()})
        uses.emplace_back(*f);
    Window w(WINDOW("Transferring Asset/s").at(0, 0, 200, 80).mdi().center().controls({
        SHEET({TAB("General", {}).name("?Tab1")}).at(4, 4, 192, 72).name("?CurrentTab"),
    }));
    w.OPEN();
    // Change (2) shows warning 20 and Delete (3) shows warning 21. Any other request shows
    // nothing, and the window closes at once.
    if (request == 2 || request == 3) data::ShowWarningNoText(request == 2 ? 20 : 21);
    w.CLOSE();
    model::GLO_Response = 2;
}

const ui::BrowseDeclaration& transfersBrowse()
{
    // The declaration is built once, on the first call, and the same object is returned after
    // that.
    static const ui::BrowseDeclaration d = [] {
        ui::BrowseDeclaration b;
        b.procedureName = "BrowseTransfers";
        b.title = "Browse Transfers";
        b.mdi = true;
        b.width = 440;
        b.secured = ui::securedAs(b.procedureName);
        b.primary = &model::Transfer;
        b.otherFiles = {&model::AssetMaster, &model::CostCentre, &model::Department};
        // The descriptions take the places of the fields they describe.
        b.columns = {{"Asset Code", "TRN:ASSET_NUM", "@s13", 52}, {"Description", "TRN:FRM_ASSET", "@s35", 51},
                     {"Department", "TRN:FROM_DEP", "@s20", 51}, {"Cost Centre", "TRN:FROM_CC", "@s20", 50},
                     {"Department", "TRN:TO_DEP", "@s20", 50},   {"Cost Centre", "TRN:TO_CC", "@s20", 80},
                     {"Prd.", "TRN:PERIOD", "@n3", 18}};
        b.listFormat = "52L(2)~Asset Code~@s13@51L(2)~Description~@s35@[51L(2)~Department~@s20@50L(2)~Cost Centre~@s20@]"
                   "(101)~From~[50L(2)~Department~@s20@80L(2)~Cost Centre~@s20@](99)~To~18R(2)~Prd.~@n3@";
        // Columns 0 to 5 are filled from the current Transfer record, so the described codes
        // become descriptions. Column 6, the period, keeps the value read from the file.
        b.rowTexts = [](std::vector<std::string>& shown) {
            auto trn = model::TRN();
            shown[0] = trn.ASSET_NUM().str();
            shown[1] = assetDescription(trn.ASSET_NUM().str());
            shown[2] = department(trn.FROM_DEP());
            shown[3] = costCentre(trn.FROM_CC());
            shown[4] = department(trn.TO_DEP());
            shown[5] = costCentre(trn.TO_CC());
        };
        // There is one order: the TRN:ASSET_KEY key, located by typing on TRN:ASSET_NUM.
        b.orders = {{"Transfers", "TRN:ASSET_KEY", "TRN:ASSET_NUM", true, false, ui::StepFlags::Letters}};
        b.form = &addOrRefuse;
        b.insertName = "?AddWizard";
        b.onEvent = [](ui::BrowseFrame& f) {
            // There is no Insert button: the Insert key adds nothing.
            return EVENT() == Event::AlertKey && FIELD() == f.window().FEQ("?Browse:1") && KEYCODE() == Key::Insert;
        };
        b.tips = {{1, "LIST", "?Browse:1"}, {2, "SHEET", "?CurrentTab"}, {3, "BUTTON", "?Change"},
                  {4, "BUTTON", "?Delete"}, {5, "BUTTON", "?AddWizard"}, {6, "BUTTON", "?Close"}};
        return b;
    }();
    return d;
}

void BrowseTransfers() { runBrowse(transfersBrowse()); }

}  // namespace reg
