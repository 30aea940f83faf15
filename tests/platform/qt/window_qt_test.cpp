// The Qt back end offscreen: a window procedure shown, driven through its
// widgets, and saved as a PNG screenshot in the build directory.
#include "tests/support/qt_screens.h"
#include "platform/windows/message_box.h"
#include "platform/windows/message_hook.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_session_end.h"
#include "platform/qt/qt_units.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QStatusBar>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <memory>

namespace platform {
namespace {

// What EditCompany and ConfirmEntry hand back: the saved name, and response 1 when saved through
// OK or 2 for any other way out.
struct Result {
    std::string name;
    int response = 0;
};

// A window procedure: choosing a row of the list copies one of its cells into the name entry; OK
// asks a Yes/No message box and saves and closes only on Yes; Cancel closes without saving.
void EditCompany(Result& result)
{
    // The source is shared because the list control reads it through from(rows) while the
    // procedure also reads cells from it directly.
    auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{
        {"ALPHA", "1"}, {"BETA", "2"}, {"GAMMA", "30"}});
    std::string name;
    Window w(WINDOW("Company").at(0, 0, 200, 120).controls({
        PROMPT("&Name:").at(4, 6, 40, 10),
        ENTRY("@s20").at(50, 4, 100, 12).name("?Name").use(USE(name)),
        LIST().at(4, 20, 190, 60).name("?List").format("120L(2)~Company~@s20@40R(2)~No~@n3@").from(rows),
        CHECK("&Active").at(4, 84, 60, 10).name("?Active"),
        BUTTON("&OK").at(100, 100, 44, 14).name("?OK").isDefault(),
        BUTTON("&Cancel").at(150, 100, 44, 14).name("?Cancel"),
    }));
    const int list = w.FEQ("?List"), ok = w.FEQ("?OK"), cancel = w.FEQ("?Cancel");
    // Set before OPEN, so closing by the close box or Cancel, or answering No, leaves 2;
    // TheCloseBoxAsksTheProgram relies on this.
    result.response = 2;
    w.OPEN();
    while (w.ACCEPT()) {
        if (EVENT() == Event::NewSelection && FIELD() == list) {
            // The chosen row's cell goes into name, and only the name entry is redisplayed so it
            // shows the new value.
            name = rows->cell(w.CHOICE(list), 1);
            w.DISPLAY(w.FEQ("?Name"));
        }
        if (EVENT() != Event::Accepted) continue;
        // The message box is raised only for OK; any answer but Yes leaves the window open and
        // response at 2.
        if (FIELD() == ok &&
            MESSAGE("Save " + name + "?", "Company", Icon::Question, Button::Yes + Button::No) == Button::Yes) {
            result.name = name;
            result.response = 1;
            // The close is posted, not done at once: the loop goes on until ACCEPT returns false.
            POST(Event::CloseWindow);
        }
        if (FIELD() == cancel) POST(Event::CloseWindow);
    }
}

// Each test gets its own Qt display and a Runtime driving its logical threads against it.
struct QtWindowTest : ::testing::Test {
    QtWindowTest() { testsupport::qtApplication(); }
    qt::QtDisplay display;
    Runtime runtime{display};

    // Lets Qt and the logical threads run until neither has work.
    void settle() { testsupport::settle(runtime, 20); }
    // Searches the open windows by title, first match; it throws instead of returning null so
    // tests can bind a reference.
    Window& only(const std::string& title)
    {
        for (Window* w : runtime.openWindows())
            if (w->data().title == title) return *w;
        throw std::runtime_error("no window " + title);
    }
    // Answers the first visible QMessageBox among the top-level widgets, or null when none shows.
    QMessageBox* messageBox()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
        return nullptr;
    }
};

TEST_F(QtWindowTest, WindowIsShownAndSavedAsAScreenshot)
{
    Result result;
    runtime.START([&] { EditCompany(result); });
    settle();
    Window& w = only("Company");
    QWidget* widget = display.widgetOf(w);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->windowTitle(), QStringLiteral("Company"));

    // Units from MS Sans Serif 8 turn the declared 200 by 120 dialog units into pixels; the grab
    // must have exactly that size.
    qt::Units units(qt::fontFor("MS Sans Serif", 8, 0));
    QImage shot = widget->grab().toImage();
    EXPECT_EQ(shot.size(), QSize(units.x(200), units.y(120)));
    const QString path = QStringLiteral(TARVEL_TEST_BINARY_DIR "/window_company.png");
    ASSERT_TRUE(shot.save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    // Reading the file back checks that the PNG on disk holds an image of the same size.
    QImage back(path);
    EXPECT_EQ(back.size(), shot.size());

    auto* table = qobject_cast<QTableView*>(display.controlWidget(w, w.FEQ("?List")));
    ASSERT_NE(table, nullptr);
    // The three source rows become three model rows; index(2, 1), third row and second column,
    // holds "30", so model indexes follow the source's order.
    EXPECT_EQ(table->model()->rowCount(), 3);
    EXPECT_EQ(table->model()->index(2, 1).data().toString(), QStringLiteral("30"));
}

TEST_F(QtWindowTest, TypingAndButtonsReachTheProcedureAndTheBoxAnswersWithoutANestedLoop)
{
    Result result;
    runtime.START([&] { EditCompany(result); });
    settle();
    Window& w = only("Company");
    auto* edit = qobject_cast<QLineEdit*>(display.controlWidget(w, w.FEQ("?Name")));
    ASSERT_NE(edit, nullptr);
    for (char c : std::string("ZETA")) {
        // Qt::Key_A plus the letter's offset gives the key code for an uppercase letter A to Z,
        // and the text carries the character itself; the events go straight to the entry, so it
        // needs no focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'A'), Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(edit, &press);
    }
    // settle() then lets the procedure accept OK and raise the message box while Qt keeps running.
    qobject_cast<QPushButton*>(display.controlWidget(w, w.FEQ("?OK")))->click();
    settle();
    QMessageBox* box = messageBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("Save ZETA?"));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Company"));
    // Each button of the box carries an "answer" property holding its Button value; only the Yes
    // button is clicked.
    for (QAbstractButton* b : box->buttons())
        if (b->property("answer").toInt() == Button::Yes) b->click();
    settle();
    EXPECT_EQ(result.response, 1);
    EXPECT_EQ(result.name, "ZETA");
    // No thread is left because the procedure returned once its window closed.
    EXPECT_EQ(runtime.threadCount(), 0);
    EXPECT_TRUE(runtime.openWindows().empty());
}

TEST_F(QtWindowTest, TheCloseBoxAsksTheProgram)
{
    Result result;
    runtime.START([&] { EditCompany(result); });
    settle();
    // Closing the top-level widget is passed to the program as a close request; EditCompany posts
    // no save, so response stays at 2.
    display.widgetOf(only("Company"))->close();
    settle();
    EXPECT_TRUE(runtime.openWindows().empty());
    EXPECT_EQ(result.response, 2);
}

// OK stays disabled until the last entry is accepted, as in a password
// change; a Cancel beside it.
void ConfirmEntry(Result& result)
{
    std::string again;
    // The entry must be accepted before OK is enabled, so pressing OK takes two steps for the
    // program.
    Window w(WINDOW("Confirm").at(0, 0, 160, 60).controls({
        ENTRY("@s12").at(8, 8, 80, 12).name("?Again").use(USE(again)),
        BUTTON("&OK").at(8, 36, 44, 14).name("?OK").isDefault(),
        BUTTON("&Cancel").at(60, 36, 44, 14).name("?Cancel"),
    }));
    const int entry = w.FEQ("?Again"), ok = w.FEQ("?OK"), cancel = w.FEQ("?Cancel");
    result.response = 2;
    w.OPEN();
    // OK is disabled only after OPEN, once the window and its controls exist.
    w.DISABLE(ok);
    w.SELECT(entry);
    while (w.ACCEPT()) {
        if (EVENT() != Event::Accepted) continue;
        // Accepting the entry enables OK and moves the selection to it, so a following press can
        // reach it.
        if (FIELD() == entry) {
            w.ENABLE(ok);
            w.SELECT(ok);
        } else if (FIELD() == ok) {
            result.name = again;
            result.response = 1;
            POST(Event::CloseWindow);
        } else if (FIELD() == cancel) {
            POST(Event::CloseWindow);
        }
    }
}

// One press and release on the disabled OK: the back end is expected to accept the entry first,
// that accept enables OK, and the same click then presses it.
TEST_F(QtWindowTest, OneClickOnADisabledOkAcceptsTheEntryAndThenPressesIt)
{
    Result result;
    runtime.START([&] { ConfirmEntry(result); });
    settle();
    Window& w = only("Confirm");
    auto* edit = qobject_cast<QLineEdit*>(display.controlWidget(w, w.FEQ("?Again")));
    auto* ok = qobject_cast<QPushButton*>(display.controlWidget(w, w.FEQ("?OK")));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(ok, nullptr);
    // Same letter-to-key mapping as above: only uppercase A to Z come out right.
    for (char c : std::string("SECRET")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A + (c - 'A'), Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(edit, &press);
    }
    settle();
    // Typing alone has not accepted the entry, so OK is still disabled before the click.
    ASSERT_FALSE(ok->isEnabled());
    // One click with the mouse on the disabled OK.
    const QPointF at = QPointF(ok->rect().center());
    // Press and release go straight to the button with its own centre as the local point and the
    // mapped point as the global one.
    QMouseEvent down(QEvent::MouseButtonPress, at, ok->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(ok, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, ok->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(ok, &up);
    settle();
    EXPECT_EQ(result.response, 1) << "the click accepted the entry, which enabled OK, and pressed it";
    EXPECT_EQ(result.name, "SECRET");
    EXPECT_TRUE(runtime.openWindows().empty());
}

TEST_F(QtWindowTest, TheDownKeyOpensADropList)
{
    auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{{"Full"}, {"None"}});
    std::string chosen;
    runtime.START([&] {
        Window w(WINDOW("Drop").at(0, 0, 160, 60).controls({
            LIST().at(8, 8, 90, 10).name("?Access").drop().format("80L(2)@s20@").from(rows).use(USE(chosen)),
            BUTTON("&Close").at(8, 36, 44, 14).name("?Close"),
        }));
        w.OPEN();
        w.SELECT(w.FEQ("?Access"));
        while (w.ACCEPT())
            if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Close")) POST(Event::CloseWindow);
    });
    settle();
    Window& w = only("Drop");
    auto* combo = qobject_cast<QComboBox*>(display.controlWidget(w, w.FEQ("?Access")));
    ASSERT_NE(combo, nullptr);
    // The Down key sent straight to the combo is expected to open its drop-down view.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(combo, &down);
    settle();
    EXPECT_TRUE(combo->view()->isVisible()) << "the list opened";
    // The drop-down is hidden before Close is clicked.
    combo->hidePopup();
    qobject_cast<QPushButton*>(display.controlWidget(w, w.FEQ("?Close")))->click();
    settle();
    EXPECT_TRUE(runtime.openWindows().empty());
}

// Global because BrowseChild is a plain function given to START with no captures; while null the
// children log nothing, and the test clears it before it ends.
std::vector<std::string>* g_childLog = nullptr;

// An MDI child window with a list and a Close button; it logs its thread number with each focus
// gain and loss it hears.
void BrowseChild()
{
    auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{{"Desk"}, {"Chair"}});
    Window w(WINDOW("Browse Items").mdi().at(0, 0, 180, 100).controls({
        LIST().at(4, 4, 172, 70).name("?Browse:1").format("80L(2)~Item~@s20@").from(rows).imm().vscroll(),
        BUTTON("Cl&ose").at(132, 80, 44, 14).name("?Close"),
    }));
    w.OPEN();
    while (w.ACCEPT()) {
        if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?Close")) POST(Event::CloseWindow);
        if (g_childLog && (EVENT() == Event::GainFocus || EVENT() == Event::LoseFocus))
            g_childLog->push_back(std::to_string(THREAD()) + " " + eventName(EVENT()));
    }
}

TEST_F(QtWindowTest, FrameWithMenuToolbarAndAnMdiChildStartedFromTheMenu)
{
    std::vector<std::string> log;
    runtime.START([&] {
        // A frame with two status zones, a File menu with Browse and Exit, a hidden item bound to
        // F3, and a toolbar button that also browses.
        Window frame(APPLICATION("TARVEL").at(0, 0, 400, 260).status({80, 0}).controls({
            MENUBAR({MENU("&File", {ITEM("&Browse").name("?Browse").msg("Browse the items"), SEPARATOR(),
                                    ITEM("E&xit").name("?Exit")}),
                     ITEM("&View Queue").name("?ViewQueue").key(Key::F3).hide()}),
            TOOLBAR({BUTTON("B").name("?ToolBrowse").at(2, 2, 16, 14).tip("Browse")}).at(0, 0, 400, 18),
        }));
        frame.OPEN();
        frame.setProp(0, Prop::StatusText, "Ready", 1);
        while (frame.ACCEPT()) {
            if (EVENT() != Event::Accepted) continue;
            log.push_back("accepted " + std::to_string(FIELD()));
            // Each accept of Browse or of the toolbar button starts another child on a thread of
            // its own, so two triggers give threads 2 and 3.
            if (FIELD() == frame.FEQ("?Browse") || FIELD() == frame.FEQ("?ToolBrowse")) START(BrowseChild, 25000);
            if (FIELD() == frame.FEQ("?Exit")) POST(Event::CloseWindow);
        }
    });
    settle();
    Window& frame = only("TARVEL");
    const int browseItem = frame.FEQ("?Browse"), exitItem = frame.FEQ("?Exit");
    auto* main = qobject_cast<QMainWindow*>(display.widgetOf(frame));
    ASSERT_NE(main, nullptr);
    ASSERT_NE(display.mdiArea(), nullptr);

    // The menu item, found by its text, starts the child on a thread of its own.
    QAction* browse = nullptr;
    // Browse is found by its text inside the menus of the menu bar; a top-level item without a
    // menu is skipped.
    for (QAction* a : main->menuBar()->actions())
        if (a->menu())
            for (QAction* item : a->menu()->actions())
                if (item->text() == QStringLiteral("&Browse")) browse = item;
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->statusTip(), QStringLiteral("Browse the items"));
    std::vector<std::string> focusLog;
    g_childLog = &focusLog;
    browse->trigger();
    settle();
    EXPECT_EQ(display.mdiArea()->subWindowList().size(), 1);
    // Two threads: the frame's and the first child's.
    EXPECT_EQ(runtime.threadCount(), 2);
    browse->trigger();   // a second browse on a thread of its own takes the focus from the first
    settle();
    ASSERT_EQ(display.mdiArea()->subWindowList().size(), 2);
    // Making the first child active again gives thread 2 its second GainFocus.
    display.mdiArea()->setActiveSubWindow(display.mdiArea()->subWindowList().front());
    settle();
    // Each thread hears its own change (in thread order, not in Qt's order).
    for (const char* want : {"2 GainFocus", "2 LoseFocus", "3 GainFocus", "3 LoseFocus"})
        EXPECT_NE(std::find(focusLog.begin(), focusLog.end(), want), focusLog.end()) << want;
    // Thread 2 gains the focus twice: once when it opens and once when it is made active again.
    EXPECT_EQ(std::count(focusLog.begin(), focusLog.end(), "2 GainFocus"), 2);
    // Closing the sub-window asks thread 3's window, which closes, leaving one child.
    display.mdiArea()->subWindowList().back()->close();   // asks thread 3's window, which closes
    settle();
    g_childLog = nullptr;

    main->resize(600, 400);
    settle();
    QImage shot = main->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral(TARVEL_TEST_BINARY_DIR "/window_frame.png"), "PNG"));
    // The grab has the frame's resized pixel size, 600 by 400.
    EXPECT_EQ(shot.size(), QSize(600, 400));

    // Closing the child ends its thread; Exit ends the frame's.
    qobject_cast<QPushButton*>(display.controlWidget(only("Browse Items"), only("Browse Items").FEQ("?Close")))->click();
    settle();
    EXPECT_EQ(runtime.threadCount(), 1);
    // Posting Accepted for Exit to thread 1, the frame's, does what choosing Exit would.
    POST(Event::Accepted, exitItem, 1);
    settle();
    EXPECT_TRUE(runtime.finished());   // the frame's window is gone with its thread
    // Browse was triggered twice through its menu item and Exit once; the toolbar button is never
    // used here.
    EXPECT_EQ(log, (std::vector<std::string>{"accepted " + std::to_string(browseItem), "accepted " + std::to_string(browseItem),
                                             "accepted " + std::to_string(exitItem)}));
}

// A status bar shows its zones at the height of their text, in a window of
// its own and in a frame, whether the texts come before or after opening.
TEST_F(QtWindowTest, TheStatusBarIsAsTallAsItsText)
{
    // The same check for a plain window and for a frame; each pass ends with OK's accept closing
    // the window, so only("Zones") finds the next one.
    for (const bool frame : {false, true}) {
        runtime.START([frame] {
            // Two zones declared, the second given "Ready" after opening, so one zone's text comes
            // after the bar exists.
            Window w((frame ? APPLICATION("Zones") : WINDOW("Zones")).at(0, 0, 200, 80).status({-1, 60}).controls({
                BUTTON("&OK").at(4, 60, 44, 14).name("?OK"),
            }));
            w.OPEN();
            w.setProp(0, Prop::StatusText, "Ready", 2);
            while (w.ACCEPT())
                if (EVENT() == Event::Accepted) POST(Event::CloseWindow);
        });
        settle();
        Window& w = only("Zones");
        QWidget* top = display.widgetOf(w);
        ASSERT_NE(top, nullptr);
        auto* bar = top->findChild<QStatusBar*>();
        ASSERT_NE(bar, nullptr);
        // The text's height is taken from the bar's own font metrics, and the bar and every zone
        // must be at least that tall.
        const int text = bar->fontMetrics().height();
        EXPECT_GE(bar->height(), text) << (frame ? "frame" : "window");
        const auto zones = bar->findChildren<QLabel*>();
        EXPECT_EQ(zones.size(), 2);
        for (QLabel* zone : zones) EXPECT_GE(zone->height(), text) << (frame ? "frame" : "window");
        POST(Event::Accepted, w.FEQ("?OK"), 1);
        settle();
    }
}

TEST_F(QtWindowTest, PageLoadedListKeysScrollBarAndTimerReachTheProgram)
{
    std::vector<std::string> log;
    runtime.START([&] {
        auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{{"a"}, {"b"}});
        // The timer starts only after the keys and the scroll bar (below), so
        // a slow machine cannot put its tick before them.
        Window w(WINDOW("Paged").at(0, 0, 120, 80).controls({
            LIST().at(4, 4, 100, 40).name("?List").imm().vscroll().from(rows),
        }));
        w.OPEN();
        // Makes Insert on the list reach the loop as an AlertKey event.
        w.setProp(w.FEQ("?List"), Prop::Alrt, Key::Insert, 255);
        while (w.ACCEPT()) {
            if (EVENT() == Event::Timer) {
                // Only one Timer is logged in a row, and the timer is stopped at once, so ticks
                // that come before it stops do not pile up.
                if (log.empty() || log.back() != "Timer") log.push_back("Timer");
                w.setProp(0, Prop::Timer, 0);
            } else if (FIELD() && EVENT() != Event::MouseIn && EVENT() != Event::MouseOut) {   // the pointer may rest on it
                log.push_back(eventName(EVENT()) + (KEYCODE() ? "/" + keyName(KEYCODE()) : ""));
            }
            SETKEYCODE(0);
        }
    });
    settle();
    Window& w = only("Paged");
    QWidget* table = display.controlWidget(w, w.FEQ("?List"));
    ASSERT_NE(table, nullptr);
    // The keys go straight to the table; by the expected log, Up gives ScrollUp/Up, PageDown gives
    // PageDown/PgDn and Insert gives AlertKey/Insert.
    for (int key : {Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Insert}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(table, &press);
    }
    QScrollBar* bar = nullptr;
    // The list's bar is told apart from any other scroll bar by its maximum of 100.
    for (auto* sb : display.widgetOf(w)->findChildren<QScrollBar*>())
        if (sb->maximum() == 100) bar = sb;
    ASSERT_NE(bar, nullptr);
    // One single step down is expected to come out as ScrollDown, with no key.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    settle();
    // The timer starts only after the keys and the bar have settled, so its tick comes last in the
    // log.
    w.setProp(0, Prop::Timer, 1);
    QElapsedTimer clock;
    clock.start();
    while (std::find(log.begin(), log.end(), "Timer") == log.end() && clock.elapsed() < 2000) settle();
    std::vector<std::string> want{"ScrollUp/Up", "PageDown/PgDn", "AlertKey/Insert", "ScrollDown", "Timer"};
    EXPECT_EQ(log, want);
}

// What a window changes while it runs, on Qt: a status zone added and
// removed, a list column drawn in a list style, the cell under the mouse,
// a key alias, and the hook seeing a click the list then never gets and
// the end of the session.
TEST_F(QtWindowTest, RunTimeZonesListStylesAliasAndHookOnQt)
{
    // Alt combined with the letter H, counted from Key::LetterA.
    const int altH = Key::Alt | (Key::LetterA + 'H' - 'A');
    std::vector<std::string> log;
    runtime.START([&] {
        auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{{"a", "1"}, {"b", "2"}});
        Window w(WINDOW("Running").at(0, 0, 160, 90).controls({
            LIST().at(4, 4, 150, 60).format("60L~Name~@s5@60L~Site~@s5@").name("?List").from(rows),
        }));
        w.OPEN();
        // Makes Alt+H reach the loop as an AlertKey event.
        w.ALERT(altH);
        // Pointer, focus and opening events are left out of the log, so only the events under test
        // remain.
        while (w.ACCEPT())
            if (EVENT() != Event::MouseIn && EVENT() != Event::MouseOut && EVENT() != Event::GainFocus &&
                EVENT() != Event::LoseFocus && EVENT() != Event::OpenWindow)
                log.push_back(eventName(EVENT()) + (w.eventKeyCode() ? "/" + keyName(w.eventKeyCode()) : ""));
    });
    settle();
    Window& w = only("Running");
    const int list = w.FEQ("?List");
    QWidget* top = display.widgetOf(w);

    // A status zone added after opening, then given its text.
    w.setProp(0, Prop::Status, -1, 1);
    w.setProp(0, Prop::StatusText, "Left click to select!", 1);
    settle();
    auto* bar = top->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    auto zones = bar->findChildren<QLabel*>();
    ASSERT_EQ(zones.size(), 1);
    EXPECT_EQ(zones.front()->text(), QStringLiteral("Left click to select!"));
    // Removing the only zone hides the whole bar.
    w.setProp(0, Prop::Status, 0, 1);
    settle();
    EXPECT_FALSE(bar->isVisible()) << "no zone left";

    // The colour is expected below as QColor(255, 0, 0), so the value's low byte is read as red.
    w.setProp(list, Prop::StyleFontColor, 0x0000FF, 2);
    w.setProp(list, Prop::StyleFontStyle, 8192, 2);
    // Style 2 is applied to list column 2 only; the first column keeps the list's look.
    w.setProp(list, Prop::ColumnStyle, 2, 2);
    auto* table = qobject_cast<QTableView*>(display.controlWidget(w, list));
    ASSERT_NE(table, nullptr);
    // Model column 1 is list column 2, the one given the style.
    const QModelIndex site = table->model()->index(0, 1), name = table->model()->index(0, 0);
    EXPECT_EQ(site.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_TRUE(site.data(Qt::FontRole).value<QFont>().underline());
    EXPECT_FALSE(name.data(Qt::ForegroundRole).isValid()) << "the other column keeps the list's look";

    QMouseEvent move(QEvent::MouseMove, table->visualRect(site).center(), table->viewport()->mapToGlobal(table->visualRect(site).center()),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &move);
    // Moving over model row 0 and column 1 gives MouseColumn 2 and MouseRow 1, so these properties
    // count from 1.
    EXPECT_EQ(w.propInt(list, Prop::MouseColumn), 2);
    EXPECT_EQ(w.propInt(list, Prop::MouseRow), 1);

    // F1 now stands for Alt+H, so the F1 sent next is logged as AlertKey/Alt+H.
    w.ALIAS(Key::F1, altH);
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(table, &f1);
    settle();

    const int chosen = w.CHOICE(list);
    // A hook for left-button-down is set before the press on the second row, so the press is
    // expected to go to the hook, leaving CHOICE as it was.
    HookWindow(w, Msg::LeftDown, false, Msg::LeftDown, true, false, 8 | 1);
    const QPoint at = table->visualRect(table->model()->index(1, 0)).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, table->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(table->viewport(), &press);
    settle();
    HookWindow(w, 0, true, 0, true, true, 0);
    EXPECT_EQ(w.CHOICE(list), chosen) << "the hook answered the click: the list never saw it";

    // The desktop ending the session (the quit Qt sends the application as
    // the session manager's "die" comes) reaches a window hooked for the
    // close as a close.
    HookWindow(w, Msg::Close, false, Msg::Close, true, false, 8 | 1);
    {
        // The session end is in force only within this block, while the Quit event is sent.
        const qt::QtSessionEnd sessionEnd(display);
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &quit);
    }
    settle();
    // The close that the session end turns into comes last, after the alert and the accept.
    EXPECT_EQ(log, (std::vector<std::string>{"AlertKey/Alt+H", "Accepted", "CloseWindow"}));
    EXPECT_EQ(runtime.threadCount(), 0) << "closed";
}

TEST_F(QtWindowTest, SheetOptionsAndProgressShowAndFollowTheProgram)
{
    std::string sort = "A";
    unsigned char notes = 1;
    // year starts inside the spin's range of 1805 to 2075.
    int year = 2024, percent = 40;
    runtime.START([&] {
        Window w(WINDOW("Report Options").at(0, 0, 220, 150).controls({
            SHEET({
                TAB("General", {
                    OPTION("Sort Sequence", {RADIO("&Asset").value("A").at(12, 34, 60, 10), RADIO("&Name").value("N").at(12, 46, 60, 10)})
                        .name("?Sort").use(USE(sort)).at(8, 22, 100, 40),
                    CHECK("Include &notes").name("?Notes").use(USE(notes)).at(120, 30, 80, 10),
                    SPIN("@n_4").name("?Year").range(1805, 2075).use(USE(year)).at(120, 46, 50, 12),
                    GROUP("Progress", {PROGRESS().name("?Bar").use(USE(percent)).at(16, 84, 180, 10)}).at(8, 70, 200, 30),
                }).name("?Tab1"),
                TAB("Hidden page", {ENTRY("@s10").name("?Other").at(12, 30, 60, 10)}).name("?Tab2"),
            }).name("?Sheet").at(4, 4, 212, 110),
            BUTTON("&Ok").name("?OK").at(120, 128, 44, 14),
            BUTTON("&Cancel").name("?Cancel").at(170, 128, 44, 14),
        }));
        w.OPEN();
        while (w.ACCEPT())
            if (EVENT() == Event::Accepted && FIELD() == w.FEQ("?OK")) {
                // On OK the program raises percent and redisplays the bar, turns the sheet into a
                // wizard and selects the second tab.
                percent = 90;
                w.DISPLAY(w.FEQ("?Bar"));
                w.setProp(w.FEQ("?Sheet"), Prop::Wizard, 1);
                w.SELECT(w.FEQ("?Tab2"));
            }
    });
    settle();
    Window& w = only("Report Options");
    auto* other = display.controlWidget(w, w.FEQ("?Other"));
    auto* bar = qobject_cast<QProgressBar*>(display.controlWidget(w, w.FEQ("?Bar")));
    ASSERT_TRUE(other && bar);
    // ?Other is on the second tab, which is not shown yet.
    EXPECT_FALSE(other->isVisible());   // on the tab not shown
    EXPECT_EQ(bar->value(), 40);
    // The first radio follows the option, at FEQ("?Sort") + 1; it is checked because sort "A"
    // matches its value.
    EXPECT_TRUE(qobject_cast<QRadioButton*>(display.controlWidget(w, w.FEQ("?Sort") + 1))->isChecked());
    QImage shot = display.widgetOf(w)->grab().toImage();
    ASSERT_TRUE(shot.save(QStringLiteral(TARVEL_TEST_BINARY_DIR "/window_options.png"), "PNG"));

    qobject_cast<QPushButton*>(display.controlWidget(w, w.FEQ("?OK")))->click();
    settle();
    EXPECT_EQ(bar->value(), 90);
    EXPECT_TRUE(other->isVisible());    // the program turned the page
    // Once the sheet is a wizard its tab bar is hidden even though it has two tabs.
    EXPECT_FALSE(display.widgetOf(w)->findChild<QTabBar*>()->isVisible());   // a wizard shows no tabs
}

// A sheet whose one tab says only "Tab 1", or nothing, shows no tab bar; a
// named tab, or two tabs, show theirs.
TEST_F(QtWindowTest, APlaceholderTabShowsNoTabBar)
{
    struct Case {
        std::vector<std::string> tabs;
        bool barShown;
    };
    // "Tab 12" and an empty text count as placeholders as well; a named tab or a second tab brings
    // the bar back.
    const Case cases[] = {{{"Tab 1"}, false}, {{"Tab 12"}, false}, {{""}, false}, {{"General"}, true}, {{"Tab 1", "Tab 2"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tabs.front() + " of " + std::to_string(c.tabs.size()));
        // c is captured by reference; it is read only while the window is built, which settle()
        // lets happen before this pass ends.
        runtime.START([&] {
            std::vector<ControlSpec> tabs;
            for (const std::string& t : c.tabs) tabs.push_back(TAB(t, {PROMPT("On " + t).at(10, 30, 60, 10)}));
            Window w(WINDOW("Tabs").at(0, 0, 160, 90).controls({SHEET(tabs).at(4, 4, 150, 80).name("?Sheet")}));
            w.OPEN();
            while (w.ACCEPT()) {
            }
        });
        settle();
        Window& w = only("Tabs");
        auto* bar = display.widgetOf(w)->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->isVisible(), c.barShown);
        // Each case's window is closed before the next, so only("Tabs") finds the new one.
        w.POST(Event::CloseWindow);
        settle();
    }
}

// The kind string picks the factory registered under the same name.
struct PageView final : CustomControl {
    std::string kind() const override { return "page-view"; }
};

TEST_F(QtWindowTest, CustomControlsGetTheirWidgetFromTheRegisteredFactory)
{
    Window* seen = nullptr;
    // Registered before START so the factory exists when the window opens; it gets the parent
    // widget, the window and the control, and its widget is parented to that parent.
    display.registerCustom("page-view", [&](QWidget* parent, Window& w, Control& c) -> QWidget* {
        seen = &w;
        auto* label = new QLabel(QStringLiteral("page %1").arg(c.feq), parent);
        label->setObjectName(QStringLiteral("pageView"));
        return label;
    });
    runtime.START([] {
        Window w(WINDOW("Preview").at(0, 0, 100, 60).controls({CUSTOM(std::make_shared<PageView>()).name("?Page").at(4, 4, 90, 50)}));
        w.OPEN();
        while (w.ACCEPT()) {}
    });
    settle();
    Window& w = only("Preview");
    EXPECT_EQ(seen, &w);
    auto* label = qobject_cast<QLabel*>(display.controlWidget(w, w.FEQ("?Page")));
    ASSERT_NE(label, nullptr);
    // "page 1" because the custom control is the window's only control, with FEQ 1.
    EXPECT_EQ(label->text(), QStringLiteral("page 1"));
    qt::Units units(qt::fontFor("MS Sans Serif", 8, 0));
    // The factory's widget is placed at the declared rectangle converted with the MS Sans Serif 8
    // units.
    EXPECT_EQ(label->geometry(), units.rect(Rect{4, 4, 90, 50}));
    // HIDE takes effect on the widget before any settle().
    w.HIDE(w.FEQ("?Page"));
    EXPECT_FALSE(label->isVisible());
}

}  // namespace
}  // namespace platform
