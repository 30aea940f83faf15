// Main in the Qt program, offscreen, while a report prints from its
// progress window: File > Open, chosen from Main's real menu, names the
// print in its box and closes nothing, and the print goes on to its end,
// its PDF whole; once it has ended, File > Open opens its window as ever.
// The listing first: the report's member emit() must be seen before Qt
// defines emit.
#include "tests/support/listing_pages.h"
#include "tests/support/main_qt.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_print_dialog.h"
#include "tests/support/qt_user.h"

#include "platform/qt/page_print_request.h"
#include "platform/qt/qt_display.h"
#include "platform/values/time_slice.h"
#include "platform/windows/window.h"
#include "reports/print_pages.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <fstream>
#include <string>

using namespace platform;

namespace {

struct MainPrintQt : testsupport::MainOnQt {
    MainPrintQt() : MainOnQt("tarvel-main-print-qt") {}
    qt::QtPagePrinter printer{display};
    PageQueue pages;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(start([] {}));
        registerShown();
    }
    void TearDown() override
    {
        freePageQueue(pages);
        MainOnQt::TearDown();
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
    pages = testsupport::listingPages(3000);
    ASSERT_GT(pages.size(), 60u);
    const std::string pdf = home.file("listing.pdf");
    std::ofstream(pdf) << "the last print";
    const FixedSliceSteps onePage(1);   // a page per tick of the progress window: the print lasts
    bool printed = false, ended = false;
    runtime.START([&] {
        printed = reports::PrintPages(pages, "Asset Listing");
        ended = true;
    });
    settle();
    ASSERT_TRUE(testsupport::printToPdf(pdf));
    ASSERT_TRUE(settleUntil([this] { return only("Printing") != nullptr; }));

    QAction* open = item(QStringLiteral("Open Asset Register"));
    ASSERT_NE(open, nullptr);
    const std::size_t windows = runtime.openWindows().size();
    open->trigger();
    ASSERT_TRUE(settleUntil([] { return testsupport::shownBox() != nullptr; }));
    EXPECT_EQ(testsupport::shownBox()->text().toStdString(),
              "Work that has not ended is under way:\nPrinting Asset Listing to " + pdf +
                  "\nLet it end or cancel it there first: Open Asset Register closes this station's other windows.");
    EXPECT_FALSE(ended) << "the print goes on while the box is up";
    ASSERT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
    settle();
    EXPECT_EQ(only("Open an Asset Register"), nullptr) << "the action did not run";
    EXPECT_EQ(model::GLO_RegisterOpen, "Y");

    ASSERT_TRUE(settleUntil([&] { return ended || testsupport::shownBox(); }));
    if (QMessageBox* box = testsupport::shownBox()) {
        ADD_FAILURE() << "told: " << box->text().toStdString();
        testsupport::answerBox(QStringLiteral("OK"));
        ASSERT_TRUE(settleUntil([&] { return ended; }));
    }
    EXPECT_TRUE(printed);
    EXPECT_EQ(testsupport::pdfPages(pdf).size(), pages.size()) << "the file holds the whole report";
    EXPECT_EQ(runtime.openWindows().size(), windows - 1) << "only the print's window closed, as it ended";

    open->trigger();
    ASSERT_TRUE(settleUntil([this] { return only("Open an Asset Register") != nullptr; }));
    EXPECT_EQ(testsupport::shownBox(), nullptr);
}

}  // namespace
