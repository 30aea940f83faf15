// The sales browse and the sale form.
#include "register/sales_windows.h"

#include "data/warnings.h"
#include "engine/sale.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/files/keyed_file.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "register/sales_shared.h"
#include "register/sell_wizard.h"
#include "ui/secured_windows.h"
#include "ui/engine_notices.h"
#include "ui/frame_events.h"
#include "ui/window_dressing.h"

namespace reg {

using namespace platform;

namespace {

using ui::AccessRight;
using ui::OkRight;


// The register's settings record: year end and disposal indicator.
struct SaleSettings {
    // Kept when the Control file has no record: a year end of 0 and indicator 'B'.
    DayNumber yearEnd = 0;
    char salesIndicator = 'B';
};
SaleSettings readSettings()
{
    SaleSettings s;
    // Reads the first Control record in file order.
    model::Control().SET();
    model::Control().NEXT();
    if (ERRORCODE() == 0) {
        s.yearEnd = static_cast<long long>(model::CNT().YEAR_END());
        s.salesIndicator = model::CNT().SAL_IND().str()[0];
    }
    return s;
}

// The asset of the disposal in the Sales buffer, into the AssetMaster buffer.
void readSaleAsset()
{
    // Keyed by asset number with indicator " ", which selects the asset's active record. When it
    // is not found the buffer is cleared, so the form shows blanks instead of another asset.
    model::AssetMaster().CLEAR();
    model::ASS().ASSET_NUM() = model::SAL().ASSET_NUM().str();
    model::ASS().INDICATOR() = " ";
    model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
    if (ERRORCODE() != 0) model::AssetMaster().CLEAR();
}

// Remove (request 3): answers 1 when the disposal is gone.
int removeDisposal()
{
    // Warning 32 must be answered OK before anything is removed; any other answer gives 2.
    if (data::ShowWarningNoText(32) != Button::OK) return 2;
    // After a failed removal, retries while warning 18 is answered Yes. Success shows the engine's
    // notices and answers 1; any other answer gives 2.
    for (;;) {
        SETCURSOR(Cursor::Wait);
        const engine::MovementResult removed = engine::removeSale();
        SETCURSOR();
        if (removed.outcome == engine::MovementResult::Outcome::Done) {
            ui::showNotices(removed.notices);
            return 1;
        }
        // Makes the removal's error the current error before warning 18 is shown.
        setError(removed.error);
        if (data::ShowWarningNoText(18) != Button::Yes) return 2;
    }
}

// Shows one disposal read-only from local copies of the Sales and AssetMaster buffers; nothing is
// written back.
void viewDisposal()
{
    const SaleSettings settings = readSettings();
    readSaleAsset();
    auto sal = model::SAL();
    auto ass = model::ASS();
    std::string code = sal.ASSET_NUM().str();
    std::string description = ass.DESC().str();
    std::string indicator = sal.INDICATOR().str();
    Decimal quantity = sal.QTY();
    long long period = sal.PERIOD();
    // The disposal period's calendar month, found from the year end, indexes MonthNames for the
    // name shown beside the period.
    const int month = engine::disposalMonth(settings.yearEnd, int(period));
    std::string monthName = model::MonthNames[std::size_t(month)];
    Decimal proceeds = sal.PROCEEDS();
    long long date = sal.DATE();
    long long bought = ass.BUYDATE();
    Decimal onHand = ass.QTY();
    const AssetPlaces places = assetPlaces();
    std::string group = places.group, costCentre = places.costCentre, department = places.department;

    std::vector<ControlSpec> general = {
        OPTION("", {RADIO("&Sold").at(10, 30, 40, 12).name("?SAL:INDICATOR:Radio1").value("S"),
                    RADIO("S&crapped").at(54, 30, 50, 12).name("?SAL:INDICATOR:Radio2").value("X")})
            .at(6, 28, 110, 16)
            .name("?SAL:INDICATOR")
            .use(USE(indicator)),
        PROMPT("Quantity :").at(10, 48, 70, 10),
        STRING("@n-7.0").at(90, 48, 40, 10).name("?SAL:QTY").use(USE(quantity)),
        PROMPT("Period :").at(10, 58, 70, 10),
        STRING("@n2").at(90, 58, 14, 10).name("?SAL:PERIOD").use(USE(period)),
        STRING("@s9").at(108, 58, 50, 10).name("?MonthName").use(USE(monthName)),
        PROMPT("Selling Price :").at(10, 68, 70, 10),
        STRING("@n-15.2").at(90, 68, 60, 10).name("?SAL:PROCEEDS").use(USE(proceeds)),
        PROMPT("Date Sold / Scrapped :").at(10, 78, 78, 10),
        STRING("@D6").at(90, 78, 50, 10).name("?SAL:DATE").use(USE(date)),
        PROMPT("Group :").at(156, 48, 50, 10),
        STRING("@s25").at(216, 48, 80, 10).name("?GRP:GRP_DESC").use(USE(group)),
        PROMPT("Cost Centre :").at(156, 58, 50, 10),
        STRING("@s25").at(216, 58, 80, 10).name("?COS:CC_DESC").use(USE(costCentre)),
        PROMPT("Department :").at(156, 68, 50, 10),
        STRING("@s25").at(216, 68, 80, 10).name("?DEP:DP_DESC").use(USE(department)),
        PROMPT("Purchased on :").at(156, 78, 50, 10),
        STRING("@D6").at(216, 78, 50, 10).name("?ASS:BUYDATE").use(USE(bought)),
        PROMPT("On Hand :").at(156, 88, 50, 10),
        STRING("@n-7.0").at(216, 88, 40, 10).name("?OnHand").use(USE(onHand)),
    };
    SaleFigures figures;
    // The book and tax boxes join the General tab below row 104.
    figures.addControls(general, 104);

    Window w(WINDOW("Update the Sales/Scrapping File")
                 .at(0, 0, 300, 204)
                 .mdi()
                 .center()
                 .font("Arial", 8)
                 .controls({
                     PROMPT("Asset Code :").at(6, 4, 50, 10),
                     STRING("@s13").at(60, 4, 60, 10).name("?ASS:ASSET_NUM").use(USE(code)),
                     STRING("@s35").at(124, 4, 170, 10).name("?Description").use(USE(description)),
                     SHEET({TAB("&General", general).name("?Tab1")}).at(0, 14, 300, 166).name("?CurrentTab"),
                     BUTTON("&Ok").at(190, 186, 50, 14).name("?OK").isDefault(),
                     BUTTON("&Cancel").at(244, 186, 50, 14).name("?Cancel"),
                 }));
    // Attached before OPEN so that show can redisplay the window.
    figures.attach(w);
    w.OPEN();
    w.setProp(0, Prop::Text, "View Sold / Scrapped Asset");
    const ui::Dressing dressing{"UpdateSales", ui::WindowType::Form,
                                ui::tipsByName(w, {{"SHEET", "?CurrentTab"},
                                                   {"OPTION", "?SAL:INDICATOR"},
                                                   {"RADIO", "?SAL:INDICATOR:Radio1"},
                                                   {"RADIO", "?SAL:INDICATOR:Radio2"},
                                                   {"BUTTON", "?OK"},
                                                   {"BUTTON", "?Cancel"}})};
    const ui::Secured secured = ui::securedAs("UpdateSales");
    ui::dressWindow(w, dressing);
    w.ALERT(Key::CtrlF8);
    // Everything but OK and Cancel is shown only.
    w.DISABLE(w.FEQ("?SAL:INDICATOR"));
    w.DISABLE(w.FEQ("?SAL:INDICATOR:Radio1"));
    w.DISABLE(w.FEQ("?SAL:INDICATOR:Radio2"));
    // Computed once on opening from the disposal's periods (its period and the register's disposal
    // indicator), the asset's initial allowance rate, its tax start date and the year end.
    figures.show(engine::saleSummary(engine::disposalPeriods(int(period), settings.salesIndicator), ass.INITRATE(),
                                     static_cast<DayNumber>(ass.TAXBEGDT()), settings.yearEnd));
    while (w.ACCEPT()) {
        if (ui::frameEvent(w, dressing, secured)) continue;
        if (EVENT() != Event::Accepted) continue;
        // OK and Cancel do the same thing: close without saving.
        if (FIELD() == w.FEQ("?OK") || FIELD() == w.FEQ("?Cancel")) w.POST(Event::CloseWindow);
    }
    ui::undressWindow(w, dressing);
    w.CLOSE();
}

}  // namespace

void UpdateSales()
{
    // GLO_Request is cleared and GLO_Response starts at 2 before the access check, so every
    // refusal answers 2. Request 1 is refused with warning 19, request 3 removes with no window,
    // and any other request shows the disposal.
    const int request = model::GLO_Request;
    model::GLO_Request = 0;
    model::GLO_Response = 2;
    // The access right alone lets the form open; removal also needs the Ok right.
    const long rights = ui::allowed(ui::securedAs("UpdateSales"));
    if (!(rights & AccessRight)) {
        ui::accessMessage("AccessRestricted");
        return;
    }
    if (request == 1) {
        data::ShowWarningNoText(19);
        return;
    }
    // The six files stay held from here until UpdateSales returns, for both removal and view.
    SaleFiles files;
    model::GLO_Response = 2;
    if (request == 3) {
        // A removal rewrites asset records: it needs the form's Ok right too.
        if (!(rights & OkRight)) {
            ui::accessMessage("AccessRestricted");
            return;
        }
        model::GLO_Response = removeDisposal();
        return;
    }
    viewDisposal();
}

namespace {

// Indexes into a row's shown texts: the third and fourth columns.
constexpr std::size_t DescriptionColumn = 2, TypeColumn = 3;

// The description of the disposal's asset (its active record), read without
// disturbing the browse's error state; blank when the asset is gone.
std::string saleAssetDescription()
{
    // The GET below would overwrite the browse's error state, so the state is saved here and
    // restored afterwards.
    const ErrorState saved = currentErrorState();
    KeyedFile& assets = model::AssetMaster();
    assets.CLEAR();
    model::ASS().ASSET_NUM() = model::SAL().ASSET_NUM().str();
    model::ASS().INDICATOR() = " ";
    assets.GET(assets.KEY("ASS:ASS_NO"));
    const std::string description = ERRORCODE() == 0 ? CLIP(model::ASS().DESC().str()) : std::string();
    currentErrorState() = saved;
    return description;
}

}  // namespace

// Add runs the wizard; View and Remove the sale form.
static void saleFormOrWizard()
{
    // Request 1 comes from Add; View and Remove pass their request on to UpdateSales.
    if (model::GLO_Request == 1) SalesWizard();
    else UpdateSales();
}

const ui::BrowseDeclaration& salesBrowse()
{
    // Built once, on the first call, and shared by every later call.
    static const ui::BrowseDeclaration d = [] {
        ui::BrowseDeclaration b;
        b.procedureName = "BrowseSell";
        b.title = "Browse Sales";
        b.mdi = true;
        b.width = 540;
        b.secured = ui::securedAs(b.procedureName);
        b.primary = &model::Sales;
        b.otherFiles = {&model::AssetMaster};
        // Description and Type are filled per row: the description from the
        // disposal's asset, the type from the indicator.
        b.columns = {{"Asset No.", "SAL:ASSETNO", "@s8", 40},      {"", "SAL:SUBCODE", "@s5", 26},
                     {"Description", "SAL:ASSET_NUM", "@s35", 120}, {"Type", "SAL:INDICATOR", "@s8", 44},
                     {"Date", "SAL:DATE", "@d6", 44},              {"Prd", "SAL:PERIOD", "@n3", 18},
                     {"Qty Sold", "SAL:QTY", "@n-7.0", 36},        {"Cost Price", "SAL:COST_PRICE", "@n-15.2", 60},
                     {"Tax Cost", "SAL:TAX_COST", "@n-15.2", 60},   {"Proceeds", "SAL:PROCEEDS", "@n-15.2", 60}};
        b.rowTexts = [](std::vector<std::string>& shown) {
            shown[DescriptionColumn] = saleAssetDescription();
            // Any indicator other than "S" shows as Scrapped.
            shown[TypeColumn] = CLIP(shown[TypeColumn]) == "S" ? "Sold" : "Scrapped";
        };
        b.orders = {{"Tab 1", "SAL:ASSET_KEY", "SAL:ASSET_NUM", true, false, ui::StepFlags::Letters}};
        // No select button; Add, View and Remove all go through saleFormOrWizard.
        b.selectButton = false;
        b.form = &saleFormOrWizard;
        // Renames the Change button to View on opening and returns false so the frame still
        // handles every event.
        b.onEvent = [](ui::BrowseFrame& f) {
            if (EVENT() == Event::OpenWindow) f.window().setProp(f.window().FEQ("?Change"), Prop::Text, "&View");
            return false;
        };
        // The frame numbers its controls: sheet, tab, list, then Close,
        // Remove, View and Add.
        b.tips = {{1, "SHEET", "?CurrentTab"}, {2, "TAB", "?Tab1"},        {3, "LIST", "?Browse:1"},
                  {4, "BUTTON", "?Close"},     {5, "BUTTON", "?Delete:3"}, {6, "BUTTON", "?Change:3"},
                  {7, "BUTTON", "?AddWizard"}};
        return b;
    }();
    return d;
}

void BrowseSell() { runBrowse(salesBrowse()); }

}  // namespace reg
