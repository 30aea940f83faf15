// The Qt back end offscreen: the notice of a wait that a backup causes is a
// dialog of its own over the waiting thread's window, which takes no input
// meanwhile; its text follows the wait; Return does not give the wait up,
// its Cancel does; it comes down however the wait ends.
#include "tests/support/qt_screens.h"

#include "platform/qt/qt_display.h"
#include "platform/system/backup_wait.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace platform {
namespace {

BackupWait::Clock::time_point testNow;

struct WaitNoticeQt : ::testing::Test {
    testsupport::QtScreens screens;
    int tick = 0;
    bool waitEnds = false;
    BackupWait::Round last = BackupWait::Round::Wait;

    WaitNoticeQt()
    {
        testNow = BackupWait::Clock::time_point{} + std::chrono::hours(1000);
        BackupWait::setClock([] { return testNow; });
    }
    ~WaitNoticeQt() override { BackupWait::setClock(nullptr); }

    // A window whose thread then waits for a backup, one round a tick,
    // until the wait is given up or ends.
    void start()
    {
        screens.runtime.START([this] {
            Window w(WINDOW("Poster").at(0, 0, 160, 60));
            w.OPEN();
            {
                BackupWait wait;
                for (int seen = tick; !waitEnds; seen = tick) {
                    last = wait.round(false, [] { return true; });
                    if (last == BackupWait::Round::GiveUp) break;
                    Runtime::current()->waitUntil([this, seen] { return tick != seen || waitEnds; });
                }
            }
            while (w.ACCEPT()) {}
        });
        screens.settle();
    }
    // The clock moves on a second and the wait takes its round.
    void second()
    {
        testNow += std::chrono::seconds(1);
        ++tick;
        screens.settle();
    }
    QDialog* notice()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == "Waiting for a Backup")
                return d;
        return nullptr;
    }
    QString text() { return notice()->findChild<QLabel*>("noticeText")->text(); }
    QWidget* poster() { return screens.display.widgetOf(*screens.only("Poster")); }
};

TEST_F(WaitNoticeQt, ShownOverTheWaitingWindowFollowingTheWaitUntilItsCancel)
{
    start();
    EXPECT_EQ(notice(), nullptr) << "nothing before the first second";
    second();
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->parentWidget(), poster()->window()) << "it stays with the waiting window";
    EXPECT_FALSE(poster()->isEnabled()) << "the waiting window takes no input";
    EXPECT_TRUE(text().startsWith("A backup on another station holds the site's files.\nThis station has waited 1 second"))
        << text().toStdString();
    second();
    EXPECT_TRUE(text().contains("waited 2 seconds")) << text().toStdString();

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(notice(), &press);
    second();
    ASSERT_NE(notice(), nullptr) << "Return gives nothing up";

    notice()->findChild<QPushButton*>()->click();
    second();
    EXPECT_EQ(last, BackupWait::Round::GiveUp);
    EXPECT_EQ(notice(), nullptr);
    EXPECT_TRUE(poster()->isEnabled());
    screens.only("Poster")->POST(Event::CloseWindow);
    screens.settle();
}

TEST_F(WaitNoticeQt, ComesDownWhenTheWaitEnds)
{
    start();
    second();
    ASSERT_NE(notice(), nullptr);
    waitEnds = true;
    screens.settle();
    EXPECT_EQ(notice(), nullptr);
    EXPECT_TRUE(poster()->isEnabled());
    EXPECT_EQ(last, BackupWait::Round::Wait) << "not given up";
    screens.only("Poster")->POST(Event::CloseWindow);
    screens.settle();
}

}  // namespace
}  // namespace platform
