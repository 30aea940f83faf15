// Main in the Qt program, offscreen, as the desktop session ends the way
// Qt's session management delivers it: the commit-data request (the save
// before a shutdown; offscreen the session manager gives no leave to tell
// the user) and then the quit that Qt sends the application. A print going
// out is named and goes on to its end, its PDF whole, and no window closes;
// a form holding a typed change asks about it as at the program's end and
// keeps it on Cancel. With nothing held, the session's end ends the program.
// The print first: the report's member emit() must be seen before Qt
// defines emit.
#include "tests/support/long_print_qt.h"
#include "tests/support/main_qt.h"
#include "tests/support/qt_user.h"

#include "data/file_use.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/qt/page_print_request.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_session_end.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSessionManager>

#include <string>

using namespace platform;

namespace {

// Main on the Qt display as the program runs it, with the session's end
// taken the program's way; a register taken as open with a cost centre.
struct MainSessionEndQt : testsupport::MainOnQt {
    MainSessionEndQt() : MainOnQt("tarvel-main-session-end-qt") {}
    qt::QtPagePrinter printer{display};
    qt::QtSessionEnd sessionEnd{display};

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start([] {
            data::FileUse centres(model::CostCentre());
            model::CostCentre().CLEAR();
            model::COS().CC_CODE() = 1;
            model::COS().CC_DESC() = "Head office";
            model::CostCentre().ADD();
        }));
        registerShown();
    }
    Window* openCostCentres()
    {
        auto* main = qobject_cast<QMainWindow*>(display.widgetOf(*frame));
        for (QAction* menu : main->menuBar()->actions())
            if (menu->menu())
                for (QAction* a : menu->menu()->actions())
                    if (a->text().remove(QLatin1Char('&')) == QStringLiteral("Cost Centres")) a->trigger();
        settle();
        return only("Browse Cost Centres");
    }
    // The save before a shutdown, asked as Qt asks it: its commit-data
    // request, with the application's own session manager.
    void commitDataRequested()
    {
        auto* manager = QCoreApplication::instance()->findChild<QSessionManager*>();
        ASSERT_NE(manager, nullptr);
        qGuiApp->commitDataRequest(*manager);
        settle();
    }
    // The session manager's "die", as Qt hands it on: a quit sent to the
    // application. How many windows it asked to close, each as by its close
    // box; quitTaken tells whether Qt heard that the program quits.
    int quitSent()
    {
        struct CloseBoxes : QObject {
            int asked = 0;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (event->type() == QEvent::Close && watched->isWidgetType()) ++asked;
                return false;
            }
        } closeBoxes;
        QCoreApplication::instance()->installEventFilter(&closeBoxes);
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
        QCoreApplication::instance()->removeEventFilter(&closeBoxes);
        quitTaken = quit.isAccepted();
        return closeBoxes.asked;
    }
    bool quitTaken = false;
    // A new cost centre's form from its browse, "Bank" typed into its
    // description (the entry) as a user types it.
    void typeBankIntoANewCostCentre(Window*& form, QLineEdit*& entry)
    {
        Window* browse = openCostCentres();
        ASSERT_NE(browse, nullptr);
        testsupport::click(display.controlWidget(*browse, browse->FEQ("?Insert")));
        settle();
        form = only("Adding a Cost Centre");
        ASSERT_NE(form, nullptr);
        entry = qobject_cast<QLineEdit*>(display.controlWidget(*form, form->FEQ("?COS:CC_DESC")));
        ASSERT_NE(entry, nullptr);
        testsupport::click(entry);
        testsupport::type(QStringLiteral("Bank"));
        settle();
    }
};

TEST_F(MainSessionEndQt, APrintGoingOutIsNamedNothingClosesAndThePrintEndsWhole)
{
    ASSERT_NE(openCostCentres(), nullptr);
    testsupport::LongPrintOnQt print(*this, home.file("listing.pdf"));
    ASSERT_TRUE(print.started());
    const std::size_t windows = runtime.openWindows().size();

    commitDataRequested();
    EXPECT_EQ(testsupport::shownBox(), nullptr) << "no leave to tell the user: nothing shown";
    EXPECT_EQ(runtime.openWindows().size(), windows);

    EXPECT_EQ(quitSent(), 0) << "no window was closed as by its close box";
    EXPECT_FALSE(quitTaken) << "the program did not quit";
    ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
    EXPECT_EQ(testsupport::shownBox()->windowTitle().toStdString(), "TARVEL");
    EXPECT_EQ(testsupport::shownBox()->text().toStdString(),
              "Work that has not ended is under way:\n" + print.heldAs() +
                  "\nLet it end or cancel it there first: TARVEL closes every window as it ends.");
    EXPECT_FALSE(print.ended) << "the print goes on while the box is up";
    ASSERT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
    settle();
    EXPECT_EQ(runtime.openWindows().size(), windows) << "nothing closed";
    EXPECT_NE(only("Browse Cost Centres"), nullptr);

    ASSERT_NO_FATAL_FAILURE(print.endsWhole());
    EXPECT_EQ(runtime.openWindows().size(), windows - 1) << "only the print's window closed, as it ended";

    // Nothing held now: the session may end, and its end ends the program
    // as File > Exit does, without the backup reminder.
    commitDataRequested();
    quitSent();
    ASSERT_TRUE(settleUntil([this] { return runtime.finished() || testsupport::shownBox(); }));
    EXPECT_EQ(testsupport::shownBox(), nullptr) << testsupport::shownBox()->text().toStdString();
    EXPECT_TRUE(runtime.openWindows().empty());
}

TEST_F(MainSessionEndQt, AFormHoldingAChangeAsksAsTheProgramEndsAndKeepsItOnCancel)
{
    Window* form = nullptr;
    QLineEdit* entry = nullptr;
    ASSERT_NO_FATAL_FAILURE(typeBankIntoANewCostCentre(form, entry));
    const std::size_t windows = runtime.openWindows().size();

    commitDataRequested();
    EXPECT_EQ(testsupport::shownBox(), nullptr);
    EXPECT_EQ(quitSent(), 0) << "no window was closed as by its close box";
    ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
    EXPECT_EQ(testsupport::shownBox()->windowTitle().toStdString(), "Adding a Cost Centre");
    EXPECT_EQ(testsupport::shownBox()->text().toStdString(), "Save the changes to this record?");
    ASSERT_TRUE(testsupport::answerBox(QStringLiteral("Cancel")));
    settle();
    EXPECT_EQ(testsupport::shownBox(), nullptr) << "no backup reminder, no more boxes";
    EXPECT_EQ(runtime.openWindows().size(), windows) << "nothing closed: the program stays open";
    ASSERT_EQ(only("Adding a Cost Centre"), form);
    EXPECT_EQ(entry->text(), QStringLiteral("Bank"));
}

// The session manager's "die" sent again while the form asks about its
// change is answered by that question: after Cancel nothing asks again.
TEST_F(MainSessionEndQt, ASecondDieWhileAFormAsksIsAnsweredByItsQuestion)
{
    Window* form = nullptr;
    QLineEdit* entry = nullptr;
    ASSERT_NO_FATAL_FAILURE(typeBankIntoANewCostCentre(form, entry));
    const std::size_t windows = runtime.openWindows().size();

    EXPECT_EQ(quitSent(), 0);
    ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
    EXPECT_EQ(testsupport::shownBox()->text().toStdString(), "Save the changes to this record?");
    EXPECT_EQ(quitSent(), 0) << "the second die closes nothing either";
    settle();
    ASSERT_TRUE(testsupport::answerBox(QStringLiteral("Cancel")));
    settle();
    EXPECT_EQ(testsupport::shownBox(), nullptr) << "asked again: " << testsupport::shownBox()->text().toStdString();
    EXPECT_EQ(runtime.openWindows().size(), windows) << "nothing closed: the program stays open";
    ASSERT_EQ(only("Adding a Cost Centre"), form);
    EXPECT_EQ(entry->text(), QStringLiteral("Bank"));
}

}  // namespace
