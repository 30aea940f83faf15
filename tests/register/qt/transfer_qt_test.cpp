// The transfer wizard, the ticking list and the transfers browse on the Qt
// back end offscreen, saved as PNG screenshots in the build directory; the
// new code of a part transferred is typed straight into its window.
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
#include "platform/qt/qt_display.h"
#include "platform/values/errors.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "register/transfer_windows.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTableView>
#include <QWidget>

using namespace platform;

namespace {

std::vector<KeyedFile*> files()
{
    // Ten files, in the same order as names in SetUp, where the i-th file gets the i-th name.
    return {&model::AssetMaster(), &model::Control(),    &model::Variation(),  &model::TaxVariation(),
            &model::TaxOverides(), &model::Sales(),      &model::CostCentre(), &model::Department(),
            &model::Group(),       &model::Transfer()};
}

struct TransferQt : ::testing::Test, testsupport::QtScreens {
    testsupport::ScratchDir dir{"tarvel-transfer-qt"};

    void SetUp() override
    {
        data::setUpgradeFileFunction([](KeyedFile&) {});
        const char* names[] = {"ASS_MAST.DAT", "CNTRL.DAT", "VAR_WRIT.DAT", "TXVAR_WR.DAT", "TXOVR_WR.DAT",
                               "SALES.DAT",    "COSTC.DAT", "DEPT.DAT",     "GROUPS.DAT",   "TRANSFER.DAT"};
        int i = 0;
        for (KeyedFile* f : files()) {
            if (f->isOpen()) f->CLOSE();
            data::FileOpenCount(*f) = 0;
            f->setName(dir.file(names[i++]));
            f->CREATE();
        }
        // Control, AssetMaster, Department and CostCentre are the only files written below; the
        // rest start empty.
        data::FileUse control(model::Control()), assets(model::AssetMaster()), deps(model::Department()),
            ccs(model::CostCentre());
        model::Control().CLEAR();
        model::CNT().YEAR_END() = DATE(6, 30, 2024);
        model::Control().ADD();
        engine::LoadFinancialYear();
        // Departments 1 and 2 and cost centres 10 and 20: the From and To places the wizard moves
        // between.
        for (auto [code, name] : {std::pair{1, "Head office"}, std::pair{2, "Branch in town"}}) {
            model::Department().CLEAR();
            model::DEP().DP_CODE() = code;
            model::DEP().DP_DESC() = name;
            model::Department().ADD();
        }
        for (auto [code, name] : {std::pair{10, "Administration"}, std::pair{20, "Sales floor"}}) {
            model::CostCentre().CLEAR();
            model::COS().CC_CODE() = code;
            model::COS().CC_DESC() = name;
            model::CostCentre().ADD();
        }
        // n is incremented before use, so the codes run OF01 to OF04; each has quantity 2 in
        // department 1 and cost centre 10, so any of them can move from the first place to the
        // second.
        int n = 0;
        for (const char* desc : {"Office desks", "Filing cabinets", "Delivery van", "Photocopier"}) {
            model::AssetMaster().CLEAR();
            auto ass = model::ASS();
            ass.ASSETNO() = "OF0" + std::to_string(++n);
            ass.DESC() = desc;
            ass.DEPTNO() = 1;
            ass.COSTCNTRNO() = 10;
            ass.QTY() = 2;
            ass.TAX_TYPE() = 1;
            ass.COST_PRICE() = 5000;
            model::AssetMaster().ADD();
        }
        model::Cur_Date = DATE(12, 15, 2023);
    }
    void TearDown() override { data::setUpgradeFileFunction(nullptr); }

    // The transfer wizard on its last page, added from the transfers list
    // (held in browse), with the first asset picked to move from the first
    // department and cost centre to the second; nullptr when a window on
    // the way did not open.
    Window* browse = nullptr;
    // Sets the browse member as it goes, so the tests can close the list afterwards.
    Window* lastPageWithFirstAsset()
    {
        runtime.START(reg::BrowseTransfers);
        settle();
        browse = only("Browse Transfers");
        if (!browse) return nullptr;
        WindowInput(*browse).press(browse->FEQ("?AddWizard"));
        settle();
        Window* wizard = only("Transfer an Asset/s");
        if (!wizard) return nullptr;
        WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
        settle();
        // Row 1 in each From list and row 2 in each To list: department 1 to 2 and cost centre 10
        // to 20, as the combo check in the first test confirms.
        for (auto [list, row] :
             {std::pair{"?Loc:FrmDept", 1}, {"?Loc:FrmCc", 1}, {"?Loc:ToDept", 2}, {"?Loc:ToCc", 2}})
            WindowInput(*wizard).row(wizard->FEQ(list), row);
        settle();
        WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
        settle();
        WindowInput(*wizard).press(wizard->FEQ("?SelectSingle"));
        settle();
        Window* picker = only("Select ..");
        if (!picker) return nullptr;
        // Row 1 of the picker is OF01, one of two office desks.
        WindowInput(*picker).row(picker->FEQ("?Browse:1"), 1);
        WindowInput(*picker).press(picker->FEQ("?Select"));
        settle();
        WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
        settle();
        return wizard;
    }
    // Answers the message box on show; its text.
    QString answerBox()
    {
        // Takes the last visible message box among the top-level widgets, reads its text and
        // clicks its first button; an empty string means no box was shown, which the tests use to
        // check that none came.
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        if (!box) return {};
        const QString text = box->text();
        box->buttons().front()->click();
        settle();
        return text;
    }
};

TEST_F(TransferQt, WizardTickedListAndBrowseAreShownAndSaved)
{
    runtime.START(reg::BrowseTransfers);
    settle();
    Window* browse = only("Browse Transfers");
    ASSERT_NE(browse, nullptr);
    // The From and To groups take a second heading row.
    auto* view = qobject_cast<QTableView*>(display.widgetOf(*browse)->findChild<QTableView*>());
    ASSERT_NE(view, nullptr);
    // Integer arithmetic: with a default row height of 20 the header must be over 30, so one
    // heading row is not enough to pass.
    EXPECT_GT(view->horizontalHeader()->height(), view->verticalHeader()->defaultSectionSize() * 3 / 2);

    WindowInput(*browse).press(browse->FEQ("?AddWizard"));
    settle();
    Window* wizard = only("Transfer an Asset/s");
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(shoot(*wizard, "transfer_wizard_1_intro.png"), "");
    WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
    settle();
    WindowInput(*wizard).row(wizard->FEQ("?Loc:FrmDept"), 1);
    WindowInput(*wizard).row(wizard->FEQ("?Loc:FrmCc"), 1);
    WindowInput(*wizard).row(wizard->FEQ("?Loc:ToDept"), 2);
    WindowInput(*wizard).row(wizard->FEQ("?Loc:ToCc"), 2);
    settle();
    EXPECT_EQ(shoot(*wizard, "transfer_wizard_2_places.png"), "");
    QStringList chosen;
    // The four combos are read in the order findChildren gives them, which the expectation takes
    // as From department, To department, From cost centre, To cost centre, not the order they were
    // set in.
    for (QComboBox* cb : display.widgetOf(*wizard)->findChildren<QComboBox*>()) chosen << cb->currentText();
    EXPECT_EQ(chosen, (QStringList{"Head office", "Branch in town", "Administration", "Sales floor"}));
    WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
    settle();
    EXPECT_EQ(shoot(*wizard, "transfer_wizard_3_assets.png"), "");
    WindowInput(*wizard).press(wizard->FEQ("?SelectMultiple"));
    settle();
    Window* list = only("Select Asset/s ...");
    ASSERT_NE(list, nullptr);
    // Rows 1 and 3 are ticked one at a time, with a settle after each; two ticked rows give the
    // two transfers counted at the end.
    WindowInput(*list).row(list->FEQ("?Browse:1"), 1);
    settle();
    WindowInput(*list).row(list->FEQ("?Browse:1"), 3);
    settle();
    EXPECT_EQ(shoot(*list, "select_assets_ticked.png"), "");
    WindowInput(*list).press(list->FEQ("?Select"));
    settle();
    // Picking several assets shows a note first; only its opening twelve characters are checked,
    // and it is answered before Next.
    EXPECT_EQ(answerBox().left(12), QStringLiteral("Please note:"));
    WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
    settle();
    // Period 6 is typed and accepted before the details page is shot.
    WindowInput(*wizard).text(wizard->FEQ("?Loc:PERIOD"), "6");
    WindowInput(*wizard).accept(wizard->FEQ("?Loc:PERIOD"));
    settle();
    EXPECT_EQ(shoot(*wizard, "transfer_wizard_4_details.png"), "");
    WindowInput(*wizard).press(wizard->FEQ("?OK"));
    settle();
    // The count box is answered here, and the wizard must be closed by then.
    EXPECT_EQ(answerBox(), QStringLiteral("2 Assets Transferred"));
    EXPECT_EQ(only("Transfer an Asset/s"), nullptr);
    settle();
    EXPECT_EQ(shoot(*browse, "transfers_browse.png"), "");
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

// One of two desks transferred: Tab from the quantity opens "New Asset
// Code Reqiured" with the keyboard in its code entry; the code typed lands
// there and Return accepts it.
TEST_F(TransferQt, TheNewCodeIsTypedStraightIntoItsWindow)
{
    Window* wizard = lastPageWithFirstAsset();
    ASSERT_NE(wizard, nullptr);
    display.widgetOf(*wizard)->activateWindow();
    // One of two desks is moved, so a part stays behind, and Tab out of the quantity is expected
    // to open the prompt for a new code.
    QWidget* quantity = display.controlWidget(*wizard, wizard->FEQ("?TRA_QTY"));
    quantity->setFocus(Qt::TabFocusReason);
    settle();
    testsupport::type(QStringLiteral("1"));
    testsupport::shortcutKey(Qt::Key_Tab);
    settle();
    Window* prompt = only("New Asset Code Reqiured");
    ASSERT_NE(prompt, nullptr);
    auto* code = qobject_cast<QLineEdit*>(display.controlWidget(*prompt, prompt->FEQ("?New_AssNo")));
    ASSERT_NE(code, nullptr);
    // Qt's focus and the window's FOCUS must both be on the code entry, so the typed keys land
    // there without a click.
    EXPECT_EQ(QApplication::focusWidget(), code);
    EXPECT_EQ(prompt->FOCUS(), prompt->FEQ("?New_AssNo"));
    testsupport::type(QStringLiteral("OF09"));
    testsupport::shortcutKey(Qt::Key_Return);
    settle();
    EXPECT_EQ(only("New Asset Code Reqiured"), nullptr);
    // Only the first four characters are compared, leaving aside whatever follows the typed code
    // in the stored value.
    EXPECT_EQ(model::New_AssNo.substr(0, 4), "OF09");
    // Cancel leaves the wizard without finishing, so nothing is transferred.
    WindowInput(*wizard).press(wizard->FEQ("?Cancel"));
    settle();
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

// Quantity 2 taken, then typed over with "two" with real keys: Tab, a
// click on Finish and one on Previous each refuse it as a numeric entry
// refuses text, with the keyboard back in the entry and the text selected
// for typing over; nothing is transferred.
TEST_F(TransferQt, AQuantityTypedAsLettersIsRefusedOnTabFinishAndPrevious)
{
    Window* wizard = lastPageWithFirstAsset();
    ASSERT_NE(wizard, nullptr);
    display.widgetOf(*wizard)->activateWindow();
    auto* quantity = qobject_cast<QLineEdit*>(display.controlWidget(*wizard, wizard->FEQ("?TRA_QTY")));
    ASSERT_NE(quantity, nullptr);
    quantity->setFocus(Qt::TabFocusReason);
    settle();
    testsupport::type(QStringLiteral("2"));   // all of the asset: no new code
    testsupport::shortcutKey(Qt::Key_Tab);
    settle();
    testsupport::type(QStringLiteral("6"));   // the period
    testsupport::shortcutKey(Qt::Key_Tab);
    settle();
    // An empty string means no box came after a valid quantity and period.
    ASSERT_EQ(answerBox().toStdString(), "");
    quantity->setFocus(Qt::TabFocusReason);
    settle();
    testsupport::type(QStringLiteral("two"));
    const std::string refused = "\"two\" is not a number.";
    const auto expectRefusedHere = [&](const char* after) {
        SCOPED_TRACE(after);
        // The first call answers the refusal box; the second must find none, so the message was
        // shown once.
        EXPECT_EQ(answerBox().toStdString(), refused);
        EXPECT_EQ(answerBox().toStdString(), "") << "told once";
        EXPECT_EQ(QApplication::focusWidget(), quantity);
        EXPECT_EQ(wizard->FOCUS(), wizard->FEQ("?TRA_QTY"));
        EXPECT_EQ(quantity->text().toStdString(), "two");
        EXPECT_EQ(quantity->selectedText().toStdString(), "two");
        // Tab 4 is the wizard's last page, where the quantity sits.
        EXPECT_EQ(wizard->CHOICE(wizard->FEQ("?CurrentTab")), 4);
    };
    testsupport::shortcutKey(Qt::Key_Tab);
    settle();
    expectRefusedHere("Tab");
    // The wizard's OK is the Finish button; it gets the same real click as Previous.
    for (const char* button : {"?OK", "?PreviousButton"}) {
        testsupport::click(display.controlWidget(*wizard, wizard->FEQ(button)));
        settle();
        expectRefusedHere(button);
    }
    EXPECT_NE(only("Transfer an Asset/s"), nullptr);
    // -1 marks a count never read; a runtime thread reads the transfer count and fetches OF01 by
    // its ASS:ASS_NO key to read its department.
    long moved = -1;
    std::string department;
    runtime.START([&] {
        data::FileUse transfers(model::Transfer()), assets(model::AssetMaster());
        moved = model::Transfer().RECORDS();
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "OF01";
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        department = std::to_string(static_cast<long long>(model::ASS().DEPTNO()));
    });
    settle();
    EXPECT_EQ(moved, 0);
    // OF01 still in department 1 shows that the refused quantity moved nothing.
    EXPECT_EQ(department, "1");
    // The wizard is still open here, unlike in the sales test, so it is cancelled before the
    // browse is closed.
    WindowInput(*wizard).press(wizard->FEQ("?Cancel"));
    settle();
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

}  // namespace
