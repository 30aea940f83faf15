// Pages out of the program: a printed report as PDF (checked with pdftotext),
// one page as PNG, the pages through a QPrinter, and a damaged page file
// stopping the output instead of leaving a report with a page missing.
#include "platform/qt/page_export.h"

#include "platform/reports/page_file.h"
#include "platform/reports/report.h"
#include "tests/support/qt_gui_application.h"

#include <QImage>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

using namespace platform;

namespace {

std::string out(const std::string& name) { return std::string(TARVEL_TEST_BINARY_DIR) + "/" + name; }

// The text of a PDF through pdftotext, started with an argument list.
std::string pdfText(const std::string& pdf) {
    std::string txt = pdf + ".txt";
    std::string a0 = "pdftotext", a1 = "-layout", a2 = pdf, a3 = txt;
    char* argv[] = {a0.data(), a1.data(), a2.data(), a3.data(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "pdftotext", nullptr, nullptr, argv, environ) != 0) return "(pdftotext not started)";
    int status = 0;
    waitpid(pid, &status, 0);
    std::ifstream in(txt);
    std::stringstream s;
    s << in.rdbuf();
    std::remove(txt.c_str());
    return s.str();
}

// A company-information-like report of several pages with a title, page
// numbers and a total on the last page.
PageQueue printReport() {
    Report report{Orientation::Landscape};
    report.name = "Company Information Report";
    report.header.height = 30;
    report.header.add(ReportText{.x = 0, .y = 10, .width = 292, .text = "Company Information Report",
                                 .align = Align::Centre, .font = ReportFont{.points = 12, .bold = true}})
        .add(ReportText{.x = 263, .y = 16, .text = "Page :"})
        .add(ReportPageNumber{.x = 271, .y = 16});
    std::string label;
    Decimal amount;
    report.detail(-1, 5)
        .add(ReportField{.x = 7, .picture = "@s30", .value = bindValue(label)})
        .add(ReportField{.x = 133, .picture = "@n-15.2", .value = bindValue(amount)});
    PageQueue queue;
    report.OPEN(queue);
    Decimal total;
    for (int i = 1; i <= 70; ++i) {
        label = "Group " + std::to_string(i);
        amount = Decimal(i * 1000 + 25) / Decimal(100);
        total += amount;
        report.PRINT(-1);
    }
    label = "COMPANY TOTALS";
    amount = total;
    report.PRINT(-1);
    report.ENDPAGE();
    return queue;
}

}  // namespace

TEST(PageExport, PdfHoldsEveryPageWithTheTitleAndTheTotal) {
    testsupport::guiApplication();
    PageQueue queue = printReport();
    ASSERT_EQ(queue.size(), 3u);   // 34 lines a page
    std::string pdf = out("page_export_report.pdf");
    std::string error;
    ASSERT_TRUE(writePagesPdf(queue, pdf, "Company Information Report", error)) << error;
    std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Company Information Report"), std::string::npos) << text;
    EXPECT_NE(text.find("Group 70"), std::string::npos);
    // 10.25 + 20.25 + ... + 700.25 = 24,867.50
    EXPECT_NE(text.find("COMPANY TOTALS"), std::string::npos);
    EXPECT_NE(text.find("24,867.50"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 3);   // one form feed a page
    freePageQueue(queue);
}

TEST(PageExport, PngOfAPageHasThePaperSizeAtTheResolutionAndInkWhereTheTitleIs) {
    testsupport::guiApplication();
    PageQueue queue = printReport();
    Page page;
    std::string error;
    ASSERT_TRUE(readQueuedPage(queue, 1, page, error)) << error;
    std::string png = out("page_export_page1.png");
    ASSERT_TRUE(savePagePng(page, png, 100, error)) << error;
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 1169);   // 297 mm at 100 dpi
    EXPECT_EQ(image.height(), 827);
    auto dark = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) n += qGray(image.pixel(x, y)) < 128;
        }
        return n;
    };
    // Title: 12 point bold, centred, top at 15 mm (59 px) and about 5 mm high.
    int middle = image.width() / 2;
    EXPECT_GT(dark(middle - 200, 59, middle + 200, 80), 200);
    EXPECT_EQ(dark(0, 59, 300, 80), 0);   // centred: nothing at the left
    EXPECT_EQ(dark(0, 0, image.width(), 55), 0);   // above the title: blank
    freePageQueue(queue);
    EXPECT_FALSE(savePagePng(Page{}, png, 100, error));
}

TEST(PageExport, PrinterGetsThePagesAsTheCallerSetItUp) {
    testsupport::guiApplication();
    PageQueue queue = printReport();
    QPrinter printer(QPrinter::HighResolution);
    std::string pdf = out("page_export_printed.pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    std::string error;
    ASSERT_TRUE(printPages(queue, printer, 2, error, 2, 3)) << error;
    EXPECT_EQ(printer.copyCount(), 2);
    std::string text = pdfText(pdf);
    EXPECT_EQ(text.find("Group 1 "), std::string::npos);   // page 1 left out
    EXPECT_NE(text.find("COMPANY TOTALS"), std::string::npos) << text;
    EXPECT_FALSE(printPages(queue, printer, 1, error, 4, 5));
    freePageQueue(queue);
}

TEST(PageExport, ADamagedPageStopsThePdfAndLeavesNoFile) {
    testsupport::guiApplication();
    PageQueue queue = printReport();
    {
        std::fstream f(queue[1], std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(40);
        f.put('\x7F');
    }
    std::string pdf = out("page_export_damaged.pdf");
    std::remove(pdf.c_str());
    std::string error;
    EXPECT_FALSE(writePagesPdf(queue, pdf, "x", error));
    EXPECT_NE(error.find("damaged page file"), std::string::npos) << error;
    EXPECT_NE(error.find(queue[1]), std::string::npos);
    EXPECT_FALSE(std::ifstream(pdf).good());
    PageQueue none;
    EXPECT_FALSE(writePagesPdf(none, pdf, "x", error));
    freePageQueue(queue);
}
