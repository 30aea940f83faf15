// The asset form and the asset list worked by the keyboard alone on the Qt
// back end offscreen: real widgets, keys delivered as the window system
// delivers them. A sheet's pages answer their letters and Ctrl+Tab with the
// keyboard in the page, Return on the tab strip presses OK, the last field
// of a tab left with Tab opens the next one, changed or not, a letter that
// names nothing is never typed, a control's letter wins over a tab's on its
// page, a refused cost is typed over, a lower-case letter on the list finds
// the codes that begin with it, and a code typed as stored reaches it in the
// list, its Locator entry and the sale wizard's picker.
#include "tests/support/register_qt.h"
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "data/file_use.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/values/errors.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "register/asset_form.h"
#include "register/sales_windows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>

using namespace platform;

namespace {

struct AssetKeyboardQt : testsupport::RegisterQt {
    Window* browse = nullptr;

    // The asset list, and the form it opens with Insert (or Change).
    Window* openForm(const char* button, const char* title)
    {
        runtime.START(reg::BrowseAssets);
        settle();
        browse = only("Browse Assets");
        if (!browse) return nullptr;
        WindowInput(*browse).press(browse->FEQ(button));
        settle();
        Window* form = only(title);
        if (form) display.widgetOf(*form)->activateWindow();
        settle();
        return form;
    }
    // The asset list opened and active; its table (nullptr when none).
    QTableView* openList()
    {
        runtime.START(reg::BrowseAssets);
        settle();
        browse = only("Browse Assets");
        if (!browse) return nullptr;
        display.widgetOf(*browse)->activateWindow();
        return display.widgetOf(*browse)->findChild<QTableView*>();
    }
    QWidget* widget(Window& w, const char* name) { return display.controlWidget(w, w.FEQ(name)); }
    QLineEdit* entry(Window& w, const char* name) { return qobject_cast<QLineEdit*>(widget(w, name)); }
    QTabBar* strip(Window& w) { return display.widgetOf(w)->findChild<QTabBar*>(); }
    void closeAll(Window* form)
    {
        if (form && only(form->data().title)) WindowInput(*form).press(form->FEQ("?Cancel"));
        settle();
        if (browse) WindowInput(*browse).press(browse->FEQ("?Close"));
        settle();
        EXPECT_EQ(runtime.threadCount(), 0);
    }
    std::string storedDescription(const std::string& number)
    {
        std::string stored;
        runtime.START([&stored, number] {
            data::FileUse use(model::AssetMaster());
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = number;
            model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
            stored = ERRORCODE() == 0 ? CLIP(std::string(model::ASS().DESC())) : "not read: " + ERROR();
        });
        settle();
        return stored;
    }
};

// A tab's letter and the page keys show the page, with the keyboard on its
// first control, and what is typed next lands there; the arrows on the
// strip change the page and leave the keyboard on the strip.
TEST_F(AssetKeyboardQt, PagesAnswerTheirLettersAndThePageKeys)
{
    Window* form = openForm("?Insert", "Adding an Asset");
    ASSERT_NE(form, nullptr);
    const int sheet = form->FEQ("?CurrentTab");
    ASSERT_EQ(QApplication::focusWidget(), widget(*form, "?ASS:ASSETNO"));

    testsupport::shortcutKey(Qt::Key_B, Qt::AltModifier);
    settle();
    EXPECT_EQ(form->CHOICE(sheet), 2) << "Book Values shown";
    ASSERT_EQ(QApplication::focusWidget(), widget(*form, "?ASS:COST_PRICE"));
    EXPECT_EQ(form->FOCUS(), form->FEQ("?ASS:COST_PRICE"));
    testsupport::type(QStringLiteral("1234"));
    settle();
    EXPECT_EQ(entry(*form, "?ASS:COST_PRICE")->text(), QStringLiteral("1234"));

    // Ctrl+Tab through every page and round to the first; Ctrl+Shift+Tab,
    // Ctrl+PgUp and Ctrl+PgDn step back and forth.
    const char* firsts[] = {"?ASS:TAX_COST", "?ASS:LOCATION", "?ASS:INS_VAL", "?ASS:NOTES", "?ASS:ASSETNO"};
    for (int step = 0; step < 5; ++step) {
        testsupport::shortcutKey(Qt::Key_Tab, Qt::ControlModifier);
        settle();
        EXPECT_EQ(form->CHOICE(sheet), (step + 2) % 6 + 1) << "step " << step;
        EXPECT_EQ(QApplication::focusWidget(), widget(*form, firsts[step])) << firsts[step];
    }
    testsupport::shortcutKey(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(form->CHOICE(sheet), 6);
    EXPECT_EQ(QApplication::focusWidget(), widget(*form, "?ASS:NOTES"));
    testsupport::shortcutKey(Qt::Key_PageUp, Qt::ControlModifier);
    settle();
    EXPECT_EQ(form->CHOICE(sheet), 5);
    testsupport::shortcutKey(Qt::Key_PageDown, Qt::ControlModifier);
    settle();
    EXPECT_EQ(form->CHOICE(sheet), 6);

    // On the strip the arrows move along it and keep the keyboard there.
    testsupport::shortcutKey(Qt::Key_Backtab, Qt::ShiftModifier);   // from the notes' first tab stop...
    strip(*form)->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_EQ(form->FOCUS(), sheet) << "the window's focus follows the strip";
    testsupport::shortcutKey(Qt::Key_Left);
    settle();
    EXPECT_EQ(form->CHOICE(sheet), 5);
    EXPECT_EQ(QApplication::focusWidget(), strip(*form));
    EXPECT_EQ(form->FOCUS(), sheet);
    closeAll(form);
}

// A real click on the tax values' "Depreciation Information" while the
// keyboard is on the tax method list: the list, left, would open the tax
// method form and the click presses its button; the form opens once.
TEST_F(AssetKeyboardQt, TheTaxMethodFormOpensOnceForAClickFromItsList)
{
    Window* form = openForm("?Change", "Changing an Asset");
    ASSERT_NE(form, nullptr);
    const char* method = "Reducing Balance - (Tax Value)";
    testsupport::shortcutKey(Qt::Key_X, Qt::AltModifier);   // Ta&x Values
    settle();
    widget(*form, "?Loc:TaxDesc")->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_EQ(form->FOCUS(), form->FEQ("?Loc:TaxDesc"));
    testsupport::click(widget(*form, "?TVDeprButton"));
    ASSERT_TRUE(settleUntil([&] { return only(method) != nullptr; }));
    WindowInput(*only(method)).press(only(method)->FEQ("?OkButton"));
    settle();
    EXPECT_EQ(only(method), nullptr) << "opened a second time";
    EXPECT_NE(only("Changing an Asset"), nullptr);
    closeAll(form);
}

// Return with the keyboard on the tab strip presses OK (the default
// button), whichever button had the keyboard before: Cancel left by Tab,
// or the first field left by Shift+Tab.
TEST_F(AssetKeyboardQt, ReturnOnTheStripPressesOk)
{
    for (const bool fromCancel : {true, false}) {
        SCOPED_TRACE(fromCancel ? "Tab from Cancel" : "Shift+Tab from the first field");
        Window* form = openForm("?Change", "Changing an Asset");
        ASSERT_NE(form, nullptr);
        const std::string description = fromCancel ? "Delivery van, blue" : "Delivery van, red";
        QLineEdit* desc = entry(*form, "?ASS:DESC");
        desc->setFocus(Qt::TabFocusReason);
        testsupport::type(QString::fromStdString(description));
        settle();
        if (fromCancel) {
            widget(*form, "?Cancel")->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_EQ(form->FOCUS(), form->FEQ("?Cancel"));
            testsupport::shortcutKey(Qt::Key_Tab);
        } else {
            widget(*form, "?ASS:ASSETNO")->setFocus(Qt::TabFocusReason);
            settle();
            testsupport::shortcutKey(Qt::Key_Backtab, Qt::ShiftModifier);
        }
        settle();
        ASSERT_EQ(QApplication::focusWidget(), strip(*form));
        EXPECT_EQ(form->FOCUS(), form->FEQ("?CurrentTab"));
        testsupport::shortcutKey(Qt::Key_Return);
        settle();
        EXPECT_EQ(only("Changing an Asset"), nullptr) << "OK saved and closed the form";
        EXPECT_EQ(storedDescription("VAN01"), description);
        WindowInput(*browse).press(browse->FEQ("?Close"));
        settle();
    }
    EXPECT_EQ(runtime.threadCount(), 0);
}

// Quantity, the last field of the first page, left with Tab: the Book
// Values page is shown and what is typed next lands in its first entry;
// so it is when Quantity is left as it was.
TEST_F(AssetKeyboardQt, QuantityLeftWithTabOpensTheNextPage)
{
    for (const char* typed : {"2", ""}) {
        SCOPED_TRACE(*typed ? "changed" : "unchanged");
        Window* form = openForm("?Insert", "Adding an Asset");
        ASSERT_NE(form, nullptr);
        widget(*form, "?ASS:QTY")->setFocus(Qt::TabFocusReason);
        settle();
        testsupport::type(QString::fromLatin1(typed));
        testsupport::shortcutKey(Qt::Key_Tab);
        settle();
        EXPECT_EQ(form->CHOICE(form->FEQ("?CurrentTab")), 2);
        ASSERT_EQ(QApplication::focusWidget(), widget(*form, "?ASS:COST_PRICE"));
        testsupport::type(QStringLiteral("500"));
        settle();
        EXPECT_EQ(entry(*form, "?ASS:COST_PRICE")->text(), QStringLiteral("500"));
        closeAll(form);
    }
}

// Every last field of a page left unchanged with Tab shows the next page,
// the keyboard on its first control; so it does after the user went to
// another window and came back (the form redisplays as it regains the
// focus).
TEST_F(AssetKeyboardQt, EveryPagesLastFieldLeftUnchangedWithTabOpensTheNextPage)
{
    Window* form = openForm("?Change", "Changing an Asset");
    ASSERT_NE(form, nullptr);
    const int sheet = form->FEQ("?CurrentTab");
    const struct {
        int page;
        const char* last;
        const char* nextFirst;
    } pages[] = {{1, "?ASS:QTY", "?ASS:COST_PRICE"},
                 {3, "?ASS:INVSTRATE", "?ASS:LOCATION"},
                 {4, "?ASS:CAPAUTHNO", "?ASS:INS_VAL"},
                 {5, "?ASS:REPINDEX", "?ASS:NOTES"}};
    for (const bool away : {false, true})
    for (const auto& p : pages) {
        SCOPED_TRACE(std::string(p.last) + (away ? ", back from another window" : ""));
        WindowInput(*form).tab(sheet, p.page);
        settle();
        widget(*form, p.last)->setFocus(Qt::TabFocusReason);
        settle();
        if (away) {
            display.widgetOf(*browse)->activateWindow();
            settle();
            display.widgetOf(*form)->activateWindow();
            settle();
        }
        ASSERT_EQ(form->FOCUS(), form->FEQ(p.last));
        testsupport::shortcutKey(Qt::Key_Tab);
        settle();
        EXPECT_EQ(form->CHOICE(sheet), p.page + 1);
        EXPECT_EQ(QApplication::focusWidget(), widget(*form, p.nextFirst));
    }
    closeAll(form);
}

// An Alt+letter that names nothing in the form (Alt+Z, Alt+K, with Shift
// too) leaves the field's text as typed, and OK saves that text.
TEST_F(AssetKeyboardQt, ALetterThatNamesNothingIsNeverTyped)
{
    Window* form = openForm("?Change", "Changing an Asset");
    ASSERT_NE(form, nullptr);
    QLineEdit* desc = entry(*form, "?ASS:DESC");
    desc->setFocus(Qt::TabFocusReason);
    desc->selectAll();
    testsupport::type(QStringLiteral("Van Y"));
    for (const Qt::Key letter : {Qt::Key_Z, Qt::Key_K}) testsupport::shortcutKey(letter, Qt::AltModifier);
    testsupport::shortcutKey(Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(desc->text(), QStringLiteral("Van Y"));
    EXPECT_EQ(testsupport::shownBox(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), desc);
    WindowInput(*form).press(form->FEQ("?OK"));
    settle();
    EXPECT_EQ(only("Changing an Asset"), nullptr);
    EXPECT_EQ(storedDescription("VAN01"), "Van Y");
    closeAll(nullptr);
}

// "&Group" lies on the page "&General": there Alt+G is the group's, from
// another page it shows General, and pressed again it reaches the group.
TEST_F(AssetKeyboardQt, AControlsLetterWinsOnItsOwnPage)
{
    Window* form = openForm("?Insert", "Adding an Asset");
    ASSERT_NE(form, nullptr);
    const int sheet = form->FEQ("?CurrentTab");
    testsupport::shortcutKey(Qt::Key_G, Qt::AltModifier);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), widget(*form, "?Loc:GrpDesc"));
    testsupport::shortcutKey(Qt::Key_N, Qt::AltModifier);   // the Notes page
    settle();
    ASSERT_EQ(form->CHOICE(sheet), 6);
    testsupport::shortcutKey(Qt::Key_G, Qt::AltModifier);
    settle();
    EXPECT_EQ(form->CHOICE(sheet), 1);
    testsupport::shortcutKey(Qt::Key_G, Qt::AltModifier);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), widget(*form, "?Loc:GrpDesc"));
    closeAll(form);
}

// A cost of zero refused at OK (pressed by Return in a drop list): the cost
// gets the keyboard with its text selected, so the amount typed next
// replaces it.
TEST_F(AssetKeyboardQt, ARefusedCostIsTypedOver)
{
    runtime.START([] {   // the group's methods, copied to a new asset when it is chosen
        data::FileUse use(model::Group());
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 4;
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        model::GRP().D_TYPE() = 1;
        model::GRP().T_TYPE() = 1;
        model::Group().PUT();
    });
    settle();
    Window* form = openForm("?Insert", "Adding an Asset");
    ASSERT_NE(form, nullptr);
    const auto typeInto = [&](const char* name, const char* text) {
        widget(*form, name)->setFocus(Qt::TabFocusReason);
        testsupport::type(QString::fromLatin1(text));
        settle();
    };
    typeInto("?ASS:ASSETNO", "DRILL1");
    typeInto("?ASS:DESC", "Pillar drill");
    for (const char* list : {"?Loc:GrpDesc", "?Loc:CCDesc", "?Loc:DeptDesc"}) {
        testsupport::pickFromDropList(qobject_cast<QComboBox*>(widget(*form, list)), 0);
        settle();
    }
    display.widgetOf(*form)->activateWindow();   // back from the drop lists' popups
    typeInto("?ASS:QTY", "1");
    // Return in a closed drop list presses OK, as in an entry.
    widget(*form, "?Loc:DeptDesc")->setFocus(Qt::OtherFocusReason);   // not by Tab: Quantity would open the next page
    settle();
    ASSERT_EQ(QApplication::focusWidget(), widget(*form, "?Loc:DeptDesc"));
    testsupport::shortcutKey(Qt::Key_Return);
    settle();
    QMessageBox* box = testsupport::shownBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->text().contains(QStringLiteral("Cost may not be less than or equal to Zero"))) << box->text().toStdString();
    testsupport::shortcutKey(Qt::Key_Return);
    settle();
    ASSERT_EQ(testsupport::shownBox(), nullptr);
    ASSERT_EQ(QApplication::focusWidget(), widget(*form, "?ASS:COST_PRICE"));
    testsupport::type(QStringLiteral("5000"));
    settle();
    EXPECT_EQ(entry(*form, "?ASS:COST_PRICE")->text(), QStringLiteral("5000"));
    closeAll(form);
}

// "l" typed on the list in the asset-code order finds LATHE1 among codes
// that sort before it, as "L" does.
TEST_F(AssetKeyboardQt, ALowerCaseLetterFindsItsCodes)
{
    runtime.START([] {
        data::FileUse use(model::AssetMaster());
        for (const char* code : {"BENCH1", "DRILL2", "LATHE1"}) addAsset(code, "Workshop", 4, "Shop", 1000);
    });
    settle();
    QTableView* table = openList();
    ASSERT_NE(table, nullptr);
    table->setFocus(Qt::TabFocusReason);
    settle();
    for (const QString typed : {QStringLiteral("l"), QStringLiteral("L")}) {
        WindowInput(*browse).key(Key::CtrlHome);
        settle();
        testsupport::key(Qt::Key_Backspace);
        testsupport::type(typed);
        settle();
        const int row = table->selectionModel()->currentIndex().row();
        EXPECT_EQ(row, testsupport::rowShowing(table, QStringLiteral("LATHE1"))) << typed.toStdString();
    }
    closeAll(nullptr);
}

// With AB1, MM1, ab1 and LATHE1 stored (the asset number's key tells the
// cases apart), a code typed in full as stored reaches it, and a letter
// that begins no code as typed finds the codes in the other case: typed on
// the list, in its Locator entry, and in the sale wizard's picker, whose
// choice the wizard then offers for sale.
TEST_F(AssetKeyboardQt, ACodeTypedAsStoredReachesItInEveryLocator)
{
    runtime.START([] {
        data::FileUse use(model::AssetMaster());
        for (const char* code : {"AB1", "MM1", "ab1", "LATHE1"}) addAsset(code, "Workshop", 4, "Shop", 1000);
    });
    settle();
    const struct {
        const char* typed;
        const char* reached;
    } cases[] = {{"ab1", "ab1"}, {"AB1", "AB1"}, {"l", "LATHE1"}, {"m", "MM1"}, {"A", "AB1"}};
    const auto tableOf = [this](Window& w) { return display.widgetOf(w)->findChild<QTableView*>(); };
    const auto highlighted = [](QTableView* table, const char* code) {
        return table->selectionModel()->currentIndex().row() == testsupport::rowShowing(table, QString::fromLatin1(code));
    };
    // Typed on the list, after Backspace has emptied what was typed before.
    const auto typeOnList = [this](QTableView* table, const char* text) {
        table->setFocus(Qt::TabFocusReason);
        settle();
        for (int i = 0; i < 8; ++i) testsupport::key(Qt::Key_Backspace);
        testsupport::type(QString::fromLatin1(text));
        settle();
    };
    // Typed over the Locator entry's text and taken with Return.
    const auto typeInEntry = [this](Window& w, const char* text) {
        QLineEdit* locator = entry(w, "?ASS:ASSETNO");
        locator->setFocus(Qt::TabFocusReason);
        locator->selectAll();
        testsupport::type(QString::fromLatin1(text));
        testsupport::key(Qt::Key_Return, QStringLiteral("\r"));
        settle();
    };

    QTableView* list = openList();
    ASSERT_NE(list, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        typeOnList(list, c.typed);
        EXPECT_TRUE(highlighted(list, c.reached)) << "typed on the list";
        WindowInput(*browse).key(Key::CtrlEnd);
        settle();
        typeInEntry(*browse, c.typed);
        EXPECT_TRUE(highlighted(list, c.reached)) << "typed in the Locator entry";
    }
    closeAll(nullptr);

    runtime.START(reg::BrowseSell);
    settle();
    Window* sales = only("Browse Sales");
    ASSERT_NE(sales, nullptr);
    WindowInput(*sales).press(sales->FEQ("?Insert"));
    settle();
    Window* wizard = only("Sell / Scrap an Asset");
    ASSERT_NE(wizard, nullptr);
    for (const auto& c : cases) {
        for (const bool onList : {true, false}) {
            SCOPED_TRACE(std::string(c.typed) + (onList ? " on the picker's list" : " in the picker's entry"));
            testsupport::click(widget(*wizard, "?NextButton"));
            settle();
            Window* picker = only("Select ..");
            ASSERT_NE(picker, nullptr);
            display.widgetOf(*picker)->activateWindow();
            QTableView* rows = tableOf(*picker);
            ASSERT_NE(rows, nullptr);
            if (onList) typeOnList(rows, c.typed);
            else typeInEntry(*picker, c.typed);
            EXPECT_TRUE(highlighted(rows, c.reached));
            testsupport::click(widget(*picker, "?Select"));
            settle();
            ASSERT_EQ(only("Select .."), nullptr);
            EXPECT_EQ(CLIP(wizard->prop(wizard->FEQ("?ASS:ASSET_NUM"), Prop::ScreenText)), c.reached)
                << "the wizard offers the asset reached";
            testsupport::click(widget(*wizard, "?PreviousButton"));
            settle();
        }
    }
    testsupport::click(widget(*wizard, "?Cancel"));
    settle();
    WindowInput(*sales).press(sales->FEQ("?Close"));
    settle();
    EXPECT_EQ(runtime.threadCount(), 0);
}

}  // namespace
