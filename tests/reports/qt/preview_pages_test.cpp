// The report preview on the Qt back end, offscreen: a real report's pages
// drawn in the page view, a click on a page zooming to it, a screenshot
// saved in the build directory, Print answered through the print dialog,
// and the toolbar's prompts reaching their boxes by their letters.
// The listing first (it holds report.h): its member emit() must be seen
// before Qt defines emit.
#include "tests/support/listing_pages.h"
#include "tests/support/qt_screens.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/leased_file.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_print_dialog.h"
#include "tests/support/qt_user.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/watched_pipe.h"

#include "model/globals.h"
#include "reports/preview_dialogs.h"
#include "reports/preview_pages.h"
#include "reports/print_pages.h"

#include "platform/reports/page_print_request.h"
#include "platform/reports/page_view.h"
#include "platform/qt/page_print_request.h"
#include "platform/qt/page_view_widget.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_units.h"
#include "platform/qt/qt_window.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"
#include "platform/values/time_slice.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTest>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QPrinter>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace platform {
namespace {

struct QtPreviewTest : ::testing::Test {
    QtPreviewTest() { testsupport::qtApplication(); qt::registerPageView(display); }
    ~QtPreviewTest() override { freePageQueue(queue); }
    qt::QtDisplay display;
    qt::QtPagePrinter printer{display};
    Runtime runtime{display};
    PageQueue queue;

    void settle() { testsupport::settle(runtime, 30); }
    // A print goes out from its progress window's timer: waited for until
    // its thread has ended.
    bool settleUntilEnded()
    {
        return testsupport::settleUntil(runtime, [this] { return runtime.threadCount() == 0; });
    }
    Window* find(const std::string& title)
    {
        for (Window* w : runtime.openWindows())
            if (w->data().title == title) return w;
        return nullptr;
    }
    // The print dialog on the screen; nullptr when none is.
    static QPrintDialog* shownDialog() { return testsupport::shownPrintDialog(); }
    // The queue's print (or Print Setup) started on a thread of its own:
    // its dialog, once on the screen; `ended` is set when the call returns.
    QPrintDialog* startPrintDialog(bool setup, bool& ended)
    {
        ended = false;
        runtime.START([this, setup, &ended] {
            if (std::string error; setup) PRINTERSETUP(error);
            else reports::PrintPages(queue, "Asset Listing");
            ended = true;
        });
        settle();
        return shownDialog();
    }
    // The dialog's output file and its Print (or OK) button, as a user
    // types and presses them.
    static QLineEdit* outputFile(QPrintDialog* dialog)
    {
        return dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    }
    static QPushButton* printButton(QPrintDialog* dialog)
    {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        return buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    }
    // Pixels that are neither the page's white nor the window's grey: the
    // text, lines and shaded boxes of the drawn page.
    static int ink(const QImage& img, const QRect& area)
    {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(img.pixel(x, y)) < 200) ++n;
        return n;
    }
};

TEST_F(QtPreviewTest, ARealReportIsShownClickedIntoAndPrinted)
{
    queue = testsupport::listingPages();
    ASSERT_EQ(queue.size(), 2u);
    bool printed = false;
    runtime.START([&] {
        reports::PreviewPages(queue);
        if (model::GLO_Response == reports::PreviewPrint) printed = reports::PrintPages(queue, "Asset Listing");
    });
    settle();
    Window* w = find("Report Preview");
    ASSERT_NE(w, nullptr);
    auto* view = dynamic_cast<qt::PageViewWidget*>(display.controlWidget(*w, w->FEQ("?Pages")));
    ASSERT_NE(view, nullptr);
    qt::Units units(qt::fontFor("MS Sans Serif", 8, 0));
    EXPECT_EQ(view->size(), units.rect(Rect{0, 0, 460, 290}).size());

    // A 2 x 1 grid: both pages side by side, drawn with their ink.
    WindowInput(*w).spin(w->FEQ("?PagesAcross"), "2");
    settle();
    const PageView& state = view->view();
    ASSERT_EQ(state.shownPages(), (std::vector<std::size_t>{1, 2}));
    QWidget* top = display.widgetOf(*w);
    QImage shot = top->grab().toImage();
    EXPECT_EQ(shot.size(), top->size());
    const QString path = QStringLiteral(TARVEL_TEST_BINARY_DIR "/preview_pages.png");
    ASSERT_TRUE(shot.save(path, "PNG"));
    EXPECT_GT(QFileInfo(path).size(), 0);
    EXPECT_EQ(QImage(path).size(), shot.size());
    QImage viewShot = view->grab().toImage();
    for (const PageView::Cell& cell : state.cells()) {
        QRect r = units.rect(cell.at).intersected(viewShot.rect());
        EXPECT_GT(ink(viewShot, r), 1000) << "page " << cell.page;
        EXPECT_EQ(viewShot.pixelColor(r.center().x(), r.top() + r.height() / 4 + 20), QColor(Qt::white))
            << "page " << cell.page;
    }

    // A click on the second page zooms to it at the window's width.
    QRect second = units.rect(state.cells()[1].at);
    QWidget* canvas = view->widget();
    QPoint at = second.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, canvas->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &press);
    settle();
    EXPECT_TRUE(state.zoomed());
    EXPECT_EQ(state.zoomPage(), 2u);
    EXPECT_EQ(w->statusText(3), "Zoom (Page Width)");
    EXPECT_GT(canvas->height(), view->viewport()->height());   // a page width tall page scrolls
    ASSERT_TRUE(top->grab().toImage().save(QStringLiteral(TARVEL_TEST_BINARY_DIR "/preview_pages_zoom.png"), "PNG"));

    // Print: the print dialog opens without blocking; accepted, the pages
    // go to the printer (a PDF file here).
    WindowInput(*w).press(w->FEQ("?Print"));
    settle();
    EXPECT_EQ(find("Report Preview"), nullptr);
    QPrintDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    const std::string pdf = TARVEL_TEST_BINARY_DIR "/preview_pages_print.pdf";
    std::remove(pdf.c_str());
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
    dialog->done(QDialog::Accepted);
    ASSERT_TRUE(settleUntilEnded());
    settle();
    EXPECT_TRUE(printed);
    EXPECT_GT(QFileInfo(QString::fromStdString(pdf)).size(), 1000);
    EXPECT_EQ(runtime.threadCount(), 0);
}

TEST_F(QtPreviewTest, WhatPrintSetupChoosesIsWhereReportsPrintUntilChanged)
{
    const std::string pdf = TARVEL_TEST_BINARY_DIR "/print_setup_choice.pdf";
    std::remove(pdf.c_str());
    PrintOutcome setup = PrintOutcome::Failed;
    std::string error;
    runtime.START([&] { setup = PRINTERSETUP(error); });
    settle();
    QPrintDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Print Setup"));
    // A set-up, not a print: confirmed with OK, and no document or file named after it.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Ok), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog->printer()->docName().isEmpty());
    EXPECT_FALSE(dialog->printer()->outputFileName().contains(QStringLiteral("Print Setup")));
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(QString::fromStdString(pdf));
    dialog->printer()->setPageOrientation(QPageLayout::Landscape);
    dialog->done(QDialog::Accepted);
    settle();
    EXPECT_EQ(setup, PrintOutcome::Printed);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(pdf))) << "the set-up prints nothing";

    // Two reports in turn: each print starts from the choice, a file in the
    // directory chosen named by the report's own title.
    queue = testsupport::listingPages();
    const std::pair<std::string, std::string> reports[] = {
        {"Asset Listing", "Asset Listing.pdf"},
        {"Replacement/Insurance Report", "Replacement-Insurance Report.pdf"},
    };
    for (const auto& [title, name] : reports) {
        SCOPED_TRACE(title);
        const std::string named = TARVEL_TEST_BINARY_DIR "/" + name;
        std::remove(named.c_str());
        PrintOutcome printed = PrintOutcome::Failed;
        runtime.START([&] { printed = PRINTPAGES(queue, title, 1, error); });
        settle();
        dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->printer()->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(dialog->printer()->outputFileName().toStdString(), named);
        EXPECT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
        dialog->done(QDialog::Accepted);
        settle();
        EXPECT_EQ(printed, PrintOutcome::Printed) << error;
        EXPECT_GT(QFileInfo(QString::fromStdString(named)).size(), 1000);
        std::remove(named.c_str());
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(pdf))) << "no report is printed under the set-up's name";

    // Cancelled, the set-up keeps the earlier choice.
    runtime.START([&] { setup = PRINTERSETUP(error); });
    settle();
    ASSERT_NE(dialog = shownDialog(), nullptr);
    dialog->printer()->setPageOrientation(QPageLayout::Portrait);
    dialog->done(QDialog::Rejected);
    settle();
    EXPECT_EQ(setup, PrintOutcome::Cancelled);
    ASSERT_NE(printer.chosenPrinter(), nullptr);
    EXPECT_EQ(printer.chosenPrinter()->pageLayout().orientation(), QPageLayout::Landscape);
}

// The page number each page of a printed listing shows: the first number
// on the page, under its title.
std::vector<int> printedPageNumbers(const std::string& pdf)
{
    std::vector<int> numbers;
    for (const std::string& page : testsupport::pdfPages(pdf)) {
        const std::size_t at = page.find_first_of("0123456789");
        numbers.push_back(at == std::string::npos ? 0 : std::atoi(page.c_str() + at));
    }
    return numbers;
}

// A report is offered as a file named by its title, made a name that can
// be written: a date's slashes become dashes. Offered in the desktop's
// directory (the home directory here) or in a directory Print Setup chose,
// printed under that name it is there, whole.
TEST_F(QtPreviewTest, TheFileOfferedForATitleWithADatePrints)
{
    queue = testsupport::listingPages();
    testsupport::ScratchDir home("tarvel-home"), reports("tarvel-reports");
    const std::string homeBefore = std::getenv("HOME") ? std::getenv("HOME") : "";
    ::setenv("HOME", home.path().c_str(), 1);
    struct HomeBack {
        std::string was;
        ~HomeBack() { ::setenv("HOME", was.c_str(), 1); }
    } back{homeBefore};
    const std::string title = "Monthly Book Depreciation Report for year ending 31/03/2027";
    const std::string name = "Monthly Book Depreciation Report for year ending 31-03-2027.pdf";
    const struct {
        const char* how;
        std::string directory;
        bool setUp;
    } cases[] = {
        {"as the desktop offers it", home.path(), false},
        {"in the directory Print Setup chose", reports.path(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        if (c.setUp) {
            // Print Setup takes a directory typed as its output.
            PrintOutcome setup = PrintOutcome::Failed;
            std::string error;
            runtime.START([&] { setup = PRINTERSETUP(error); });
            settle();
            QPrintDialog* dialog = shownDialog();
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(outputFile(dialog) && printButton(dialog));
            outputFile(dialog)->setText(QString::fromStdString(c.directory));
            printButton(dialog)->click();
            ASSERT_TRUE(settleUntilEnded());
            EXPECT_EQ(testsupport::shownBox(), nullptr) << "a directory is no refusal";
            ASSERT_EQ(setup, PrintOutcome::Printed) << error;
        }
        bool printed = false;
        runtime.START([&] { printed = reports::PrintPages(queue, title); });
        settle();
        QPrintDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(outputFile(dialog) && printButton(dialog));
        const std::string offered = c.directory + "/" + name;
        EXPECT_EQ(outputFile(dialog)->text().toStdString(), offered);
        printButton(dialog)->click();
        ASSERT_TRUE(settleUntilEnded());
        EXPECT_EQ(testsupport::shownBox(), nullptr) << testsupport::shownBox()->text().toStdString();
        EXPECT_TRUE(printed);
        EXPECT_EQ(printedPageNumbers(offered), (std::vector<int>{1, 2}));
    }
}

// A print that lasts goes out a page per slice of its progress window's
// timer (one page each here), so the program keeps answering: the window
// shows once the print has lasted a second, with the part printed, and its
// Cancel gives the print up, leaving the file that was there; so does the
// window closed by its close box. Either way the user is told that the
// report was not printed and the file is as it was.
TEST_F(QtPreviewTest, ALongPrintShowsItsProgressAndItsCancelKeepsTheFile)
{
    queue = testsupport::listingPages(9000);
    ASSERT_GT(queue.size(), 200u);   // at a page per 10 ms tick, 2 s at least
    testsupport::ScratchDir dir("tarvel-print");
    const std::string pdf = dir.file("listing.pdf");
    std::ofstream(pdf) << "the last print";
    const FixedSliceSteps onePage(1);
    const struct {
        const char* what;
        std::function<void(Window&)> giveUp;
    } ways[] = {
        {"Cancel", [](Window& w) { WindowInput(w).press(w.FEQ("?ProgressCancel")); }},
        {"the close box", [this](Window& w) { display.widgetOf(w)->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        bool printed = true;
        runtime.START([&] { printed = reports::PrintPages(queue, "Asset Listing"); });
        settle();
        ASSERT_TRUE(testsupport::printToPdf(pdf));
        Window* progress = nullptr;
        ASSERT_TRUE(testsupport::settleUntil(runtime, [&] {
            progress = find("Printing");
            return progress && display.widgetOf(*progress)->isVisible();
        }));
        const int bar = progress->FEQ("?ProgressThermometer");
        const int shown = progress->propInt(bar, Prop::Progress);
        EXPECT_GT(shown, 0);
        ASSERT_TRUE(testsupport::settleUntil(runtime, [&] { return progress->propInt(bar, Prop::Progress) > shown; }))
            << "the print goes on while the program answers";
        EXPECT_LT(progress->propInt(bar, Prop::Progress), 100);
        way.giveUp(*progress);
        ASSERT_TRUE(testsupport::settleUntil(runtime, [] { return testsupport::shownBox() != nullptr; }));
        EXPECT_EQ(testsupport::shownBox()->text().toStdString(),
                  "Asset Listing was not printed; " + pdf + " is as it was.");
        EXPECT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
        ASSERT_TRUE(settleUntilEnded());
        EXPECT_FALSE(printed);
        std::stringstream kept;
        kept << std::ifstream(pdf).rdbuf();
        EXPECT_EQ(kept.str(), "the last print");
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            names.push_back(e.path().filename().string());
        EXPECT_EQ(names, (std::vector<std::string>{"listing.pdf"}));
    }
}

// A Cancel that comes as the last page goes out finds the file already in
// place: the tick that finishes the print and the user's Cancel both wait
// as the window takes its next event (its own ticks stopped here, so the
// test chooses that moment). The print is printed, whole, and nothing is
// told, never "not printed" for a file that was written.
TEST_F(QtPreviewTest, ACancelAsTheLastPageGoesOutFindsTheReportPrinted)
{
    queue = testsupport::listingPages(1000);
    ASSERT_GT(queue.size(), 20u);
    testsupport::ScratchDir dir("tarvel-print");
    const std::string pdf = dir.file("listing.pdf");
    std::ofstream(pdf) << "the last print";
    const FixedSliceSteps onePage(1);
    bool printed = false;
    runtime.START([&] { printed = reports::PrintPages(queue, "Asset Listing"); });
    settle();
    ASSERT_TRUE(testsupport::printToPdf(pdf));
    Window* progress = nullptr;
    ASSERT_TRUE(testsupport::settleUntil(runtime, [&] { return (progress = find("Printing")) != nullptr; }));
    progress->setProp(0, Prop::Timer, 0);
    const int bar = progress->FEQ("?ProgressThermometer");
    for (std::size_t tick = 0; tick < queue.size() && progress->propInt(bar, Prop::Progress) < 100; ++tick) {
        WindowInput(*progress).raise(Event::Timer);
        testsupport::settle(runtime, 1);
    }
    ASSERT_EQ(find("Printing"), progress);
    ASSERT_EQ(progress->propInt(bar, Prop::Progress), 100) << "every page out, the finish next";
    WindowInput(*progress).raise(Event::Timer);
    WindowInput(*progress).press(progress->FEQ("?ProgressCancel"));
    ASSERT_TRUE(testsupport::settleUntil(runtime, [this] { return runtime.threadCount() == 0 || testsupport::shownBox(); }));
    if (QMessageBox* box = testsupport::shownBox()) {
        ADD_FAILURE() << "told: " << box->text().toStdString();
        testsupport::answerBox(QStringLiteral("OK"));
        ASSERT_TRUE(settleUntilEnded());
    }
    EXPECT_TRUE(printed);
    EXPECT_EQ(testsupport::pdfPages(pdf).size(), queue.size()) << "the file holds the whole report";
}

// What the user sets in the print dialog's own controls is what is printed:
// pages 2 to 3 of four, two copies, collated.
TEST_F(QtPreviewTest, ThePagesAndCopiesChosenInThePrintDialogArePrinted)
{
    queue = testsupport::listingPages(150);
    ASSERT_EQ(queue.size(), 4u);
    const std::string pdf = TARVEL_TEST_BINARY_DIR "/print_dialog_range.pdf";
    std::remove(pdf.c_str());
    bool printed = false;
    runtime.START([&] { printed = reports::PrintPages(queue, "Asset Listing"); });
    settle();
    QPrintDialog* dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
    auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
    auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
    auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
    auto* collate = dialog->findChild<QCheckBox*>(QStringLiteral("collate"));
    ASSERT_TRUE(file && range && from && to && copies && collate);
    EXPECT_EQ(to->maximum(), 4) << "the range offered is the report's pages";
    file->setText(QString::fromStdString(pdf));
    range->setChecked(true);
    from->setValue(2);
    to->setValue(3);
    copies->setValue(2);
    collate->setChecked(true);
    dialog->accept();
    ASSERT_TRUE(settleUntilEnded());
    EXPECT_TRUE(printed);
    EXPECT_EQ(printedPageNumbers(pdf), (std::vector<int>{2, 3, 2, 3}));
    EXPECT_EQ(runtime.threadCount(), 0);
}

// A print that cannot be written whole (a file-size limit stands in for a
// full disk), or to a name where no file lies, is told with the reason and
// the name, and leaves nothing new there.
TEST_F(QtPreviewTest, APrintThatCannotBeWrittenIsToldAndLeavesNothing)
{
    queue = testsupport::listingPages();
    testsupport::ScratchDir dir("tarvel-print");
    testsupport::HeldPipe pipe(dir.file("pipe.pdf"));
    ASSERT_TRUE(pipe.made());
    const std::string full = dir.file("Asset Listing.pdf");
    std::ofstream(full) << "the last print";
    struct Case {
        std::string path;
        std::string said;
        bool limited;
    };
    const Case cases[] = {
        {full, full + " could not be written: File too large", true},
        {pipe.path(), pipe.path() + " is a named pipe, not a file", false},
        {"/dev/full", "/dev/full is a device, not a file", false},
        {"/dev/stdout", "/dev/stdout leads into /dev, where the system's devices and processes lie, not files", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        bool printed = true;
        runtime.START([&] { printed = reports::PrintPages(queue, "Asset Listing"); });
        settle();
        QPrintDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(QString::fromStdString(c.path));
        {
            std::optional<testsupport::FileSizeLimit> limit;
            if (c.limited) limit.emplace(4096);
            dialog->done(QDialog::Accepted);
            settle();
            ASSERT_TRUE(testsupport::settleUntil(runtime, [] { return testsupport::shownBox() != nullptr; }));
        }
        QMessageBox* box = testsupport::shownBox();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->text().startsWith(QStringLiteral("The report could not be printed."))) << box->text().toStdString();
        EXPECT_TRUE(box->text().contains(QString::fromStdString(c.said))) << box->text().toStdString();
        EXPECT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
        settle();
        EXPECT_FALSE(printed);
        EXPECT_EQ(runtime.threadCount(), 0);
    }
    std::stringstream kept;
    kept << std::ifstream(full).rdbuf();
    EXPECT_EQ(kept.str(), "the last print");
    EXPECT_FALSE(pipe.written());
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Asset Listing.pdf", "pipe.pdf"}));
}

// A named pipe typed as the output file is refused in the dialog when
// Print (or the set-up's OK) is pressed, before anything opens it, and the
// dialog stays for another name; so are /dev/stdout and a link to nothing.
// The pipe is held open here, so a program that opened it would be seen
// printing, never left waiting.
TEST_F(QtPreviewTest, ANamedPipeTypedInThePrintDialogIsRefusedThere)
{
    queue = testsupport::listingPages();
    testsupport::ScratchDir dir("tarvel-print");
    testsupport::HeldPipe pipe(dir.file("pipe.pdf"));
    ASSERT_TRUE(pipe.made());
    const std::string pdf = dir.file("listing.pdf");
    // Nor a name that leads into /dev (the program's own output, as root
    // writable), nor a link to nothing.
    std::filesystem::create_symlink(dir.file("gone/listing.pdf"), dir.file("dangling.pdf"));
    const std::pair<std::string, std::string> refused[] = {
        {pipe.path(), pipe.path() + " is a named pipe, not a file"},
        {"/dev/stdout", "/dev/stdout leads into /dev, where the system's devices and processes lie, not files"},
        {dir.file("dangling.pdf"), dir.file("dangling.pdf") + " is a link to " + dir.file("gone/listing.pdf") +
                                       ", which is not there"},
    };
    for (const bool setup : {false, true}) {
        SCOPED_TRACE(setup ? "Print Setup" : "Print");
        std::remove(pdf.c_str());   // else the dialog asks whether to write over it
        bool printed = false;
        std::string error;
        if (setup) runtime.START([&] { printed = PRINTERSETUP(error) == PrintOutcome::Printed; });
        else runtime.START([&] { printed = reports::PrintPages(queue, "Asset Listing"); });
        settle();
        QPrintDialog* dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(file && buttons && buttons->button(QDialogButtonBox::Ok));
        for (const auto& [typed, said] : refused) {
            SCOPED_TRACE(typed);
            file->setText(QString::fromStdString(typed));
            // A question Qt's own checks would ask of the pipe runs a loop of its
            // own: it is answered No at once, and noted, so the test fails, never
            // waits. (The program's own boxes never run such a loop.)
            bool qtAsked = false;
            QTimer::singleShot(0, [&qtAsked] {
                if (QMessageBox* b = testsupport::shownBox(); b && b->windowModality() == Qt::ApplicationModal) {
                    qtAsked = true;
                    b->reject();
                }
            });
            buttons->button(QDialogButtonBox::Ok)->click();
            settle();
            EXPECT_FALSE(qtAsked) << "the name reached Qt's own checks";
            QMessageBox* box = testsupport::shownBox();
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text().toStdString(), said + ". Choose a file to print to.");
            EXPECT_TRUE(testsupport::answerBox(QStringLiteral("OK")));
            settle();
            ASSERT_EQ(shownDialog(), dialog) << "the dialog stays for another name";
        }
        file->setText(QString::fromStdString(pdf));
        buttons->button(QDialogButtonBox::Ok)->click();
        ASSERT_TRUE(settleUntilEnded());
        EXPECT_EQ(shownDialog(), nullptr);
        EXPECT_TRUE(printed) << error;
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(pdf)), !setup);
        EXPECT_EQ(runtime.threadCount(), 0);
    }
    EXPECT_FALSE(pipe.written());
}

// The output file's entry completes a path as it is typed, without
// reading any file: a directory holding a file whose opening would wait
// for ever (as reading /proc/kmsg does; here a lease another process
// holds, let go at the first open, so the test fails instead of waiting)
// and named without a suffix (so only its content could tell its type),
// typed there, is listed and its names offered, and the file is never
// opened, nor when its whole name is typed. For Print and for Print Setup,
// which share the dialog; the path typed a character at a time, each one
// let settle, and typed in one go (as pasted, or typed before any listing
// came back): the names are offered whichever listing arrives first.
TEST_F(QtPreviewTest, TheOutputFilesCompletionReadsNoFile)
{
    queue = testsupport::listingPages();
    testsupport::ScratchDir dir("tarvel-print");
    testsupport::LeasedFile waiting(dir.file("waiting"));
    ASSERT_TRUE(waiting.leased()) << "no lease to be had here";
    for (const bool setup : {false, true})
        for (const bool slowly : {true, false}) {
            SCOPED_TRACE(setup ? "Print Setup" : "Print");
            SCOPED_TRACE(slowly ? "a character at a time" : "in one go");
            bool ended = false;
            QPrintDialog* dialog = startPrintDialog(setup, ended);
            ASSERT_NE(dialog, nullptr);
            QLineEdit* file = outputFile(dialog);
            ASSERT_NE(file, nullptr);
            QCompleter* completer = file->completer();
            ASSERT_NE(completer, nullptr);
            auto* files = qobject_cast<QFileSystemModel*>(completer->model());
            ASSERT_NE(files, nullptr);
            // Each directory is listed on the model's own thread, every
            // entry in it looked at, and then the names that begin as typed
            // offered.
            bool listed = false;
            QObject::connect(files, &QFileSystemModel::directoryLoaded, dialog,
                             [&](const QString& path) { listed = listed || path.toStdString() == dir.path(); });
            file->clear();
            testsupport::click(file);
            const auto type = [&](const std::string& text) {
                if (!slowly) {
                    QTest::keyClicks(file, QString::fromStdString(text));
                    return;
                }
                for (QChar c : QString::fromStdString(text)) {
                    QTest::keyClicks(file, QString(c));
                    settle();
                }
            };
            type(dir.path() + "/wai");
            ASSERT_TRUE(testsupport::settleUntil(runtime, [&] { return listed && completer->completionCount() == 1; }))
                << "listed " << listed << ", offered " << completer->completionCount();
            EXPECT_EQ(completer->currentCompletion().toStdString(), waiting.path());
            EXPECT_FALSE(waiting.opened()) << "listing the directory opened the file";
            type("ting");
            EXPECT_EQ(file->text().toStdString(), waiting.path());
            EXPECT_FALSE(waiting.opened()) << "the file's whole name typed opened it";
            dialog->reject();
            ASSERT_TRUE(settleUntilEnded());
            EXPECT_TRUE(ended);
        }
}

// The output file's browse button: the file dialog it opens leaves the
// program answering (no loop of its own holds the click), its listing of a
// directory opens none of the files there (the same leased file), and the
// name chosen in it becomes the output file, printed to as a file.
TEST_F(QtPreviewTest, TheOutputFilesBrowsingReadsNoFileAndHoldsNothing)
{
    queue = testsupport::listingPages();
    testsupport::ScratchDir dir("tarvel-print");
    testsupport::LeasedFile waiting(dir.file("waiting"));
    ASSERT_TRUE(waiting.leased()) << "no lease to be had here";
    bool ended = false;
    QPrintDialog* dialog = startPrintDialog(false, ended);
    ASSERT_NE(dialog, nullptr);
    QLineEdit* file = outputFile(dialog);
    ASSERT_NE(file, nullptr);
    file->setText(QString::fromStdString(dir.file("listing.pdf")));
    auto* browse = dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser"));
    ASSERT_NE(browse, nullptr);

    const auto shownFileDialog = [] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
        return static_cast<QFileDialog*>(nullptr);
    };
    // Were the dialog run in a loop of its own, this would find it while the
    // click is still under way, and close it so the click comes back.
    bool clicking = true, heldTheClick = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QFileDialog* d = shownFileDialog(); d && clicking) {
            heldTheClick = true;
            d->reject();
        }
    });
    watch.start(0);
    QTest::mouseClick(browse, Qt::LeftButton);
    clicking = false;
    watch.stop();
    EXPECT_FALSE(heldTheClick) << "the file dialog held the program in a loop of its own";
    ASSERT_TRUE(testsupport::settleUntil(runtime, [&] { return shownFileDialog() != nullptr; }));
    QFileDialog* browsing = shownFileDialog();
    ASSERT_NE(browsing, nullptr);
    EXPECT_EQ(browsing->directory().absolutePath().toStdString(), dir.path()) << "it starts where the entry names";
    auto* files = browsing->findChild<QFileSystemModel*>();
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(testsupport::settleUntil(runtime, [&] {
        const QModelIndex listed = files->index(QString::fromStdString(waiting.path()));
        return listed.isValid() && !files->data(listed, Qt::DecorationRole).isNull();
    })) << "the leased file is listed with its icon";
    settle();
    EXPECT_FALSE(waiting.opened()) << "listing the directory opened the file";

    auto* name = browsing->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QStringLiteral("waiting"));
    QTest::keyClick(name, Qt::Key_Return);
    settle();
    EXPECT_EQ(file->text().toStdString(), waiting.path());
    EXPECT_EQ(dialog->printer()->outputFormat(), QPrinter::PdfFormat) << "a file chosen prints to a file";
    EXPECT_FALSE(waiting.opened()) << "choosing the file opened it";
    dialog->reject();
    ASSERT_TRUE(settleUntilEnded());
    EXPECT_TRUE(ended);
}

TEST_F(QtPreviewTest, ADamagedPageIsDrawnAsItsReasonNotACrash)
{
    queue = testsupport::listingPages();
    std::FILE* f = std::fopen(queue[1].c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("TVPG", f);
    std::fclose(f);
    runtime.START([&] { reports::PreviewPages(queue); });
    settle();
    Window* w = find("Report Preview");
    ASSERT_NE(w, nullptr);
    WindowInput(*w).spin(w->FEQ("?PagesAcross"), "2");
    settle();
    auto* view = dynamic_cast<qt::PageViewWidget*>(display.controlWidget(*w, w->FEQ("?Pages")));
    ASSERT_NE(view, nullptr);
    std::string error;
    EXPECT_EQ(view->page(2, error), nullptr);
    EXPECT_NE(error.find("damaged page file"), std::string::npos) << error;
    QImage shot = view->grab().toImage();
    qt::Units units(qt::fontFor("MS Sans Serif", 8, 0));
    QRect cell = units.rect(view->view().cells()[1].at);
    EXPECT_EQ(shot.pixelColor(cell.left() + 3, cell.top() + 3), QColor(224, 224, 224));
    WindowInput(*w).close();
    settle();
    EXPECT_EQ(model::GLO_Response, reports::PreviewNoPrint);
}

// The page area grows with the window, resized or maximised, and its pages
// grow with it; back at its size the window shows them as before.
TEST_F(QtPreviewTest, ThePageAreaGrowsWithItsWindow)
{
    queue = testsupport::listingPages();
    runtime.START([&] { reports::PreviewPages(queue); });
    settle();
    Window* w = find("Report Preview");
    ASSERT_NE(w, nullptr);
    auto* view = dynamic_cast<qt::PageViewWidget*>(display.controlWidget(*w, w->FEQ("?Pages")));
    ASSERT_NE(view, nullptr);
    QWidget* top = display.widgetOf(*w);
    const QSize openedTop = top->size(), openedView = view->size();
    const Rect openedCell = view->view().cells().at(0).at;
    // The room around the page area: what the frame, the bars and the
    // margins take, the same whatever the window's size.
    const QSize around = openedTop - openedView;

    struct Step {
        const char* what;
        std::function<void()> act;
    };
    const Step steps[] = {
        {"resized", [&] { top->resize(openedTop + QSize(300, 200)); }},
        {"maximised", [&] { top->showMaximized(); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        settle();
        ASSERT_GT(top->width(), openedTop.width());
        ASSERT_GT(top->height(), openedTop.height());
        EXPECT_NEAR(view->width(), top->width() - around.width(), 4) << "the page area takes the new width";
        EXPECT_NEAR(view->height(), top->height() - around.height(), 4) << "and the new height";
        const Rect cell = view->view().cells().at(0).at;
        EXPECT_GT(cell.height, openedCell.height) << "the page grows with the area";
        EXPECT_LE(cell.y + cell.height, w->propInt(w->FEQ("?Pages"), Prop::Height)) << "and fits inside it";
        EXPECT_LE(cell.x + cell.width, w->propInt(w->FEQ("?Pages"), Prop::Width));
        top->showNormal();
        top->resize(openedTop);
        settle();
    }
    EXPECT_EQ(view->size(), openedView);
    EXPECT_EQ(view->view().cells().at(0).at.height, openedCell.height);
    WindowInput(*w).close();
    settle();
}

// The preview's own small dialogs are narrower than their titles as
// declared: each shows its whole title.
TEST_F(QtPreviewTest, ThePreviewDialogsShowTheirWholeTitles)
{
    int across = 1, down = 1;
    const std::pair<const char*, std::function<void()>> dialogs[] = {
        {"Jump to a Report Page", [] { reports::JumpToPage(1, 5); }},
        {"Change the Report Display", [&] { reports::ChangeDisplay(across, down); }},
    };
    for (const auto& [title, open] : dialogs) {
        SCOPED_TRACE(title);
        runtime.START(open);
        settle();
        Window* w = find(title);
        ASSERT_NE(w, nullptr);
        EXPECT_GE(display.widgetOf(*w)->width(), qt::captionWidth(QString::fromUtf8(title), false));
        WindowInput(*w).close();
        settle();
        EXPECT_EQ(find(title), nullptr);
    }
}

// The letters of the toolbar's prompts reach their boxes: Alt+P the page,
// Alt+A across, Alt+D down; an arrow there then turns the page. Alt+Z
// opens the window's Zoom menu.
TEST_F(QtPreviewTest, APromptsLetterReachesItsBox)
{
    queue = testsupport::listingPages(200);
    runtime.START([&] { reports::PreviewPages(queue); });
    settle();
    Window* w = find("Report Preview");
    ASSERT_NE(w, nullptr);
    display.widgetOf(*w)->activateWindow();
    settle();
    const struct {
        Qt::Key letter;
        const char* box;
    } prompts[] = {{Qt::Key_A, "?PagesAcross"}, {Qt::Key_D, "?PagesDown"}, {Qt::Key_P, "?CurrentPage"}};
    for (const auto& p : prompts) {
        SCOPED_TRACE(p.box);
        testsupport::shortcutKey(p.letter, Qt::AltModifier);
        settle();
        EXPECT_EQ(QApplication::focusWidget(), display.controlWidget(*w, w->FEQ(p.box)));
        EXPECT_EQ(w->FOCUS(), w->FEQ(p.box));
    }
    testsupport::shortcutKey(Qt::Key_Up);
    settle();
    EXPECT_EQ(w->statusText(2).rfind("Page 2 of ", 0), 0u) << w->statusText(2);
    // The letters of its own menu bar open its menus.
    testsupport::shortcutKey(Qt::Key_Z, Qt::AltModifier);
    settle();
    QMenu* zoom = nullptr;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<QMenu*>(t); m && m->isVisible()) zoom = m;
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->title(), QStringLiteral("&Zoom"));
    zoom->close();
    settle();
    WindowInput(*w).close();
    settle();
    EXPECT_EQ(find("Report Preview"), nullptr);
}

}  // namespace
}  // namespace platform
