// Main in the Qt program, offscreen, while a report prints from its
// progress window: File > Open, chosen from Main's real menu, names the
// print in its box and closes nothing, and the print goes on to its end,
// its PDF whole; once it has ended, File > Open opens its window as ever.
// The print first: the report's member emit() must be seen before Qt
// defines emit.
#include "tests/support/long_print_qt.h"
#include "tests/support/main_qt.h"
#include "tests/support/qt_user.h"

#include "platform/qt/page_print_request.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <string>

using namespace platform;

namespace {

struct MainPrintQt : testsupport::MainOnQt {
    MainPrintQt() : MainOnQt("tarvel-main-print-qt") {}
    qt::QtPagePrinter printer{display};

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start([] {}));
        registerShown();
    }
    QAction* item(const QString& text) const
    {
        auto* main = qobject_cast<QMainWindow*>(display.widgetOf(*frame));
        for (QAction* menu : main->menuBar()->actions())
            if (menu->menu())
                for (QAction* a : menu->menu()->actions())
                    if (a->text().remove(QLatin1Char('&')) == text) return a;
        return nullptr;
    }
};

TEST_F(MainPrintQt, FileOpenNamesARunningPrintClosesNothingAndThePrintEndsWhole)
{
    testsupport::LongPrintOnQt print(*this, home.file("listing.pdf"));
    ASSERT_TRUE(print.started());

    QAction* open = item(QStringLiteral("Open Asset Register"));
    ASSERT_NE(open, nullptr);
    const std::size_t windows = runtime.openWindows().size();
    open->trigger();
    ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
    EXPECT_EQ(testsupport::shownBox()->text().toStdString(),
              "Work that has not ended is under way:\n" + print.heldAs() +
                  "\nLet it end or cancel it there first: Open Asset Register closes this station's other windows.");
    EXPECT_FALSE(print.ended) << "the print goes on while the box is up";
    ASSERT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
    settle();
    EXPECT_EQ(only("Open an Asset Register"), nullptr) << "the action did not run";
    EXPECT_EQ(model::GLO_RegisterOpen, "Y");

    ASSERT_NO_FATAL_FAILURE(print.endsWhole());
    EXPECT_EQ(runtime.openWindows().size(), windows - 1) << "only the print's window closed, as it ended";

    open->trigger();
    ASSERT_TRUE(settleUntil([this] { return only("Open an Asset Register") != nullptr; }));
    EXPECT_EQ(testsupport::shownBox(), nullptr);
}

}  // namespace
