// Main's child windows worked by the keyboard in the Qt program,
// offscreen: a child's own letters win over Main's menu letters, Main's
// letters still work where the child has none, a letter that names nothing
// is never typed into a field, the keyboard comes back to the sale wizard
// after its picker and the box that follows, a click on Main's greyed
// toolbar runs nothing, then or later, and Cancel, Escape and the close box
// throw away letters typed for a number at their first press.
#include "tests/support/logged_in_main.h"
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"
#include "tests/support/register_qt.h"
#include "tests/support/scratch_dir.h"

#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "security/security_files.h"
#include "shell/main_frame.h"
#include "shell/program_start.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QWidget>

#include <cstdlib>
#include <filesystem>

using namespace platform;

namespace {

struct MainKeyboardQt : ::testing::Test {
    testsupport::ScratchDir home{"tarvel-main-keyboard-qt"};
    std::unique_ptr<testsupport::WindowsDirectory> windir;
    std::unique_ptr<qt::QtDisplay> display;
    std::unique_ptr<Runtime> runtime;
    Window* frame = nullptr;

    void SetUp() override
    {
        testsupport::qtApplication();
        std::filesystem::create_directories(home.file("win"));
        std::filesystem::create_directories(home.file("reg"));
        windir = std::make_unique<testsupport::WindowsDirectory>(home.file("win"));
        ::setenv("XDG_DATA_HOME", home.file("xdg").c_str(), 1);
        model::GLO_RegisterPath = home.file("reg");
        display = std::make_unique<qt::QtDisplay>();
        runtime = std::make_unique<Runtime>(*display);
        shell::setMainSecurity(testsupport::loggedInMain());
        shell::setMainProcedure(shell::Main);
        runtime->START(shell::ProgramStart);
        settle();
        frame = titled("TARVEL");
        ASSERT_NE(frame, nullptr);
        model::GLO_RegisterOpen = "Y";
        model::GLO_RegisterName = "DEMO";
        runtime->START([] {
            data::FileUse control(model::Control()), assets(model::AssetMaster()), groups(model::Group()),
                centres(model::CostCentre()), departments(model::Department());
            model::Control().CLEAR();
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::CNT().SAL_IND() = "E";
            model::Control().ADD();
            engine::LoadFinancialYear();
            testsupport::RegisterQt::addTables(1);
            testsupport::RegisterQt::addAsset("VAN01", "Delivery van", 1, "Depot", 30000);
        });
        settle();
        model::Cur_Date = DATE(12, 15, 2023);
        WindowInput(*frame).raise(Event::GainFocus);   // the menus follow the open register
        settle();
    }
    void TearDown() override
    {
        for (Window* w : runtime->openWindows())
            if (w != frame && w->data().title != "TARVEL" && !w->data().title.starts_with("TARVEL - ")) WindowInput(*w).close();
        settle();
        runtime.reset();
        display.reset();
        shell::setMainProcedure(nullptr);
        shell::setMainSecurity({});
        security::resetSecurityState();
        ::unsetenv("XDG_DATA_HOME");
        model::GLO_RegisterOpen.clear();
        model::GLO_RegisterName.clear();
        model::GLO_RegisterPath.clear();
    }
    void settle() { testsupport::settle(*runtime, 40); }
    Window* titled(const std::string& start)
    {
        for (Window* w : runtime->openWindows())
            if (w->data().title.starts_with(start)) return w;
        return nullptr;
    }
    // The keyboard is inside the window's widgets.
    bool hasKeyboard(const Window& w)
    {
        QWidget* top = display->widgetOf(w);
        for (QWidget* f = QApplication::focusWidget(); f; f = f->parentWidget())
            if (f == top) return true;
        return false;
    }
    // Main's item, then a button of the list it opens: the window titled so.
    Window* fromBrowse(const char* item, const char* browseTitle, const char* button, const char* title)
    {
        WindowInput(*frame).press(frame->FEQ(item));
        settle();
        Window* browse = titled(browseTitle);
        if (!browse) return nullptr;
        WindowInput(*browse).press(browse->FEQ(button));
        settle();
        return titled(title);
    }
    // Edit > Sell/Scrap, then Insert: the sale wizard.
    Window* saleWizard() { return fromBrowse("?BrowseSell", "Browse Sales", "?Insert", "Sell / Scrap an Asset"); }
    // The sale wizard on its disposal page, VAN01 picked.
    Window* saleDisposal()
    {
        Window* wizard = saleWizard();
        if (!wizard) return nullptr;
        WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
        settle();
        Window* picker = titled("Select ..");
        if (!picker) return nullptr;
        WindowInput(*picker).press(picker->FEQ("?Select"));
        settle();
        WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
        settle();
        return wizard;
    }
    // Edit > Assets, then Change on VAN01: the asset form, a window of its own.
    Window* assetForm() { return fromBrowse("?BrowseAssets", "Browse Assets", "?Change", "Changing an Asset"); }
    // A user's click on the window's close box: on the caption of a window
    // inside Main (pressed, the program running, then released), else as
    // the window manager asks a window of its own to close.
    void clickCloseBox(Window& w)
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(display->widgetOf(w));
        if (!sub) {
            display->widgetOf(w)->close();
            return;
        }
        QStyleOptionTitleBar caption;
        caption.initFrom(sub);
        caption.titleBarFlags = sub->windowFlags();
        caption.titleBarState = sub->windowState();
        caption.subControls = QStyle::SC_All;
        caption.text = sub->windowTitle();
        caption.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &caption, sub));
        const QPoint box =
            sub->style()->subControlRect(QStyle::CC_TitleBar, &caption, QStyle::SC_TitleBarCloseButton, sub).center();
        testsupport::mouseDown(sub, box);
        settle();
        testsupport::mouseUp(sub, box);
    }
    static QMenu* openMenu()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMenu*>(w); m && m->isVisible()) return m;
        return nullptr;
    }
};

// Alt+R on Browse Assets is its Remove button (the delete question), not
// Main's Reports menu; Alt+S on the sale wizard's picker is its Select
// button, not Main's Security menu; Alt+H, which neither has, opens Main's
// Help menu.
TEST_F(MainKeyboardQt, AChildsLettersWinOverMainsMenu)
{
    WindowInput(*frame).press(frame->FEQ("?BrowseAssets"));
    settle();
    Window* browse = titled("Browse Assets");
    ASSERT_NE(browse, nullptr);
    ASSERT_TRUE(hasKeyboard(*browse));
    testsupport::shortcutKey(Qt::Key_R, Qt::AltModifier);
    settle();
    EXPECT_EQ(openMenu(), nullptr) << "Main's Reports menu";
    QMessageBox* box = testsupport::shownBox();
    ASSERT_NE(box, nullptr) << "the delete question";
    EXPECT_TRUE(box->text().contains(QStringLiteral("delete"))) << box->text().toStdString();
    ASSERT_TRUE(testsupport::answerBox(QStringLiteral("Cancel")));
    settle();
    EXPECT_TRUE(hasKeyboard(*browse)) << "back to the list after the box";

    testsupport::shortcutKey(Qt::Key_H, Qt::AltModifier);
    settle();
    QMenu* help = openMenu();
    ASSERT_NE(help, nullptr) << "Main's Help menu";
    help->close();
    settle();
    WindowInput(*browse).press(browse->FEQ("?Close"));
    settle();

    Window* wizard = saleWizard();
    ASSERT_NE(wizard, nullptr);
    WindowInput(*wizard).press(wizard->FEQ("?NextButton"));
    settle();
    Window* picker = titled("Select ..");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(hasKeyboard(*picker));
    testsupport::shortcutKey(Qt::Key_S, Qt::AltModifier);
    settle();
    EXPECT_EQ(openMenu(), nullptr) << "Main's Security menu";
    EXPECT_EQ(titled("Select .."), nullptr) << "the picker chose its row";
    EXPECT_EQ(testsupport::shownBox(), nullptr);
    EXPECT_TRUE(hasKeyboard(*wizard));
}

// Alt+F typed in a field: over a form of its own ("Adding a Cost Centre")
// it does nothing, over Main's child (a report's option window) it opens
// Main's File menu; Alt+Z, which names nothing anywhere, does nothing.
// Neither is ever typed into the field.
TEST_F(MainKeyboardQt, ALetterThatNamesNothingIsNeverTypedAndOpensMainsMenuOverItsChild)
{
    WindowInput(*frame).press(frame->FEQ("?BrowseCostCentres"));
    settle();
    Window* centres = titled("Browse Cost Centres");
    ASSERT_NE(centres, nullptr);
    WindowInput(*centres).press(centres->FEQ("?Insert"));
    settle();
    Window* form = titled("Adding a Cost Centre");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(hasKeyboard(*form));
    auto* desc = qobject_cast<QLineEdit*>(display->controlWidget(*form, form->FEQ("?COS:CC_DESC")));
    ASSERT_NE(desc, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), desc);
    testsupport::type(QStringLiteral("CC Y"));
    for (const Qt::Key letter : {Qt::Key_F, Qt::Key_Z}) {
        testsupport::shortcutKey(letter, Qt::AltModifier);
        settle();
        EXPECT_EQ(openMenu(), nullptr);
        EXPECT_EQ(desc->text(), QStringLiteral("CC Y"));
    }
    WindowInput(*form).press(form->FEQ("?Cancel"));
    settle();
    WindowInput(*centres).press(centres->FEQ("?Close"));
    settle();

    WindowInput(*frame).press(frame->FEQ("?ReportSummary"));
    settle();
    Window* options = titled("Summary Report Options");
    ASSERT_NE(options, nullptr);
    auto* period = qobject_cast<QLineEdit*>(display->controlWidget(*options, options->FEQ("?Loc:Period")));
    ASSERT_NE(period, nullptr);
    period->setFocus(Qt::TabFocusReason);
    period->selectAll();
    testsupport::type(QStringLiteral("3"));
    testsupport::shortcutKey(Qt::Key_Z, Qt::AltModifier);
    settle();
    EXPECT_EQ(openMenu(), nullptr);
    testsupport::shortcutKey(Qt::Key_F, Qt::AltModifier);
    settle();
    QMenu* file = openMenu();
    ASSERT_NE(file, nullptr) << "Main's File menu";
    EXPECT_EQ(file->title(), QStringLiteral("&File"));
    file->close();
    settle();
    EXPECT_EQ(period->text(), QStringLiteral("3"));
}

// With "Delete an Asset Register" open on Main's thread, Main's toolbar
// is greyed: a click on its sales button opens nothing, and nothing opens
// when that window closes.
TEST_F(MainKeyboardQt, AClickOnAGreyedToolbarButtonRunsNothingThenOrLater)
{
    WindowInput(*frame).press(frame->FEQ("?DeleteAssetRegister"));
    settle();
    Window* deleting = titled("Delete an Asset Register");
    ASSERT_NE(deleting, nullptr);
    QWidget* sales = display->controlWidget(*frame, frame->FEQ("?Button3"));
    ASSERT_NE(sales, nullptr);
    ASSERT_FALSE(sales->isEnabled()) << "greyed while Main waits";
    testsupport::click(sales);
    settle();
    EXPECT_EQ(titled("Browse Sales"), nullptr);
    WindowInput(*deleting).close();
    settle();
    ASSERT_EQ(titled("Delete an Asset Register"), nullptr);
    EXPECT_EQ(titled("Browse Sales"), nullptr) << "the click was not kept";
    ASSERT_TRUE(sales->isEnabled());
    testsupport::click(sales);
    settle();
    EXPECT_NE(titled("Browse Sales"), nullptr) << "the button works again";
}

// The sale wizard's picker left without a choice: its box answered by
// Return, the keyboard is in the wizard again, and an Escape there is the
// wizard's, never Main's.
TEST_F(MainKeyboardQt, TheKeyboardComesBackToTheWizardAfterItsBox)
{
    Window* wizard = saleWizard();
    ASSERT_NE(wizard, nullptr);
    ASSERT_TRUE(hasKeyboard(*wizard));
    testsupport::shortcutKey(Qt::Key_N, Qt::AltModifier);   // Next
    settle();
    Window* picker = titled("Select ..");
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(hasKeyboard(*picker));
    testsupport::shortcutKey(Qt::Key_Escape);
    settle();
    ASSERT_EQ(titled("Select .."), nullptr);
    QMessageBox* box = testsupport::shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("You must select an Asset"))) << box->text().toStdString();
    testsupport::shortcutKey(Qt::Key_Return);
    settle();
    ASSERT_EQ(testsupport::shownBox(), nullptr);
    EXPECT_TRUE(hasKeyboard(*wizard));
    testsupport::shortcutKey(Qt::Key_C, Qt::AltModifier);   // the wizard's Cancel
    settle();
    EXPECT_EQ(titled("Sell / Scrap an Asset"), nullptr);
    EXPECT_NE(titled("TARVEL"), nullptr) << "the program goes on";
}

// Insert on the empty sales list starts the wizard; Ctrl+F6 and
// Ctrl+Shift+F6 move between Main's child windows.
TEST_F(MainKeyboardQt, InsertOnAnEmptyListAndCtrlF6BetweenChildren)
{
    WindowInput(*frame).press(frame->FEQ("?BrowseAssets"));
    settle();
    WindowInput(*frame).press(frame->FEQ("?BrowseSell"));
    settle();
    Window* assets = titled("Browse Assets");
    Window* sales = titled("Browse Sales");
    ASSERT_NE(assets, nullptr);
    ASSERT_NE(sales, nullptr);
    ASSERT_TRUE(hasKeyboard(*sales));
    testsupport::shortcutKey(Qt::Key_F6, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(hasKeyboard(*assets));
    testsupport::shortcutKey(Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    ASSERT_TRUE(hasKeyboard(*sales));
    display->controlWidget(*sales, sales->FEQ("?Browse:1"))->setFocus(Qt::TabFocusReason);
    settle();
    testsupport::shortcutKey(Qt::Key_Insert);
    settle();
    Window* wizard = titled("Sell / Scrap an Asset");
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(hasKeyboard(*wizard));
}

// Letters typed into the sale wizard's Quantity (a window inside Main) and
// the asset form's Cost (a window of its own), then Cancel clicked (the
// program running between the press and the release, as under a user's
// finger), Escape or the close box: the window closes at that first press,
// no box tells of the letters, and nothing is saved.
TEST_F(MainKeyboardQt, CancelEscapeAndTheCloseBoxThrowAwayLettersAtTheirFirstPress)
{
    const auto soldAndCost = [this] {
        std::string seen;
        runtime->START([&seen] {
            data::FileUse sales(model::Sales()), assets(model::AssetMaster());
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "VAN01";
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            seen = std::to_string(model::Sales().RECORDS()) + " sold, cost " + model::ASS().COST_PRICE().value().toString();
        });
        settle();
        return seen;
    };
    const std::string before = soldAndCost();
    const struct {
        const char* title;
        std::function<Window*()> open;
        const char* entry;
        // Shows the entry's page and gives it the keyboard.
        std::function<void(Window&)> reach;
    } windows[] = {
        {"Sell / Scrap an Asset", [this] { return saleDisposal(); }, "?SAL:QTY",
         [this](Window& w) { display->controlWidget(w, w.FEQ("?SAL:QTY"))->setFocus(Qt::TabFocusReason); }},
        {"Changing an Asset", [this] { return assetForm(); }, "?ASS:COST_PRICE",
         [](Window&) { testsupport::shortcutKey(Qt::Key_B, Qt::AltModifier); }},   // Book Values
    };
    const struct {
        const char* way;
        std::function<void(MainKeyboardQt&, Window&)> take;
    } ways[] = {
        {"Cancel clicked",
         [](MainKeyboardQt& t, Window& w) {
             QWidget* cancel = t.display->controlWidget(w, w.FEQ("?Cancel"));
             testsupport::mouseDown(cancel);
             t.settle();
             testsupport::mouseUp(cancel);
         }},
        {"Escape", [](MainKeyboardQt&, Window&) { testsupport::shortcutKey(Qt::Key_Escape); }},
        {"the close box", [](MainKeyboardQt& t, Window& w) { t.clickCloseBox(w); }},
    };
    for (const auto& window : windows) {
        for (const auto& way : ways) {
            SCOPED_TRACE(std::string(window.title) + ", " + way.way);
            Window* w = window.open();
            ASSERT_NE(w, nullptr);
            display->widgetOf(*w)->activateWindow();
            window.reach(*w);
            settle();
            auto* entry = qobject_cast<QLineEdit*>(display->controlWidget(*w, w->FEQ(window.entry)));
            ASSERT_NE(entry, nullptr);
            ASSERT_EQ(QApplication::focusWidget(), entry);
            entry->selectAll();
            testsupport::type(QStringLiteral("two"));
            settle();
            ASSERT_EQ(entry->text(), QStringLiteral("two"));
            way.take(*this, *w);
            settle();
            QMessageBox* box = testsupport::shownBox();
            EXPECT_EQ(box, nullptr) << box->text().toStdString();
            if (box) testsupport::answerBox(QStringLiteral("OK"));
            settle();
            EXPECT_EQ(titled(window.title), nullptr) << "still open";
            EXPECT_EQ(soldAndCost(), before);
            for (Window* left : runtime->openWindows())
                if (left != frame) WindowInput(*left).close();
            settle();
        }
    }
}

}  // namespace
