// Every secured window of the table, opened headless as the program opens
// it (from Main's menu, from its browse or wizard, or by its procedure),
// opens the access editor on Ctrl+F8 with its own procedure key and rights
// string. The table is the program's own list, so a new secured window
// fails here until this test knows how to open it.
#include "admin/file_manager.h"
#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/register_settings.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/windows/message_box.h"
#include "register/group_defaults_wizard.h"
#include "register/method_forms.h"
#include "register/select_assets.h"
#include "reports/report_options.h"
#include "tests/support/classification_rows.h"
#include "tests/support/main_program.h"
#include "tests/support/main_reaches.h"
#include "ui/access.h"
#include "ui/secured_windows.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct SecuredWindows : testsupport::MainProgram {
    SecuredWindows() : MainProgram("tarvel-secured-windows") {}

    std::vector<std::string> edited;   // "key rights", one per editor opened

    void SetUp() override
    {
        MainProgram::SetUp();
        startWithScratchRegister("SWEEP");
        ui::setAccessEditor([this](const std::string& rights, const std::string& key) {
            edited.push_back(key + " " + rights);
        });
        // A year, a place for each table and one asset sold in part.
        onThread([] {
            data::FileUse control(model::Control()), assets(model::AssetMaster()), sales(model::Sales()),
                groups(model::Group()), centres(model::CostCentre()), departments(model::Department());
            testsupport::addClassificationRows(1);
            model::Control().CLEAR();
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::Control().ADD();
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "VAN01";
            model::ASS().DESC() = "Delivery van";
            model::ASS().QTY() = 1;
            model::AssetMaster().ADD();
            model::Sales().CLEAR();
            model::SAL().ASSET_NUM() = "VAN01";
            model::SAL().QTY() = 1;
            model::SAL().PERIOD() = 3;
            model::SAL().INDICATOR() = "X";
            model::Sales().ADD();
        });
        frame().activate();
    }
    void TearDown() override
    {
        ui::setAccessEditor(nullptr);
        MainProgram::TearDown();
    }
};

// How the test reaches each listed procedure's window, and the title that
// window shows. A procedure missing here fails the sweep.
struct Reach {
    const char* title;
    std::function<void(SecuredWindows&)> open;
};

std::map<std::string, Reach> reaches()
{
    using T = SecuredWindows;
    using testsupport::fromBrowse;
    const auto menu = testsupport::menuItem;
    const auto method = testsupport::methodForm;
    const auto defaults = [](void (*form)()) {
        return [form](T& t) {
            t.startWith(1, [form] {
                model::Defaults().CLEAR();
                form();
            });
        };
    };
    return {
        {"OpenAssetRegister", {"Open an Asset Register", menu("?OpenAssetRegister")}},
        {"CreateAssetRegister", {"Create an Asset Register", menu("?CreateAssetRegister")}},
        {"DeleteAssetRegister", {"Delete an Asset Register", menu("?DeleteAssetRegister")}},
        {"BrowseAssets", {"Browse Assets", menu("?BrowseAssets")}},
        {"UpdateAssetMaster", {"Adding an Asset", fromBrowse("?BrowseAssets", "Browse Assets", "?Insert")}},
        {"SelectAssets", {"Select Asset/s ...", [](T& t) { t.startWith(4, reg::SelectAssets); }}},
        {"BrowseSell", {"Browse Sales", menu("?BrowseSell")}},
        {"UpdateSales", {"View Sold / Scrapped Asset", fromBrowse("?BrowseSell", "Browse Sales", "?Change", 1)}},
        {"SalesWizard", {"Sell / Scrap an Asset", fromBrowse("?BrowseSell", "Browse Sales", "?Insert")}},
        {"BrowseTransfers", {"Browse Transfers", menu("?BrowseTransfers")}},
        {"TransferWizard", {"Transfer an Asset/s", fromBrowse("?BrowseTransfers", "Browse Transfers", "?AddWizard")}},
        {"BrowseCostCentres", {"Browse Cost Centres", menu("?BrowseCostCentres")}},
        {"UpdateCostCentres",
         {"Adding a Cost Centre", fromBrowse("?BrowseCostCentres", "Browse Cost Centres", "?Insert")}},
        {"BrowseDepartments", {"Browse Departments", menu("?BrowseDepartments")}},
        {"UpdateDepartments",
         {"Adding a Department", fromBrowse("?BrowseDepartments", "Browse Departments", "?Insert")}},
        {"BrowseGroups", {"Browse Groups", menu("?BrowseGroups")}},
        {"UpdateGroup", {"Adding a Group", fromBrowse("?BrowseGroups", "Browse Groups", "?Insert")}},
        {"SelectGroup", {"Select a Group", [](T& t) { t.startWith(4, reg::SelectGroup); }}},
        {"GroupDefaultsWizard", {"Reset Group defaults process ...", menu("?GroupDefaults")}},
        {"UpdateDefaults", {"Setting Defaults", defaults(reports::UpdateDefaults)}},
        {"UpdateDefaults2", {"Setting Defaults", defaults(reports::UpdateDefaults2)}},
        {"UpdateDefaults3", {"Setting Defaults", defaults(reports::UpdateDefaults3)}},
        {"UpdateDefaults4", {"Setting Defaults", defaults(reports::UpdateDefaults4)}},
        {"UpdateDefaults5", {"Setting Defaults", defaults(reports::UpdateDefaults5)}},
        {"SetupCompanyInfo", {"Company Settings Will Be Changed", menu("?CompanySettings")}},
        {"YearEWizard", {"Year end process ...", menu("?YearEnd")}},
        {"ShortYearEWizard", {"Short Year end process ...", menu("?ShortYearEnd")}},
        {"CallSuggestions", {"TARVEL Suggestions", menu("?Suggestions")}},
        {"Suggestions", {"Add Suggestions", fromBrowse("?Suggestions", "TARVEL Suggestions", "?Insert")}},
        {"VarWODep", {"Variable Write-off - (Book Value)", method(reg::VarWODep)}},
        {"TaxVarWODep", {"Variable Write - off - (Tax Value)", method(reg::TaxVarWODep)}},
        {"FileManager", {"File Manager", [](T& t) { t.startWith(0, admin::FileManager); }}},
        {"FileManager2", {"File Manager 2", menu("?FileManagement")}},
    };
}

// The transfer form never takes a key: it opens only to carry its refusal
// of a change or a removal, and closes when that is answered.
constexpr const char* RefusalOnly = "UpdateTransfer";

TEST_F(SecuredWindows, EveryListedWindowOpensTheAccessEditorForItsOwnKeyOnCtrlF8)
{
    const auto ways = reaches();
    for (const ui::SecuredWindow& listed : ui::securedWindows()) {
        SCOPED_TRACE(listed.procedure);
        if (std::string(listed.procedure) == RefusalOnly) continue;
        const auto way = ways.find(listed.procedure);
        ASSERT_NE(way, ways.end()) << "a secured window this test cannot open";
        way->second.open(*this);
        ASSERT_FALSE(user.messageWaiting()) << user.message().text;
        ASSERT_TRUE(user.hasWindow(way->second.title)) << ::testing::PrintToString(user.titles());
        edited.clear();
        user.window(way->second.title).key(Key::CtrlF8);
        EXPECT_EQ(edited, std::vector<std::string>{std::string(listed.procedureKey) + " " +
                                                   ui::paddedRights(listed.rights, listed.rightCount)});
        closeAllButMain();
        frame().activate();
    }
    EXPECT_EQ(ui::securedWindows().size(), ways.size() + 1) << "the sweep knows a window the table lacks";
}

// A rights check under a key that no listed window uses is a window left
// out of the table: it fails at once rather than run without its editor.
TEST(SecuredWindowTable, AKeyNoWindowListsIsRefusedAndEachRowIsOneOfTheThreeShapes)
{
    EXPECT_THROW(ui::allowed("SomeNewWindow"), std::invalid_argument);
    EXPECT_THROW(ui::securedAs("SomeNewWindow"), std::invalid_argument);
    EXPECT_EQ(ui::allowed("TipWindow", ui::SupervisorOnly), ui::AllRights) << "a Supervisor-only check is no window's";
    std::map<std::string, std::string> rightsOfKey;
    for (const ui::SecuredWindow& w : ui::securedWindows()) {
        SCOPED_TRACE(w.procedure);
        const ui::Secured s = ui::securedAs(w.procedure);
        EXPECT_EQ(s.procedureKey, w.procedureKey);
        EXPECT_EQ(std::count(s.rightsString.begin(), s.rightsString.end(), '|'), 31) << s.rightsString;
        const std::string names = w.rights;
        if (std::string(w.procedureKey) != "FileManager")
            EXPECT_TRUE(names == "Access|Ok" || names == "Access|Select" || names == "Access|Select|Insert|Change|Delete");
        const auto [it, first] = rightsOfKey.emplace(w.procedureKey, s.rightsString);
        EXPECT_EQ(it->second, s.rightsString) << "one key, one set of rights";
    }
}

}  // namespace
