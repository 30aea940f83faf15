// The sell/scrap wizard's pages and the sale form on the Qt back end
// offscreen, saved as PNG screenshots in the build directory.
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"
#include "tests/support/scratch_dir.h"

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/values/errors.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "register/sales_windows.h"
#include "register/sell_wizard.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

using namespace platform;

namespace {

std::vector<KeyedFile*> files()
{
    // The order must match names in SetUp, where the i-th file gets the i-th name; adding a file
    // needs a name at the same place in both lists.
    return {&model::AssetMaster(), &model::Control(),    &model::Variation(),  &model::TaxVariation(),
            &model::TaxOverides(), &model::Sales(),      &model::CostCentre(), &model::Department(),
            &model::Group()};
}

struct SalesQt : ::testing::Test, testsupport::QtScreens {
    testsupport::ScratchDir dir{"tarvel-sales-qt"};

    void SetUp() override
    {
        data::setUpgradeFileFunction([](KeyedFile&) {});
        const char* names[] = {"ASS_MAST.DAT", "CNTRL.DAT", "VAR_WRIT.DAT", "TXVAR_WR.DAT", "TXOVR_WR.DAT",
                               "SALES.DAT",    "COSTC.DAT", "DEPT.DAT",     "GROUPS.DAT"};
        // i walks names alongside files().
        int i = 0;
        for (KeyedFile* f : files()) {
            if (f->isOpen()) f->CLOSE();
            data::FileOpenCount(*f) = 0;
            f->setName(dir.file(names[i++]));
            f->CREATE();
        }
        // Only Control, AssetMaster and Group are written below; the other six files stay empty
        // after CREATE.
        data::FileUse control(model::Control()), assets(model::AssetMaster()), groups(model::Group());
        model::Control().CLEAR();
        model::CNT().YEAR_END() = DATE(6, 30, 2024);
        model::CNT().SAL_IND() = "E";
        model::Control().ADD();
        // Called only after the control record with its year end of 30 June 2024 has been added.
        engine::LoadFinancialYear();
        model::Group().CLEAR();
        // Group 4 is added so the asset's GROUP of 4 has a matching record.
        model::GRP().GRP_CODE() = 4;
        model::GRP().GRP_DESC() = "Vehicles";
        model::Group().ADD();
        model::AssetMaster().CLEAR();
        auto ass = model::ASS();
        // Three vans bought and depreciated from 1 September 2022 at 90000 book and tax cost, book
        // rate 20 and tax rate 25.
        ass.ASSETNO() = "VAN01";
        ass.DESC() = "Delivery vans";
        ass.GROUP() = 4;
        ass.QTY() = 3;
        ass.DEP_TYPE() = 1;
        ass.DEP_RATE() = 20;
        ass.TAX_TYPE() = 1;
        ass.TAX_RATE() = 25;
        ass.COST_PRICE() = 90000;
        ass.TAX_COST() = 90000;
        ass.DEPBEGDT() = DATE(9, 1, 2022);
        ass.TAXBEGDT() = DATE(9, 1, 2022);
        ass.BUYDATE() = DATE(9, 1, 2022);
        (void)engine::CalcBookDep();
        (void)engine::CalcTaxDep();
        // Book and tax depreciation run on the buffer before ADD, so whatever they write into it
        // is stored with the asset; their return values are dropped.
        model::AssetMaster().ADD();
        // Today is 15 December 2023, inside the financial year that ends 30 June 2024.
        model::Cur_Date = DATE(12, 15, 2023);
    }
    void TearDown() override { data::setUpgradeFileFunction(nullptr); }

    // From the sales browse's Insert to the wizard's disposal page, the
    // asset picked on the way, each window passed shot when asked. The
    // wizard; nullptr (and a failure) when a window on the way did not come.
    enum class Shots { None, Taken };
    Window* toDisposalPage(Shots shots)
    {
        // A shot is taken only when asked; a failed shot counts as a test failure but does not
        // stop the walk.
        const auto shot = [&](Window& w, const char* png) {
            if (shots == Shots::Taken) EXPECT_EQ(shoot(w, png), "");
        };
        runtime.START(reg::BrowseSell);
        settle();
        Window* browse = only("Browse Sales");
        // Each window on the way is checked with EXPECT rather than ASSERT, so a missing one
        // records the failure and the helper returns nullptr instead of leaving the test.
        EXPECT_NE(browse, nullptr);
        if (!browse) return nullptr;
        WindowInput(*browse).press(browse->FEQ("?Insert"));
        settle();
        Window* wizard = only("Sell / Scrap an Asset");
        EXPECT_NE(wizard, nullptr);
        if (!wizard) return nullptr;
        shot(*wizard, "sell_wizard_1_intro.png");
        WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
        settle();
        Window* picker = only("Select ..");
        EXPECT_NE(picker, nullptr);
        if (!picker) return nullptr;
        shot(*picker, "asset_picker.png");
        // Select takes the row the picker opens on; VAN01 is the only asset, so that is the one
        // chosen.
        WindowInput(*picker).press(picker->FEQ("?Select"));
        settle();
        // The wizard is shot again once the picker has closed, now showing the asset picked.
        shot(*wizard, "sell_wizard_2_asset.png");
        WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
        settle();
        return wizard;
    }
};

TEST_F(SalesQt, WizardPagesAndSaleFormAreShownAndSaved)
{
    Window* wizard = toDisposalPage(Shots::Taken);
    ASSERT_NE(wizard, nullptr);
    Window* browse = only("Browse Sales");
    ASSERT_NE(browse, nullptr);
    // One of the three vans, sold for 25000; each entry is accepted before the next is filled, so
    // the wizard has taken both values before the shot.
    WindowInput(*wizard).text(wizard->FEQ("?SAL:QTY"), "1");
    WindowInput(*wizard).accept(wizard->FEQ("?SAL:QTY"));
    WindowInput(*wizard).text(wizard->FEQ("?SAL:PROCEEDS"), "25000");
    WindowInput(*wizard).accept(wizard->FEQ("?SAL:PROCEEDS"));
    settle();
    EXPECT_EQ(shoot(*wizard, "sell_wizard_3_disposal.png"), "");
    WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
    settle();
    EXPECT_EQ(shoot(*wizard, "sell_wizard_4_summary.png"), "");
    // OK on the summary ends the wizard; the browse then holds the new sale for Change to open.
    WindowInput(*wizard).press(wizard->FEQ("?OK"));
    settle();
    EXPECT_EQ(only("Sell / Scrap an Asset"), nullptr);

    WindowInput(*browse).press(browse->FEQ("?Change"));
    settle();
    Window* form = only("View Sold / Scrapped Asset");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(shoot(*form, "sale_form_view.png"), "");
    WindowInput(*form).press(form->FEQ("?OK"));
    settle();
    // The browse is shot only after the view form is closed, so it shows the sale just saved.
    EXPECT_EQ(shoot(*browse, "sales_browse.png"), "");
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

// Quantity 1 taken, then typed over with "two" with real keys: Tab, a
// click on Next and one on Previous each refuse it as a numeric entry
// refuses text, with the keyboard back in the entry and the text selected
// for typing over; the summary of the 1 taken before is never shown and
// nothing is sold.
TEST_F(SalesQt, AQuantityTypedAsLettersIsRefusedOnTabNextAndPrevious)
{
    Window* wizard = toDisposalPage(Shots::None);
    ASSERT_NE(wizard, nullptr);
    Window* browse = only("Browse Sales");
    ASSERT_NE(browse, nullptr);
    // The wizard is activated and the quantity entry focused by hand, because the real key events
    // below go to the focused Qt widget, not through WindowInput.
    display.widgetOf(*wizard)->activateWindow();
    // The cast must yield a QLineEdit, since the checks below read its text and selection.
    auto* quantity = qobject_cast<QLineEdit*>(display.controlWidget(*wizard, wizard->FEQ("?SAL:QTY")));
    ASSERT_NE(quantity, nullptr);
    quantity->setFocus(Qt::TabFocusReason);
    settle();
    // A valid 1 is typed and tabbed out with no box shown first, so the later refusal rests on the
    // letters alone.
    testsupport::type(QStringLiteral("1"));
    testsupport::shortcutKey(Qt::Key_Tab);
    settle();
    ASSERT_EQ(testsupport::shownBox(), nullptr);
    quantity->setFocus(Qt::TabFocusReason);
    settle();
    testsupport::type(QStringLiteral("two"));
    // After each way of leaving: one box with the not-a-number text, answered OK; no second box;
    // both Qt's focus and the window's FOCUS back on the quantity with all of "two" selected; and
    // the wizard still on tab 3.
    const auto expectRefusedHere = [&](const char* after) {
        SCOPED_TRACE(after);
        QMessageBox* box = testsupport::shownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text().toStdString(), "\"two\" is not a number.");
        ASSERT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
        settle();
        EXPECT_EQ(testsupport::shownBox(), nullptr) << "told once";
        EXPECT_EQ(QApplication::focusWidget(), quantity);
        EXPECT_EQ(wizard->FOCUS(), wizard->FEQ("?SAL:QTY"));
        EXPECT_EQ(quantity->text().toStdString(), "two");
        EXPECT_EQ(quantity->selectedText().toStdString(), "two");
        EXPECT_EQ(wizard->CHOICE(wizard->FEQ("?CurrentTab")), 3) << "the disposal page stays";
    };
    testsupport::shortcutKey(Qt::Key_Tab);
    settle();
    expectRefusedHere("Tab");
    // Next and Previous get real mouse clicks on their widgets rather than WindowInput presses, so
    // each refusal is met the way a user would meet it.
    for (const char* button : {"?NextButton", "?PreviousButton"}) {
        testsupport::click(display.controlWidget(*wizard, wizard->FEQ(button)));
        settle();
        expectRefusedHere(button);
    }
    WindowInput(*wizard).press(wizard->FEQ("?Cancel"));
    settle();
    EXPECT_EQ(only("Sell / Scrap an Asset"), nullptr);
    // -1 marks a count never read; the count is taken on a runtime thread with Sales opened there,
    // and 0 means the 1 taken earlier was never sold.
    long sold = -1;
    runtime.START([&] {
        data::FileUse sales(model::Sales());
        sold = model::Sales().RECORDS();
    });
    settle();
    EXPECT_EQ(sold, 0);
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

}  // namespace
