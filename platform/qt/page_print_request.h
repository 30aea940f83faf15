// The Qt answer to print requests (platform/page_print_request.h): the
// system's print dialog, shown window-modal with open() so no nested event
// loop runs; when the user accepts it the request is answered with the job
// that sends the pages to the chosen printer (startPrint, page_export.h),
// else as cancelled. The dialog offers what the job honours: a range of the
// report's pages and a number of copies, collated or not. It offers the
// report as a file named by its title, made a name that can be written
// (writable_name.h): "31/03/2027" in a title is offered as "31-03-2027".
// A path typed as the output file is completed without reading any file
// (file_name_completion.h), so no file's content can hold the dialog.
//
// A set-up request shows the same dialog as a set-up: titled "Print
// Setup", confirmed with OK, naming no document and offering no pages to
// choose. It keeps the printer and page layout chosen: every later print
// starts from them, until the set-up is made again. A file or a directory
// chosen there gives the directory each report is offered in, under its own
// title.
//
// While it lives, a QtPagePrinter is the installed page printer.
#pragma once

#include "platform/reports/page_print_request.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class QPrintDialog;
class QPrinter;

namespace platform::qt {

class QtDisplay;

class QtPagePrinter final : public QObject, public PagePrinter {
    Q_OBJECT
public:
    explicit QtPagePrinter(QtDisplay& display);
    ~QtPagePrinter() override;

    void showPrint(PagePrintRequest& request) override;
    void hidePrint(PagePrintRequest& request) override;

    // The dialog shown for a waiting request (tests answer it).
    QPrintDialog* dialogOf(const PagePrintRequest& request) const;
    // The printer chosen in the last set-up (none before one was made).
    const QPrinter* chosenPrinter() const { return chosen_.get(); }

private:
    struct Shown {
        QPointer<QPrintDialog> dialog;
        std::shared_ptr<QPrinter> printer;   // shared with the print's job
    };
    void finished(PagePrintRequest& request, int result);
    // A printer for a request: the one chosen in the set-up, when made.
    std::shared_ptr<QPrinter> startingPrinter() const;

    QtDisplay& display_;
    std::map<const PagePrintRequest*, Shown> shown_;
    std::unique_ptr<QPrinter> chosen_;   // what the last set-up chose
    QString chosenDirectory_;            // where it sends reports: empty for a printer
};

}  // namespace platform::qt
