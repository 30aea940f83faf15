// Main in the Qt program, offscreen, used through its real widgets: a
// typed change outlives every action of Main that closes the other
// windows; a click on Main's empty area gives Main the keyboard but no
// toolbar button, so Return and Space start nothing; Escape on Main closes
// nothing; Tab leaves a browse's list for the next control; and F3 opens
// the AssetQueue viewer, whose item stays out of the File menu.
#include "tests/support/main_qt.h"
#include "tests/support/qt_user.h"

#include "data/file_use.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/window.h"
#include "shell/main_menu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>

#include <string>

using namespace platform;

namespace {

// Main started logged in on the Qt display, a register taken as open with
// two cost centres in its scratch directory.
struct MainQt : testsupport::MainOnQt {
    MainQt() : MainOnQt("tarvel-main-keyboard-qt") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start([] {
            data::FileUse centres(model::CostCentre());
            for (const auto& [code, name] : {std::pair{1, "Head office"}, {2, "Workshop"}}) {
                model::CostCentre().CLEAR();
                model::COS().CC_CODE() = code;
                model::COS().CC_DESC() = name;
                model::CostCentre().ADD();
            }
        }));
        registerShown();
    }

    QMainWindow* main() const { return qobject_cast<QMainWindow*>(display.widgetOf(*frame)); }
    // Main's menu item with this text (its '&' left out), found in its menus.
    QAction* item(const QString& text) const
    {
        for (QAction* menu : main()->menuBar()->actions())
            if (menu->menu())
                for (QAction* a : menu->menu()->actions())
                    if (a->text().remove(QLatin1Char('&')) == text) return a;
        return nullptr;
    }
    QWidget* widget(Window& w, const char* name) const { return display.controlWidget(w, w.FEQ(name)); }
    // A click on Main's empty area, away from the windows inside it.
    void clickMainsEmptyArea()
    {
        QWidget* area = display.mdiArea()->viewport();
        testsupport::click(area, QPoint(area->width() - 5, area->height() - 5));
        settle();
    }
    Window* openCostCentres()
    {
        QAction* centres = item(QStringLiteral("Cost Centres"));
        EXPECT_TRUE(centres && centres->isEnabled());
        if (centres) centres->trigger();
        settle();
        return only("Browse Cost Centres");
    }
};

// The form's typed text, not yet taken, outlives each action: the action
// names the form, closes nothing and does not run.
TEST_F(MainQt, ATypedChangeOutlivesEveryActionThatClosesTheOthers)
{
    Window* browse = openCostCentres();
    ASSERT_NE(browse, nullptr);
    testsupport::click(widget(*browse, "?Insert"));
    settle();
    Window* form = only("Adding a Cost Centre");
    ASSERT_NE(form, nullptr);
    auto* entry = qobject_cast<QLineEdit*>(widget(*form, "?COS:CC_DESC"));
    ASSERT_NE(entry, nullptr);
    testsupport::click(entry);
    testsupport::type(QStringLiteral("Bank"));
    settle();

    const auto viaMenu = [this](const char* text) { return [this, text] { item(QString::fromLatin1(text))->trigger(); }; };
    const struct {
        const char* action;
        std::function<void()> take;
    } actions[] = {
        {"Open Asset Register", viaMenu("Open Asset Register")},
        {"Create Asset Register", viaMenu("Create Asset Register")},
        {"Delete Asset Register", viaMenu("Delete Asset Register")},
        {"Close Asset Register", viaMenu("Close Asset Register")},
        {"File Management", viaMenu("File Management")},
        {"the toolbar's Open", [this] { testsupport::click(display.controlWidget(*frame, shell::MainFeq::OpenButton)); }},
    };
    for (const auto& a : actions) {
        SCOPED_TRACE(a.action);
        const std::size_t windows = runtime.openWindows().size();
        a.take();
        ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
        EXPECT_TRUE(testsupport::shownBox()->text().contains(QStringLiteral("Adding a Cost Centre")))
            << testsupport::shownBox()->text().toStdString();
        ASSERT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
        settle();
        EXPECT_EQ(runtime.openWindows().size(), windows) << "nothing closed, nothing opened";
        EXPECT_EQ(model::GLO_RegisterOpen, "Y");
        ASSERT_EQ(only("Adding a Cost Centre"), form);
        EXPECT_EQ(entry->text(), QStringLiteral("Bank"));
    }
    testsupport::click(widget(*form, "?Cancel"));
    settle();
    EXPECT_EQ(only("Adding a Cost Centre"), nullptr);
}

// A click on Main's empty area gives Main the keyboard, yet no toolbar
// button: Return and Space there start nothing, and Escape closes nothing
// (no backup reminder). File > Exit still ends with the reminder.
TEST_F(MainQt, ReturnSpaceAndEscapeOnMainsEmptyAreaDoNothing)
{
    // The toolbar's Open clicked once, its window closed again.
    testsupport::click(display.controlWidget(*frame, shell::MainFeq::OpenButton));
    settle();
    Window* registers = only("Open an Asset Register");
    ASSERT_NE(registers, nullptr);
    testsupport::click(widget(*registers, "?Close"));
    settle();
    ASSERT_EQ(only("Open an Asset Register"), nullptr);

    clickMainsEmptyArea();
    ASSERT_TRUE(main()->isActiveWindow());
    EXPECT_EQ(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr)
        << "the keyboard rests on no button";
    const std::size_t windows = runtime.openWindows().size();
    for (const auto& [key, text] : {std::pair{Qt::Key_Return, QStringLiteral("\r")}, {Qt::Key_Space, QStringLiteral(" ")},
                                    {Qt::Key_Escape, QString()}}) {
        SCOPED_TRACE(key);
        testsupport::key(key, text);
        settle();
        EXPECT_EQ(runtime.openWindows().size(), windows);
        EXPECT_EQ(testsupport::shownBox(), nullptr);
        ASSERT_EQ(only("TARVEL - DEMO"), frame);
    }

    item(QStringLiteral("Exit"))->trigger();
    settle();
    Window* reminder = only("");
    ASSERT_NE(reminder, nullptr) << "the backup reminder";
    testsupport::click(widget(*reminder, "?Accept"));
    settle();
    EXPECT_TRUE(runtime.openWindows().empty());
}

// Tab leaves a browse's list for the next control, Shift+Tab comes back;
// the highlighted row stays where it was.
TEST_F(MainQt, TabLeavesABrowsesList)
{
    Window* browse = openCostCentres();
    ASSERT_NE(browse, nullptr);
    auto* list = qobject_cast<QTableView*>(widget(*browse, "?Browse:1"));
    ASSERT_NE(list, nullptr);
    testsupport::clickRow(list, 1);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), list);
    const int listFeq = browse->FEQ("?Browse:1");
    const int row = browse->CHOICE(listFeq);
    ASSERT_EQ(row, 2);

    testsupport::key(Qt::Key_Tab);
    settle();
    EXPECT_NE(QApplication::focusWidget(), list);
    EXPECT_NE(browse->FOCUS(), listFeq);
    EXPECT_EQ(display.controlWidget(*browse, browse->FOCUS()), QApplication::focusWidget())
        << "the window's focus follows Qt's";
    EXPECT_EQ(browse->CHOICE(listFeq), row);

    testsupport::key(Qt::Key_Backtab, {}, Qt::ShiftModifier);
    settle();
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(browse->FOCUS(), listFeq);
    EXPECT_EQ(browse->CHOICE(listFeq), row);
}

// F3 opens the AssetQueue viewer, from Main itself and with the keyboard
// in a list inside Main, while its item stays out of the File menu; with
// the item disabled the key opens nothing, enabled again it does.
TEST_F(MainQt, F3OpensTheAssetQueueViewerWhoseItemIsHidden)
{
    QAction* view = item(QStringLiteral("View AssetQueue"));
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->isVisible()) << "shown in the File menu";
    const auto f3Opens = [this] {
        testsupport::shortcutKey(Qt::Key_F3);
        settle();
        Window* viewer = only("AssetQueue");
        if (!viewer) return false;
        testsupport::click(widget(*viewer, "?CancelButton"));
        settle();
        EXPECT_EQ(only("AssetQueue"), nullptr);
        return true;
    };
    clickMainsEmptyArea();
    ASSERT_TRUE(main()->isActiveWindow());
    EXPECT_TRUE(f3Opens()) << "from Main";

    Window* browse = openCostCentres();
    ASSERT_NE(browse, nullptr);
    testsupport::clickRow(qobject_cast<QTableView*>(widget(*browse, "?Browse:1")), 0);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), widget(*browse, "?Browse:1"));
    EXPECT_TRUE(f3Opens()) << "from a list inside Main";

    const int viewItem = frame->FEQ("?ViewAssetQueue");
    frame->DISABLE(viewItem);
    settle();
    EXPECT_FALSE(f3Opens()) << "the item is disabled";
    frame->ENABLE(viewItem);
    settle();
    EXPECT_TRUE(f3Opens()) << "enabled again";
    EXPECT_FALSE(view->isVisible());
}

}  // namespace
