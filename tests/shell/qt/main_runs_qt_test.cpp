// Main in the Qt program, offscreen, while a long run goes on in its
// progress window: the year end, the group-defaults reset, Tools >
// Recalculate Depreciation. Each run is work under way: File > Open Asset
// Register, chosen from Main's real menu, names it and closes nothing (a
// run on Main's own thread leaves Main's menu unusable until it ends), and
// the run goes on to its own end. The year end holds the register: Tools >
// Recalculate Depreciation is refused at once naming it, and its pack runs
// in a window of its own while Main answers. The year end's windows take
// the keyboard while its user stays with them, and none of them takes it
// from Main once the user has gone there: keys typed on Main reach Main's
// menu across the moment the year end's next window comes.
#include "tests/support/year_asset.h"
#include "tests/support/classification_rows.h"
#include "tests/support/held_pack.h"
#include "tests/support/main_qt.h"
#include "tests/support/qt_user.h"

#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/qt/qt_display.h"
#include "platform/values/dates.h"
#include "platform/values/picture.h"
#include "platform/values/time_slice.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QWindow>
#include <QMessageBox>

#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct MainRunsQt : testsupport::MainOnQt {
    MainRunsQt() : MainOnQt("tarvel-main-runs-qt") {}

    static constexpr int Assets = 40;
    const DayNumber today = DATE(7, 2, 2024);   // the year to 30 June 2024 has ended
    // A record or two a tick of the progress window: the runs last.
    const FixedSliceSteps oneStep{1};

    void SetUp() override
    {
        setTestClock(today, 0);
        ASSERT_NO_FATAL_FAILURE(start([] {
            data::FileUse control(model::Control()), groups(model::Group()), centres(model::CostCentre()),
                departments(model::Department()), assets(model::AssetMaster());
            model::Control().CLEAR();
            model::CNT().COY_NAME() = "Runs Ltd";
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::CNT().DEPR_IND() = "N";
            model::CNT().TAX_IND() = "N";
            model::Control().ADD();
            engine::LoadFinancialYear();
            testsupport::addClassificationRows(1);
            for (int i = 0; i < Assets; ++i) {
                testsupport::addYearAsset("R" + std::to_string(100 + i));
            }
        }));
        model::Cur_Date = today;
        model::GLO_LastBackupDate = today;
        registerShown();
    }
    void TearDown() override
    {
        setTestClock(0, 0);
        MainOnQt::TearDown();
    }

    Window* progress() { return only("Processing Records"); }
    std::string progressText()
    {
        Window* w = progress();
        return w ? w->prop(w->FEQ("?ProgressUserString"), Prop::Text) : std::string();
    }
    void press(Window* w, const char* button) { WindowInput(*w).press(w->FEQ(button)); }

    // The titles of the open windows but the run's own progress window.
    std::vector<std::string> besidesTheRun()
    {
        std::vector<std::string> titles;
        for (Window* w : runtime.openWindows())
            if (w != progress()) titles.push_back(w->data().title);
        return titles;
    }
    // File > Open Asset Register from the real menu while `runName` runs:
    // the box names it; nothing opens, nothing closes. The run goes on
    // meanwhile, as far as the machine's pace takes it, and may end by
    // itself while the box is up, its window with it: so its window is left
    // out of the windows compared. Had the action closed it, the run would
    // have been given up, which its end, checked by each test, would tell.
    void openIsRefusedNaming(const std::string& runName)
    {
        QAction* open = menuItem(QStringLiteral("Open Asset Register"));
        ASSERT_NE(open, nullptr);
        ASSERT_NE(progress(), nullptr);
        const std::vector<std::string> windows = besidesTheRun();
        open->trigger();
        ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
        EXPECT_EQ(testsupport::shownBox()->text().toStdString(),
                  "Work that has not ended is under way:\n" + runName +
                      "\nLet it end or cancel it there first: Open Asset Register closes this station's other "
                      "windows.");
        ASSERT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
        settle();
        EXPECT_EQ(only("Open an Asset Register"), nullptr) << "the action did not run";
        EXPECT_EQ(besidesTheRun(), windows) << "nothing closed";
    }
    // Setup > Year End from Main's real menu to Finish (the year has
    // ended: straight to the last page), until the run shows `text`.
    void yearEndUntil(const std::string& text)
    {
        menuItem(QStringLiteral("Year End"))->trigger();
        ASSERT_TRUE(settleUntil([this] { return only("Year end process ...") != nullptr; }));
        Window* wizard = only("Year end process ...");
        press(wizard, "?NextButton");
        settle();
        press(wizard, "?Ok");
        ASSERT_TRUE(settleUntil([&] { return progressText() == text; }));
    }
    // The item of Main's real menu chosen while a run holds the register:
    // refused at once, naming it; nothing opens, nothing closes.
    void changeIsRefusedNaming(const QString& item, const std::string& runName)
    {
        QAction* action = menuItem(item);
        ASSERT_NE(action, nullptr);
        const std::size_t windows = runtime.openWindows().size();
        action->trigger();
        ASSERT_NO_FATAL_FAILURE(refusedNaming(item, runName));
        EXPECT_EQ(runtime.openWindows().size(), windows) << "nothing opened, nothing closed";
    }
    // The box refusing Main's item `item` while `runName` holds the
    // register, answered.
    void refusedNaming(const QString& item, const std::string& runName)
    {
        ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
        EXPECT_EQ(testsupport::shownBox()->windowTitle(), item);
        EXPECT_EQ(testsupport::shownBox()->text().toStdString(),
                  "Work that has not ended is under way:\n" + runName + "\nLet it end or cancel it there first: " +
                      item.toStdString() + " changes the register, which that work holds until it ends.");
        ASSERT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
        settle();
    }
    int progressWindows()
    {
        const auto open = runtime.openWindows();
        return int(std::count_if(open.begin(), open.end(),
                                 [](Window* w) { return w->data().title == "Processing Records"; }));
    }
    // The box the run ends with: its text, answered.
    std::string endsWith()
    {
        if (!settleUntil([] { return testsupport::shownBox() != nullptr; })) return "<no box>";
        const std::string text = testsupport::shownBox()->text().toStdString();
        testsupport::answerBox(QStringLiteral("OK"));
        settle();
        return text;
    }
    std::string storedYearEnd()
    {
        std::string text;
        runtime.START([&] {
            data::FileUse control(model::Control());
            model::Control().SET();
            model::Control().NEXT();
            text = FORMAT(static_cast<long long>(model::CNT().YEAR_END()), "@D6");
        });
        settle();
        return text;
    }
};

TEST_F(MainRunsQt, AYearEndRunningIsNamedByFileOpenAndEndsWhole)
{
    menuItem(QStringLiteral("Year End"))->trigger();
    ASSERT_TRUE(settleUntil([this] { return only("Year end process ...") != nullptr; }));
    Window* wizard = only("Year end process ...");
    press(wizard, "?NextButton");   // the year end has passed: straight to the last page
    settle();
    press(wizard, "?Ok");
    // Into the roll-over, a few assets rolled.
    ASSERT_TRUE(settleUntil([this] { return progressText() == "Processing Year End"; }));

    openIsRefusedNaming("Processing Year End");
    EXPECT_EQ(endsWith(), "Year End Processing Complete !");
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
}

TEST_F(MainRunsQt, AGroupDefaultsResetRunningIsNamedByFileOpenAndEndsWhole)
{
    menuItem(QStringLiteral("Re-apply Group Defaults"))->trigger();
    ASSERT_TRUE(settleUntil([this] { return only("Reset Group defaults process ...") != nullptr; }));
    Window* wizard = only("Reset Group defaults process ...");
    press(wizard, "?NextButton");
    settle();
    press(wizard, "?GroupSelect");
    ASSERT_TRUE(settleUntil([this] { return only("Select a Group") != nullptr; }));
    Window* picker = only("Select a Group");
    WindowInput(*picker).row(picker->FEQ("?Browse:1"), 1);
    settle();
    press(picker, "?Select");
    settle();
    press(wizard, "?NextButton");
    settle();
    press(wizard, "?Ok");
    ASSERT_TRUE(settleUntil([this] { return progressText() == "Resetting Group values for Assets"; }));

    openIsRefusedNaming("Resetting Group values for Assets");
    // The reset, then the register's recalculation, each to its end.
    ASSERT_TRUE(settleUntil([this] { return progress() == nullptr || testsupport::shownBox() != nullptr; }));
    if (QMessageBox* box = testsupport::shownBox()) ADD_FAILURE() << "told: " << box->text().toStdString();
    EXPECT_EQ(model::GLO_Response, 1);
}

// Tools > Recalculate Depreciation runs on Main's own thread: Main's menu
// takes nothing until it has ended, so nothing can close its window.
TEST_F(MainRunsQt, RecalculateDepreciationLeavesMainsMenuUnusableUntilItEndsWhole)
{
    menuItem(QStringLiteral("Recalculate Depreciation"))->trigger();
    ASSERT_TRUE(settleUntil([this] { return progress() != nullptr; }));
    QAction* open = menuItem(QStringLiteral("Open Asset Register"));
    ASSERT_NE(open, nullptr);
    auto* main = qobject_cast<QMainWindow*>(display.widgetOf(*frame));
    EXPECT_FALSE(main->menuBar()->isEnabled()) << "Main's menu takes nothing while the run goes on";
    EXPECT_EQ(endsWith(), "The depreciation of every asset is recalculated.");
    EXPECT_TRUE(main->menuBar()->isEnabled());
}

// Tools > Recalculate Depreciation during the year end's roll-over is
// refused at once, naming the year end: no second progress window waits
// for the year end's transaction with Main answering nothing. The year end
// ends whole.
TEST_F(MainRunsQt, RecalculateDepreciationDuringAYearEndIsRefusedAtOnceNamingIt)
{
    testsupport::HeldPack held;   // the year end cannot end under the test
    ASSERT_NO_FATAL_FAILURE(yearEndUntil("Processing Year End"));
    changeIsRefusedNaming(QStringLiteral("Recalculate Depreciation"), "Processing Year End");
    EXPECT_EQ(progressWindows(), 1) << "no second run waits for the year end";
    held.letGo();
    EXPECT_EQ(endsWith(), "Year End Processing Complete !");
    EXPECT_EQ(progress(), nullptr);
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
}

// The pack between the roll-over and the new year's recalculation runs in
// a progress window, shown once it lasts, while Main answers its menu and
// its boxes; then the year end goes on to its end.
TEST_F(MainRunsQt, TheYearEndsPackShowsItsWindowWhileMainAnswersABox)
{
    testsupport::HeldPack held;
    ASSERT_NO_FATAL_FAILURE(yearEndUntil("Packing the asset file"));
    ASSERT_TRUE(settleUntil([&held] { return held.reached(); }));
    QWidget* window = display.widgetOf(*progress());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(settleUntil([window] { return window->isVisible(); })) << "shown once the pack lasts";

    openIsRefusedNaming("Processing Year End");
    changeIsRefusedNaming(QStringLiteral("Recalculate Depreciation"), "Processing Year End");
    EXPECT_EQ(progressText(), "Packing the asset file") << "the pack goes on";
#ifdef TARVEL_TEST_BINARY_DIR
    EXPECT_EQ(shoot(*progress(), "year_end_pack.png"), "");
#endif

    held.letGo();
    EXPECT_EQ(endsWith(), "Year End Processing Complete !");
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
}

// The menu that takes the keys while it is up; nullptr when none is.
QMenu* openMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// While the year end's user stays with it, each of its windows takes the
// keyboard as it shows: the roll-over's, the pack's (shown once it
// lasts) and the box it ends with.
TEST_F(MainRunsQt, TheYearEndsWindowsTakeTheKeyboardWhileItsUserStaysWithThem)
{
    testsupport::HeldPack held;
    ASSERT_NO_FATAL_FAILURE(yearEndUntil("Processing Year End"));
    const auto active = [this] { return progress() && display.widgetOf(*progress())->isActiveWindow(); };
    EXPECT_TRUE(settleUntil(active)) << "the roll-over's window";
    ASSERT_TRUE(settleUntil([this, &held] {
        return held.reached() && progress() && display.widgetOf(*progress())->isVisible();
    }));
    EXPECT_EQ(progressText(), "Packing the asset file");
    EXPECT_TRUE(settleUntil(active)) << "the pack's window";
    held.letGo();
    ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
    EXPECT_TRUE(settleUntil([] { return testsupport::shownBox()->isActiveWindow(); })) << "the box";
    EXPECT_EQ(endsWith(), "Year End Processing Complete !");
}

// By the keyboard alone on Main during the year end (Alt+Tab to Main,
// Alt+T, Down eight times, Return for Tools > Recalculate Depreciation),
// the year end's pack asking for its window halfway through the keys: the
// window leaves the keyboard with Main, whose menu stays open and takes
// the keys after it (the window shows once the menu has closed), so Return
// chooses the item, refused at once naming the year end. The year end
// goes on to its end, none of its windows taking the keyboard from Main.
TEST_F(MainRunsQt, KeysTypedOnMainAcrossTheYearEndsNextWindowReachMain)
{
    testsupport::HeldPack held;
    ASSERT_NO_FATAL_FAILURE(yearEndUntil("Packing the asset file"));
    ASSERT_TRUE(settleUntil([&held] { return held.reached(); }));
    Window* packing = progress();
    QWidget* pack = display.widgetOf(*packing);
    ASSERT_NE(pack, nullptr);
    ASSERT_EQ(packing->prop(0, Prop::Hide), "1") << "the pack's window shows only once the pack lasts";

    QWidget* main = display.widgetOf(*frame);
    main->activateWindow();   // Alt+Tab
    ASSERT_TRUE(settleUntil([main] { return main->isActiveWindow(); }));
    testsupport::shortcutKey(Qt::Key_T, Qt::AltModifier);
    ASSERT_NE(openMenu(), nullptr) << "Alt+T opens Main's Tools menu";
    for (int i = 0; i < 4; ++i) testsupport::key(Qt::Key_Down);
    ASSERT_TRUE(settleUntil([packing] { return packing->prop(0, Prop::Hide) != "1"; })) << "the pack lasts";
    settle();
    EXPECT_TRUE(main->isActiveWindow()) << "the keyboard stays with Main";
    ASSERT_NE(openMenu(), nullptr) << "Main's menu stays open";
    for (int i = 0; i < 4; ++i) testsupport::key(Qt::Key_Down);
    ASSERT_NE(openMenu()->activeAction(), nullptr);
    EXPECT_EQ(openMenu()->activeAction()->text().remove(QLatin1Char('&')), QStringLiteral("Recalculate Depreciation"));
    testsupport::key(Qt::Key_Return, QStringLiteral("\r"));
    ASSERT_NO_FATAL_FAILURE(refusedNaming(QStringLiteral("Recalculate Depreciation"), "Processing Year End"));
    EXPECT_EQ(progressText(), "Packing the asset file") << "the pack goes on";
    EXPECT_TRUE(settleUntil([pack] { return pack->isVisible(); })) << "shown once the menu closed";
    EXPECT_TRUE(settleUntil([main] { return main->isActiveWindow(); })) << "the keyboard stays with Main";
    EXPECT_FALSE(pack->isActiveWindow());

    // The new year's recalculation and the box the year end ends with
    // leave the keyboard with Main too.
    held.letGo();
    ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
    settle();
    EXPECT_TRUE(main->isActiveWindow()) << "the keyboard stays with Main";
    EXPECT_FALSE(testsupport::shownBox()->isActiveWindow());
    EXPECT_EQ(endsWith(), "Year End Processing Complete !");
    EXPECT_EQ(storedYearEnd(), "30/06/2025");
}

}  // namespace
