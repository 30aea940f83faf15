// A print that lasts, going out on the Qt display as a user starts one: a
// listing of 3000 rows (a hundred pages and more) printed to a PDF from its
// progress window ("Printing Asset Listing to <file>"), a page a tick, over
// a file that held an earlier print. For the offscreen tests of what may
// and may not give a print up while it goes out.
//
//     testsupport::LongPrintOnQt print(*this, home.file("listing.pdf"));
//     ASSERT_TRUE(print.started());
//     ... what the test does meanwhile ...
//     print.endsWhole();
//
// Include it before any Qt header: the report's member emit() must be seen
// before Qt defines emit.
#pragma once

#include "tests/support/listing_pages.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_print_dialog.h"
#include "tests/support/qt_screens.h"
#include "tests/support/qt_user.h"

#include "platform/reports/page_queue.h"
#include "platform/values/time_slice.h"
#include "reports/print_pages.h"

#include <gtest/gtest.h>

#include <QMessageBox>

#include <fstream>
#include <string>

namespace testsupport {

struct LongPrintOnQt {
    LongPrintOnQt(QtScreens& screens, std::string file) : screens(screens), pdf(std::move(file))
    {
        std::ofstream(pdf) << "the last print";
    }
    ~LongPrintOnQt() { platform::freePageQueue(pages); }
    LongPrintOnQt(const LongPrintOnQt&) = delete;
    LongPrintOnQt& operator=(const LongPrintOnQt&) = delete;

    // Started on a thread of its own and printed to the PDF from the print
    // dialog; true once its progress window shows.
    bool started()
    {
        pages = listingPages(3000);
        if (pages.size() <= 60u) return false;
        screens.runtime.START([this] {
            printed = reports::PrintPages(pages, "Asset Listing");
            ended = true;
        });
        screens.settle();
        return printToPdf(pdf) && screens.settleUntil([this] { return screens.only("Printing") != nullptr; });
    }
    // What the program names it by while it goes out.
    std::string heldAs() const { return "Printing Asset Listing to " + pdf; }
    // Waits for its end, telling any box shown meanwhile as a failure: it
    // was printed, and the file holds the whole report.
    void endsWhole()
    {
        ASSERT_TRUE(screens.settleUntil([this] { return ended || shownBox(); }));
        if (QMessageBox* box = shownBox()) {
            ADD_FAILURE() << "told: " << box->text().toStdString();
            answerBox(QStringLiteral("OK"));
            ASSERT_TRUE(screens.settleUntil([this] { return ended; }));
        }
        EXPECT_TRUE(printed);
        EXPECT_EQ(pdfPages(pdf).size(), pages.size()) << "the file holds the whole report";
    }

    QtScreens& screens;
    const std::string pdf;
    platform::PageQueue pages;
    bool printed = false, ended = false;
    const platform::FixedSliceSteps onePage{1};   // a page per tick of the progress window: the print lasts
};

}  // namespace testsupport
