// Every option window and every browse reached from Main's menus reads
// as it is meant to, in the Qt program offscreen with its real fonts, in
// the plain look and under each shipped style: no two texts run into each
// other and none is cut off by its control. The register holds a sale and
// a scrapping, so the sales browse shows both kinds, and descriptions as
// long as their fields.
#include "tests/support/main_qt.h"
#include "tests/support/opened_windows.h"
#include "tests/support/window_faults.h"

#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_shown_text.h"
#include "platform/values/dates.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "ui/window_styler.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>

using namespace platform;

namespace {

// A way from the frame's menu to a window: the menu item, then the radio
// chosen in the chooser it opens (0: the window the item opens is checked).
struct Route {
    const char* item;
    int choice = 0;
};

const Route Routes[] = {
    {"?BrowseAssets"},         {"?BrowseCostCentres"},    {"?BrowseDepartments"},    {"?BrowseGroups"},
    {"?BrowseSell"},           {"?BrowseTransfers"},      {"?TaxOverides"},          {"?ReportAssetListing"},
    {"?ReportDepreciation"},   {"?ReportDepreciation", 1}, {"?ReportDepreciation", 2}, {"?ReportDepreciation", 3},
    {"?ReportDepreciation", 4}, {"?ReportLabels"},         {"?ReportMovements"},      {"?ReportMovements", 1},
    {"?ReportMovements", 2},   {"?ReportMovements", 3},   {"?ReportMovements", 4},   {"?ReportMovements", 5},
    {"?ReportPhysicalLocation"}, {"?ReportReplacement"},  {"?ReportSummary"},        {"?Export"},
    {"?Suggestions"},          {"?FileManagement"},
};

struct WindowReadability : testsupport::MainOnQt {
    WindowReadability() : MainOnQt("tarvel-window-readability-qt") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start(fillRegister));
        model::Cur_Date = DATE(8, 10, 2025);
        model::GLO_YearStart = DATE(3, 1, 2025);
        registerShown();
    }
    void TearDown() override
    {
        if (frame) {
            WindowInput(*frame).press(frame->FEQ("?Exit"));
            settle(40);
        }
        ui::windowStyler() = ui::WindowStyler{};
        MainOnQt::TearDown();
    }

    // Descriptions as long as their fields, a sale and a scrapping.
    static void fillRegister()
    {
        data::FileUse control(model::Control()), assets(model::AssetMaster()), centres(model::CostCentre()),
            departments(model::Department()), groups(model::Group()), sales(model::Sales());
        model::Control().CLEAR();
        model::CNT().COY_NAME() = "Demo Company";
        model::CNT().YEAR_END() = DATE(2, 28, 2026);
        model::Control().ADD();
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::GRP().GRP_DESC() = "Plant and Machinery Halls";
        model::Group().ADD();
        model::CostCentre().CLEAR();
        model::COS().CC_CODE() = 1;
        model::COS().CC_DESC() = "Head Office Administration";
        model::CostCentre().ADD();
        model::Department().CLEAR();
        model::DEP().DP_CODE() = 1;
        model::DEP().DP_DESC() = "Workshops and Maintenance";
        model::Department().ADD();
        for (const char* number : {"A100", "A200"}) {
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = number;
            model::ASS().DESC() = "Delivery vehicle with refrigerated";
            model::ASS().GROUP() = 1;
            model::ASS().COSTCNTRNO() = 1;
            model::ASS().DEPTNO() = 1;
            model::ASS().QTY() = Decimal(2);
            model::ASS().COST_PRICE() = Decimal(125000);
            model::ASS().TAX_COST() = Decimal(125000);
            model::ASS().BUYDATE() = DATE(4, 1, 2025);
            model::AssetMaster().ADD();
        }
        for (const auto& [number, kind] : {std::pair{"A100", "S"}, std::pair{"A200", "X"}}) {
            model::Sales().CLEAR();
            model::SAL().ASSETNO() = number;
            model::SAL().INDICATOR() = kind;
            model::SAL().PERIOD() = 6;
            model::SAL().DATE() = DATE(8, 10, 2025);
            model::SAL().QTY() = Decimal(1);
            model::SAL().COST_PRICE() = Decimal(62500);
            model::SAL().TAX_COST() = Decimal(62500);
            model::SAL().PROCEEDS() = Decimal(40000);
            model::Sales().ADD();
        }
    }

    std::set<Window*> openNow() const { return testsupport::openWindowsNow(runtime); }
    std::vector<Window*> openedSince(const std::set<Window*>& before) const
    {
        return testsupport::windowsOpenedSince(runtime, before);
    }
    // What is hard to read in the windows each route opens, one line each;
    // each window saved as a screenshot named from `shots`.
    std::string faultsOnEveryRoute(const std::string& shots)
    {
        std::string found;
        for (const Route& route : Routes) {
            const auto before = openNow();
            WindowInput(*frame).press(frame->FEQ(route.item));
            settle(40);
            auto opened = openedSince(before);
            const Window* chooser = nullptr;
            if (route.choice > 0 && !opened.empty()) {
                chooser = opened.back();
                Window& w = *opened.back();
                WindowInput(w).radio(w.FEQ("?Loc:Option:Radio" + std::to_string(route.choice)));
                WindowInput(w).press(w.FEQ("?OkButton"));
                settle(40);
                opened = openedSince(before);
            }
            std::string name = std::string(route.item) + (route.choice ? " " + std::to_string(route.choice) : "");
            if (opened.empty()) found += name + ": no window\n";
            // The windows the way opened; a chooser is checked on its own way.
            for (Window* w : opened) {
                if (w == chooser) continue;
                const std::string title = name + " [" + w->data().title + "]";
                found += testsupport::readingFaults(title, display.widgetOf(*w));
                std::string file = shots + name + "-" + w->data().title + ".png";
                std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(c) && c != '.'; }, '_');
                EXPECT_EQ(shoot(*w, file), "");
            }
            closeAll(before);
        }
        return found;
    }
    // Closes the windows, the last opened first, until none of them is left.
    void closeAll(const std::set<Window*>& before)
    {
        for (int round = 0; round < 10; ++round) {
            auto opened = openedSince(before);
            if (opened.empty()) return;
            WindowInput(*opened.back()).close();
            settle(40);
        }
    }
};

TEST_F(WindowReadability, OptionWindowsAndBrowsesShowTheirTextsApartAndWhole)
{
    EXPECT_EQ(faultsOnEveryRoute("readability"), "");
}

// The shipped styles dress the windows in their colours, wallpapers and
// button pictures: every text still shows whole and apart under each.
TEST_F(WindowReadability, UnderEveryShippedStyleToo)
{
    const std::string resources = TARVEL_TEST_BINARY_DIR "/../app/resources/";
    for (const char* style : {"stylepas.ini", "styletur.ini"}) {
        SCOPED_TRACE(style);
        ASSERT_TRUE(std::filesystem::is_regular_file(resources + style));
        ui::startStyling(style, 24, resources);
        // The option windows are dressed as type 4: their wallpaper is the style's picture.
        ASSERT_TRUE(std::filesystem::is_regular_file(ui::windowStyler().WALLPAPER[4])) << "the style's own";
        EXPECT_EQ(faultsOnEveryRoute(std::string("readability-") + style), "");
    }
}

// The export's completion names the file it wrote, however long its path:
// the window grows to show it whole.
TEST_F(WindowReadability, ExportCompletionShowsTheWrittenPathWhole)
{
    const std::string deep = home.file("Kowhai Engineering Holdings Limited/Fixed Asset Registers/KOWHAI");
    std::filesystem::create_directories(deep);
    model::GLO_RegisterPath = deep;
    const auto before = openNow();
    WindowInput(*frame).press(frame->FEQ("?Export"));
    settle(40);
    // A first export asks for its defaults: they are saved as they stand.
    Window* defaults = only("Setting Defaults");
    ASSERT_NE(defaults, nullptr);
    WindowInput(*defaults).press(defaults->FEQ("?OK"));
    settle(40);
    QAbstractButton* yes = nullptr;
    for (int round = 0; round < 1000 && !yes; ++round) {
        settle(1);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                for (QAbstractButton* b : box->buttons())
                    if (b->property("answer").toInt() == Button::Yes) yes = b;
    }
    ASSERT_NE(yes, nullptr);
    yes->click();
    settle(40);
    Window* options = only("Export Options");
    ASSERT_NE(options, nullptr);
    WindowInput(*options).press(options->FEQ("?OkButton"));
    // The export runs in timer slices until its completion window opens.
    Window* done = nullptr;
    for (int round = 0; round < 100000 && !done; ++round) {
        settle(1);
        for (Window* w : openedSince(before))
            if (w->FEQ("?Written")) done = w;
    }
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(testsupport::readingFaults("Export completion", display.widgetOf(*done)), "");
    EXPECT_EQ(shoot(*done, "readability_export_completion.png"), "");
    WindowInput(*done).press(done->FEQ("?Ok"));
    settle(40);
    closeAll(before);
}

}  // namespace
