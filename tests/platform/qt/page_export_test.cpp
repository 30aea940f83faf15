// Pages out of the program: a printed report as PDF (checked with pdftotext),
// one page as PNG, the pages and copies a print dialog chose through a
// QPrinter, a damaged page file or a failed write stopping the output
// instead of leaving a report with a page missing, and an output that is
// no file refused.
#include "platform/qt/page_export.h"

#include "platform/reports/page_file.h"
#include "platform/reports/report.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_gui_application.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/watched_pipe.h"

#include <QImage>
#include <QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace platform;
using testsupport::pdfText;

namespace {

std::string out(const std::string& name) { return std::string(TARVEL_TEST_BINARY_DIR) + "/" + name; }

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

// The page numbers printed on the pages of a PDF, in the file's order.
std::vector<int> pageNumbers(const std::string& pdf) {
    std::vector<int> numbers;
    std::string text = pdfText(pdf);
    std::size_t at = 0;
    while ((at = text.find("Page :", at)) != std::string::npos) {
        at += 6;
        numbers.push_back(std::atoi(text.c_str() + at));
    }
    return numbers;
}

// Everything in a directory.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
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

TEST(PageExport, PrinterGetsThePagesAndCopiesTheDialogChose) {
    testsupport::guiApplication();
    PageQueue queue = printReport();
    std::string pdf = out("page_export_printed.pdf");
    struct Case {
        int from, to, copies;
        bool collate, reversed;
        std::vector<int> pages;
    };
    const Case cases[] = {
        {0, 0, 1, true, false, {1, 2, 3}},
        {2, 3, 1, true, false, {2, 3}},
        {2, 3, 2, true, false, {2, 3, 2, 3}},
        {2, 3, 2, false, false, {2, 2, 3, 3}},
        {3, 3, 3, true, false, {3, 3, 3}},
        {0, 0, 2, true, true, {3, 2, 1, 3, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to) + " x" + std::to_string(c.copies));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        if (c.from) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        printer.setCopyCount(c.copies);
        printer.setCollateCopies(c.collate);
        printer.setPageOrder(c.reversed ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        std::remove(pdf.c_str());
        std::string error;
        ASSERT_TRUE(printPages(queue, printer, error)) << error;
        EXPECT_EQ(printer.copyCount(), c.copies);
        EXPECT_EQ(pageNumbers(pdf), c.pages);
        const std::string text = pdfText(pdf);
        EXPECT_EQ(text.find("Group 1 ") == std::string::npos, c.from > 1);   // page 1 left out
        EXPECT_NE(text.find("COMPANY TOTALS"), std::string::npos) << text;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(4, 5);
    std::string error;
    EXPECT_FALSE(printPages(queue, printer, error));
    freePageQueue(queue);
}

// A write that fails part way (a file-size limit stands in for a full disk)
// is told, naming the file, and leaves the file that was there whole; a
// write that succeeds replaces it.
TEST(PageExport, APdfThatCannotBeWrittenWholeIsToldAndLeavesTheOldFile) {
    testsupport::guiApplication();
    PageQueue queue = printReport();
    testsupport::ScratchDir dir("tarvel-pdf");
    const std::string pdf = dir.file("Company Information Report.pdf");
    std::ofstream(pdf) << "the last print";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));

    std::string error;
    bool printed = true;
    {
        testsupport::FileSizeLimit limit(8192);
        printed = printPages(queue, printer, error);
    }
    EXPECT_FALSE(printed);
    EXPECT_NE(error.find(pdf + " could not be written: "), std::string::npos) << error;
    std::stringstream kept;
    kept << std::ifstream(pdf).rdbuf();
    EXPECT_EQ(kept.str(), "the last print");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Company Information Report.pdf"})
        << "no part of the new PDF is left beside it";

    ASSERT_TRUE(printPages(queue, printer, error)) << error;
    EXPECT_EQ(pageNumbers(pdf), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Company Information Report.pdf"});
    freePageQueue(queue);
}

// A named pipe, a directory or a device named as the output is refused
// with what it is, and nothing is written to it (the pipe is held open, so
// a print that wrote to it would be seen, never left waiting).
TEST(PageExport, AnOutputThatIsNoFileIsRefusedUntouched) {
    testsupport::guiApplication();
    PageQueue queue = printReport();
    testsupport::ScratchDir dir("tarvel-pdf");
    testsupport::HeldPipe pipe(dir.file("pipe.pdf"));
    ASSERT_TRUE(pipe.made());
    const std::string folder = dir.file("folder.pdf");
    std::filesystem::create_directory(folder);
    const std::pair<std::string, const char*> outputs[] = {
        {pipe.path(), " is a named pipe, not a file"},
        {folder, " is a directory, not a file"},
        {"/dev/full", " is a device, not a file"},
    };
    for (const auto& [path, said] : outputs) {
        SCOPED_TRACE(path);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(path));
        std::string error;
        EXPECT_FALSE(printPages(queue, printer, error));
        EXPECT_EQ(error, path + said);
        std::string written;
        EXPECT_FALSE(writePagesPdf(queue, path, "x", written));
        EXPECT_EQ(written, error);
    }
    EXPECT_FALSE(pipe.written());
    EXPECT_TRUE(std::filesystem::is_fifo(pipe.path()));
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"folder.pdf", "pipe.pdf"}));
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
