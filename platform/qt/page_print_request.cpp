// The print dialog for print requests (see page_print_request.h).
#include "platform/qt/page_print_request.h"

#include "platform/files/file_kind.h"
#include "platform/qt/file_name_completion.h"
#include "platform/qt/page_export.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_text.h"
#include "platform/system/writable_name.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <algorithm>
#include <limits>

namespace platform::qt {

namespace {

// What a set-up chooses: the printer (or file) and the page.
void takeChoice(const QPrinter& from, QPrinter& to)
{
    to.setPrinterName(from.printerName());
    to.setOutputFormat(from.outputFormat());
    to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setDuplex(from.duplex());
    to.setColorMode(from.colorMode());
}

// The directory a report is offered in when no set-up chose one: where the
// desktop's own print dialog offers it, the current directory when it lies
// in the home directory, else the home directory.
QString defaultPrintDirectory()
{
    const QString home = QDir::homePath(), current = QDir::currentPath();
    return current == home || current.startsWith(home + QLatin1Char('/')) ? current : home;
}

// The file a report is offered as: in `directory`, named by the report's
// title made a name that can be written (writable_name.h).
QString fileIn(const QString& directory, const std::string& title)
{
    return QDir(directory).filePath(toQString(writableFileName(title, "report")) + QStringLiteral(".pdf"));
}

// Qt's dialog tries the output file it names by opening it for writing
// when Print (or OK) is pressed: on a named pipe that open waits for a
// reader, and the whole program with it. The name is looked at first,
// without opening anything, by the check every print output passes
// (file_kind.h outputFileAt): one where no file may be written (a pipe, a
// device, a socket, a directory, a link to nothing, anything in /dev) is
// refused there with what lies there, and the dialog stays open for
// another; any other goes on to Qt's own checks. The set-up also takes a
// directory: the one every report is then offered in.
void refuseOutputThatIsNoFile(QPrintDialog* dialog, bool setup)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
    if (!buttons || !file) return;
    QObject::disconnect(buttons, &QDialogButtonBox::accepted, nullptr, nullptr);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, [dialog, file, setup] {
        if (file->isEnabled() && file->isVisibleTo(dialog)) {
            if (setup && QFileInfo(file->text()).isDir()) {
                dialog->accept();
                return;
            }
            const std::string problem = outputFileAt(file->text().toStdString()).problem;
            if (!problem.empty()) {
                auto* box = new QMessageBox(QMessageBox::Warning, dialog->windowTitle(),
                                            toQString(problem + ". Choose a file to print to."), QMessageBox::Ok,
                                            dialog);
                box->setAttribute(Qt::WA_DeleteOnClose);
                box->open();
                return;
            }
        }
        // Qt's own checks (a file to write over is asked about) and its
        // accept; a Qt without that slot is accepted at once.
        if (!QMetaObject::invokeMethod(dialog, "_q_checkFields")) dialog->accept();
    });
}

}  // namespace

QtPagePrinter::QtPagePrinter(QtDisplay& display) : display_(display) { setPagePrinter(this); }

QtPagePrinter::~QtPagePrinter()
{
    if (pagePrinter() == this) setPagePrinter(nullptr);
    for (auto& [request, shown] : shown_) delete shown.dialog.data();
}

void QtPagePrinter::showPrint(PagePrintRequest& request)
{
    // The dialog belongs to the asking thread's window, when it has one.
    QWidget* parent = nullptr;
    if (Runtime* rt = Runtime::current())
        if (Window* top = rt->topWindow(request.thread)) parent = display_.widgetOf(*top);
    Shown& shown = shown_[&request];
    shown.printer = startingPrinter();
    // A set-up prints no document: it names none (so no file is offered
    // under its title) and asks for no copies. A report is offered as a
    // file named by its title, in the directory the set-up chose (a file
    // chosen there chose where reports go, not one name for all of them),
    // else where the desktop offers files; file or printer, the user still
    // chooses in the dialog.
    QString offered;
    if (!request.setup) {
        shown.printer->setDocName(toQString(request.title));
        shown.printer->setCopyCount(request.copies);
        offered = fileIn(chosenDirectory_.isEmpty() ? defaultPrintDirectory() : chosenDirectory_, request.title);
        if (shown.printer->outputFormat() == QPrinter::PdfFormat) shown.printer->setOutputFileName(offered);
    }
    auto* dialog = new QPrintDialog(shown.printer.get(), parent);
    if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
        // A path typed there is completed without reading the files it
        // names, and so is one browsed for; a file chosen by browsing
        // prints to a file (the printer list's last entry), as in Qt's own.
        readNoFileToComplete(*file);
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        if (auto* browse = dialog->findChild<QAbstractButton*>(QStringLiteral("fileBrowser")))
            browseReadingNoFile(*browse, *file, QStringLiteral("Print To File ..."), [printers] {
                if (printers && printers->count() > 0) printers->setCurrentIndex(printers->count() - 1);
            });
        if (!offered.isEmpty()) file->setText(offered);
    }
    dialog->setWindowTitle(request.setup ? QStringLiteral("Print Setup") : QStringLiteral("Print"));
    dialog->setOption(QAbstractPrintDialog::PrintToFile, true);
    if (!request.setup) {
        // The pages, copies and order offered are the ones printPages honours.
        const auto pages = std::min<std::size_t>(request.pages.size(), std::numeric_limits<int>::max());
        dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, true);
        dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog->setMinMax(1, std::max(1, int(pages)));
    } else {
        // A choice of printer and page, not of what to print: confirmed
        // with OK, where the print dialog has its Print button.
        dialog->setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog->setOption(QAbstractPrintDialog::PrintCollateCopies, false);
        dialog->setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        dialog->setOption(QAbstractPrintDialog::PrintSelection, false);
        if (auto* buttons = dialog->findChild<QDialogButtonBox*>())
            if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
    }
    refuseOutputThatIsNoFile(dialog, request.setup);
    shown.dialog = dialog;
    PagePrintRequest* r = &request;
    connect(dialog, &QDialog::finished, this, [this, r](int result) { finished(*r, result); });
    dialog->open();
}

void QtPagePrinter::finished(PagePrintRequest& request, int result)
{
    auto it = shown_.find(&request);
    if (it == shown_.end() || request.answered) return;
    if (result != QDialog::Accepted) {
        request.answerWith(PrintOutcome::Cancelled);
        return;
    }
    if (request.setup) {
        chosen_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        takeChoice(*it->second.printer, *chosen_);
        // Where reports are offered from now on: the directory chosen, or
        // the one of the file chosen; none for a printer.
        chosenDirectory_.clear();
        if (const QString file = chosen_->outputFileName();
            chosen_->outputFormat() == QPrinter::PdfFormat && !file.isEmpty())
            chosenDirectory_ = QFileInfo(file).isDir() ? QDir::cleanPath(file) : QFileInfo(file).absolutePath();
        request.answerWith(PrintOutcome::Printed);
        return;
    }
    // The pages go out from the asking thread, a few at a time (PrintJob).
    std::string error;
    std::unique_ptr<PrintJob> job = startPrint(request.pages, it->second.printer, error);
    const PrintOutcome outcome = job ? PrintOutcome::Printed : PrintOutcome::Failed;
    request.answerWith(outcome, error, std::move(job));
}

void QtPagePrinter::hidePrint(PagePrintRequest& request)
{
    auto it = shown_.find(&request);
    if (it == shown_.end()) return;
    if (QPrintDialog* dialog = it->second.dialog) {
        // No answer may reach a request that is gone.
        dialog->disconnect(this);
        dialog->hide();
        // The printer outlives the dialog that points at it (and any job
        // that prints through it).
        connect(dialog, &QObject::destroyed, [printer = it->second.printer] {});
        dialog->deleteLater();
    }
    shown_.erase(it);
}

std::shared_ptr<QPrinter> QtPagePrinter::startingPrinter() const
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    if (chosen_) takeChoice(*chosen_, *printer);
    return printer;
}

QPrintDialog* QtPagePrinter::dialogOf(const PagePrintRequest& request) const
{
    auto it = shown_.find(&request);
    return it == shown_.end() ? nullptr : it->second.dialog.data();
}

}  // namespace platform::qt
