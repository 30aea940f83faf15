/*
 * Builds Main's one table of actions, holding each menu item and toolbar button with its control
 * number, name, thread, treatment of other windows, register use and procedure, and derives the
 * menu bar and toolbar declarations from it. The table is built once, on first use, and stays in a
 * function-local static. Lookups walk it by control number. setMainProcedure replaces procedures
 * in place, so later lookups and calls see the new ones. Buttons hold no procedure of their own:
 * procedureOf follows sameAs to their menu item.
 */
#include "shell/main_menu.h"

#include "admin/file_manager.h"
#include "model/globals.h"

#include "platform/windows/control.h"
#include "platform/windows/keycodes.h"
#include "register/asset_form.h"
#include "register/group_defaults_wizard.h"
#include "register/sales_windows.h"
#include "register/tax_overrides.h"
#include "register/transfer_windows.h"
#include "reports/export_window.h"
#include "reports/report_options.h"
#include "reports/report_request.h"
#include "reports/view_asset_queue.h"
#include "shell/company_info_report.h"
#include "shell/company_settings.h"
#include "shell/data_backup.h"
#include "shell/register_operations.h"
#include "register/classification_tables.h"
#include "register/code_renumbering.h"
#include "ui/password_change.h"
#include "ui/preferences.h"
#include "ui/recalculation_progress.h"
#include "ui/security_session.h"
#include "ui/small_windows.h"
#include "ui/suggestion_windows.h"
#include "ui/year_end_wizard.h"

#include "security/logged_in.h"
#include "security/login_windows.h"
#include "security/user_windows.h"

namespace shell {

using namespace platform;

namespace {

// Entries give their fields in MainAction's order: feq, name, runsOn, others, registerUse,
// afterRegister, procedure and, for buttons, sameAs. The frame-handled items (-7, -9, -52) and
// every button have an empty procedure here.
std::vector<MainAction> makeActions()
{
    // Whatever closes the other windows lets no typed change go with them.
    constexpr OtherWindows closeOthers = OtherWindows::ClosedUnlessAChangeIsHeld, keepOthers = OtherWindows::Kept;
    // Whatever changes the register as it runs waits for no run that holds it.
    constexpr RegisterUse changes = RegisterUse::Changes, leaves = RegisterUse::Leaves;
    // thenAfterRegister is set only on delete (-4) and close (-5), both called on Main's own
    // thread, so the after-register step follows them.
    constexpr bool thenAfterRegister = true, noAfter = false;
    // Menu items come first and buttons last, and mainActions hands them out in this order.
    return {
        {-2, "?OpenAssetRegister", RunsOn::NewThread, closeOthers, leaves, noAfter, OpenAssetRegister},
        {-3, "?CreateAssetRegister", RunsOn::NewThread, closeOthers, leaves, noAfter, CreateAssetRegister},
        {-4, "?DeleteAssetRegister", RunsOn::MainThread, closeOthers, leaves, thenAfterRegister,
         DeleteAssetRegister},
        {-5, "?CloseAssetRegister", RunsOn::MainThread, closeOthers, leaves, thenAfterRegister, CloseAssetRegister},
        {-6, "?FileManagement", RunsOn::NewThread, closeOthers, leaves, noAfter, [] {
             // The branch is taken each time the action runs, not when the table is built. With
             // GLO_RegisterOpen equal to "Y" FileManager2 opens; with any other value FileManager
             // opens.
             if (model::GLO_RegisterOpen == "Y") admin::FileManager2();
             else admin::FileManager();
         }},
        {-7, "?PrintSetup", RunsOn::Frame, keepOthers, leaves, noAfter, {}},
        {-8, "?ViewAssetQueue", RunsOn::NewThread, keepOthers, leaves, noAfter, reports::ViewAssetQueue},
        {-9, "?Exit", RunsOn::Frame, keepOthers, leaves, noAfter, {}},
        {-11, "?BrowseAssets", RunsOn::NewThread, keepOthers, leaves, noAfter, reg::BrowseAssets},
        {-12, "?BrowseCostCentres", RunsOn::NewThread, keepOthers, leaves, noAfter, reg::BrowseCostCentres},
        {-13, "?BrowseDepartments", RunsOn::NewThread, keepOthers, leaves, noAfter, reg::BrowseDepartments},
        {-14, "?BrowseGroups", RunsOn::NewThread, keepOthers, leaves, noAfter, reg::BrowseGroups},
        {-15, "?BrowseSell", RunsOn::NewThread, keepOthers, leaves, noAfter, reg::BrowseSell},
        {-16, "?BrowseTransfers", RunsOn::NewThread, keepOthers, leaves, noAfter, reg::BrowseTransfers},
        {-18, "?ReportAssetListing", RunsOn::NewThread, keepOthers, leaves, noAfter, reports::ReportOptions1},
        {-19, "?ReportCompanyInfo", RunsOn::NewThread, keepOthers, leaves, noAfter, CompanyInfoRep},
        {-20, "?ReportDepreciation", RunsOn::NewThread, keepOthers, leaves, noAfter, reports::DepreciationMask},
        {-21, "?ReportLabels", RunsOn::NewThread, keepOthers, leaves, noAfter, reports::LabelsMask3},
        {-22, "?ReportMovements", RunsOn::NewThread, keepOthers, leaves, noAfter, reports::MovementsMask},
        {-23, "?ReportPhysicalLocation", RunsOn::NewThread, keepOthers, leaves, noAfter, reports::ReportOptions7},
        {-24, "?ReportReplacement", RunsOn::NewThread, keepOthers, leaves, noAfter,
         [] {
             // The global is set to 1 on the report's new thread just before ReplacementReport
             // starts, and nothing here sets it back afterwards.
             reports::GLO_ShowCostChoice = 1;
             reports::ReplacementReport();
         }},
        {-25, "?ReportSummary", RunsOn::NewThread, keepOthers, leaves, noAfter, reports::ReportOptions9},
        {-27, "?CompanySettings", RunsOn::NewThread, keepOthers, changes, noAfter, CompanySettings},
        {-28, "?Preferences", RunsOn::NewThread, keepOthers, leaves, noAfter, ui::Preferences},
        {-29, "?YearEnd", RunsOn::NewThread, keepOthers, changes, noAfter, ui::YearEWizard},
        {-31, "?AccessControl", RunsOn::MainThread, keepOthers, leaves, noAfter, ui::AccessControl},
        {-32, "?Export", RunsOn::NewThread, keepOthers, leaves, noAfter, reports::Export},
        {-33, "?Suggestions", RunsOn::NewThread, keepOthers, leaves, noAfter, ui::CallSuggestions},
        {-34, "?Backup", RunsOn::NewThread, closeOthers, leaves, noAfter, MakeBackup},
        {-35, "?Restore", RunsOn::NewThread, keepOthers, leaves, noAfter, ui::RestoreInfo},
        {-36, "?SortCostCentres", RunsOn::NewThread, keepOthers, changes, noAfter, reg::ResortCostCentres},
        {-37, "?SortDepartments", RunsOn::NewThread, keepOthers, changes, noAfter, reg::ResortDepartments},
        {-38, "?SortGroups", RunsOn::NewThread, keepOthers, changes, noAfter, reg::ResortGroups},
        {-39, "?RecalculateDepreciation", RunsOn::MainThread, keepOthers, changes, noAfter, ui::RecalculateDepreciation},
        {-40, "?GroupDefaults", RunsOn::NewThread, keepOthers, changes, noAfter, reg::GroupDefaultsWizard},
        {-41, "?TaxOverides", RunsOn::NewThread, keepOthers, leaves, noAfter, reg::BrowseTaxOverides},
        {-42, "?ShortYearEnd", RunsOn::NewThread, keepOthers, changes, noAfter, ui::ShortYearEWizard},
        {-44, "?ChangePassword", RunsOn::MainThread, keepOthers, leaves, noAfter, [] { security::ds_changepassword(ui::currentApplication()); }},
        {-46, "?WhosLoggedOn", RunsOn::MainThread, keepOthers, leaves, noAfter, [] { security::ds_CurrentlyLoggedIn(0, 0); }},
        {-47, "?BrowseOperators", RunsOn::MainThread, keepOthers, leaves, noAfter, [] { security::ds_operatorbrowse(ui::currentApplication()); }},
        {-49, "?AboutTarvel", RunsOn::MainThread, keepOthers, leaves, noAfter, ui::Help_AboutScreen},
        {-50, "?Support", RunsOn::NewThread, keepOthers, leaves, noAfter, ui::Help_Support},
        {-51, "?DebugInfo", RunsOn::NewThread, keepOthers, leaves, noAfter, ui::Help_DebugInfo},
        {-52, "?Website", RunsOn::Frame, keepOthers, leaves, noAfter, {}},
        // The toolbar: the same procedures as their menu items.
        {-53, "?Button1", RunsOn::NewThread, closeOthers, leaves, noAfter, {}, -2},
        {-54, "?Button2", RunsOn::NewThread, keepOthers, leaves, noAfter, {}, -11},
        {-55, "?Button3", RunsOn::NewThread, keepOthers, leaves, noAfter, {}, -15},
        {-56, "?Button4", RunsOn::NewThread, keepOthers, leaves, noAfter, {}, -16},
        {-61, "?Button7", RunsOn::NewThread, keepOthers, leaves, noAfter, {}, -25},
        {-62, "?Button6", RunsOn::NewThread, keepOthers, leaves, noAfter, {}, -20},
    };
}

// Mutable access stays inside this file, so only setMainProcedure changes entries after the table
// is built.
std::vector<MainAction>& actions()
{
    // The static is initialised on the first call only, and the language makes that initialisation
    // run once even if threads race to it. No code here resizes the vector, so pointers from
    // mainAction stay valid for the program's life.
    static std::vector<MainAction> table = makeActions();
    return table;
}

}  // namespace

// Gives a read-only view of the whole table in declaration order.
const std::vector<MainAction>& mainActions() { return actions(); }

// Returns the first entry with that number, or nullptr when none has it, for example -1 (the File
// menu) or -57 (a toolbar image).
const MainAction* mainAction(int feq)
{
    for (const auto& a : actions())
        if (a.feq == feq) return &a;
    return nullptr;
}

const std::function<void()>& procedureOf(const MainAction& action)
{
    // A button's sameAs names its menu item, so -53 runs -2's OpenAssetRegister. The lookup is
    // dereferenced without a check, so every sameAs must name an entry in the table. The returned
    // reference points into the static table and is fetched at each call, so it reflects later
    // replacements.
    return action.sameAs ? mainAction(action.sameAs)->procedure : action.procedure;
}

void setMainProcedure(int feq, std::function<void()> procedure)
{
    // Each entry with that number is replaced. A number with no entry changes nothing and reports
    // nothing. Buttons pick up their menu item's new procedure through procedureOf.
    for (auto& a : actions())
        if (a.feq == feq) a.procedure = std::move(procedure);
}

ControlSpec mainMenuBar()
{
    // item dereferences mainAction's result, so every number passed to it must have a table entry.
    // Menu numbers (-1, -10, -17, -26, -30, -43) and the separator's -45 are set directly and need
    // none.
    const auto item = [](int feq, const char* text) {
        return ITEM(text).number(feq).name(mainAction(feq)->name);
    };
    // The Edit, Reports, Setup and Tools menus are numbered -10, -17, -26 and -30, which fall
    // within MainFeq's register-menu range. The Help menu gets no number.
    return MENUBAR({
        MENU("&File", {item(-2, "&Open Asset Register"), item(-3, "&Create Asset Register"),
                       item(-4, "&Delete Asset Register"), item(-5, "C&lose Asset Register"), SEPARATOR(),
                       item(-6, "&File Management"), item(-7, "P&rint Setup...").msg("Setup Printer"), SEPARATOR(),
                       item(-8, "View AssetQueue").key(Key::F3).hide(),
                       item(-9, "E&xit").msg("Exit this application")})
            .number(-1),
        MENU("&Edit", {item(-11, "&Assets"), item(-12, "&Cost Centres"), item(-13, "&Departments"),
                       item(-14, "&Groups"), SEPARATOR(), item(-15, "&Sell/Scrap"), item(-16, "&Transfer")})
            .number(-10),
        MENU("&Reports", {item(-18, "&Asset Listing"), item(-19, "&Company Information"),
                          item(-20, "&Depreciation..."), item(-21, "&Labels"), item(-22, "&Movements..."),
                          item(-23, "&Physical Location"), item(-24, "&Replacement/Insurance"),
                          item(-25, "&Summary")})
            .number(-17),
        MENU("Set&up", {item(-27, "&Company Information"), item(-28, "&Preferences"), SEPARATOR(),
                        item(-29, "&Year End")})
            .number(-26),
        MENU("&Tools", {item(-31, "&Access Control"), item(-32, "&Export"), item(-33, "&Suggestions"), SEPARATOR(),
                        item(-34, "&Backup"), item(-35, "&Restore"), SEPARATOR(), item(-36, "Sort Cost Centres"),
                        item(-37, "Sort Departments"), item(-38, "Sort Groups"), SEPARATOR(),
                        item(-39, "Recalculate Depreciation"), item(-40, "Re-apply Group &Defaults"),
                        item(-41, "Tax Depreciation Overides")
                            .msg("List of assets that are set not Depreciate for Full Year in First Year"),
                        item(-42, "Short &Year End")})
            .number(-30),
        MENU("&Security", {item(-44, "Change &Password"), SEPARATOR().number(-45), item(-46, "&Who's Logged on"),
                           item(-47, "Browse &Operators")})
            .number(-43),
        MENU("&Help", {item(-49, "&About Tarvel"), item(-50, "&Support"), item(-51, "&Debug Info"),
                       item(-52, "Go to Tarvel &Website")})
            .msg("Windows Help"),
    });
}

ControlSpec mainToolbar()
{
    const auto button = [](int feq, const char* icon, const char* status, const char* tip) {
        // Buttons have empty text and are identified by icon, status message and tip. Their names
        // come from the table, so each button number needs an entry there.
        return BUTTON("").number(feq).name(mainAction(feq)->name).icon(icon).msg(status).tip(tip).flat();
    };
    // Positions are x, y, width and height. The buttons are 20 by 18 and sit 22 apart (2, 24, 46,
    // 68, then 232, 254). The three images and the version string -58 lie between them and have no
    // table entries.
    return TOOLBAR({
               button(-53, "BIGOPN.ICO", "Opens an Asset Register", "Opens an Asset Register").at(2, 2, 20, 18),
               button(-54, "ASSET.ICO", "View screen for Assets", "Browse Assets").at(24, 2, 20, 18),
               button(-55, "SALES.ICO", "Sell or Scrap an Asset", "Sell or Scrap an Asset").at(46, 2, 20, 18),
               button(-56, "TRANSFER.ICO", "Transfer an Asset", "Transfer an Asset").at(68, 2, 20, 18),
               IMAGE("TARVEL.BMP").number(-57).name("?Image6").at(96, 2, 20, 18),
               STRING("").number(-58).at(120, 6, 60, 10).font("AmerType Md BT", 10),
               IMAGE("TARVEL.BMP").number(-59).name("?Image1:2").at(184, 2, 20, 18),
               IMAGE("TARVEL.BMP").number(-60).name("?Image1").at(206, 2, 20, 18),
               button(-61, "SUMMARY.ICO", "Summary Report", "Summary Report").at(232, 2, 20, 18),
               button(-62, "DEPR.ICO", "Depreciation Reports", "Depreciation Reports").at(254, 2, 20, 18),
           })
        .at(0, 0, 500, 22);
}

}  // namespace shell
