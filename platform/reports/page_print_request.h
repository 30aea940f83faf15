// Printing a page queue: the request a program makes and the back end that
// answers it with the system's print dialog.
//
// PRINTPAGES asks the installed PagePrinter to print the pages and waits
// for the answer on the asking logical thread, as a message box does: the
// back end shows its dialog without blocking and answers the request later
// (Qt: platform/qt/page_print_request.h). The asking thread's window takes
// no input meanwhile. Without an installed printer the request fails with
// a message, so nothing is ever silently dropped.
//
// PRINTERSETUP is the desktop's printer set-up: the printer and page chosen
// there are what every later print starts from, until they are changed.
//
// RecordingPagePrinter is the headless printer: it keeps the requests for a
// test to look at and answer.
#pragma once

#include "platform/reports/page_queue.h"

#include <string>
#include <vector>

namespace platform {

enum class PrintOutcome { Printed, Cancelled, Failed };

struct PagePrintRequest {
    PageQueue pages;
    std::string title;       // the print job's name
    int copies = 1;
    int thread = 0;          // the logical thread that waits
    bool setup = false;      // the printer set-up: nothing is printed
    bool answered = false;
    PrintOutcome outcome = PrintOutcome::Cancelled;
    std::string error;       // why it failed

    // Called by the back end when the user has answered and the pages went
    // out (or did not).
    void answerWith(PrintOutcome outcome, std::string error = {});
};

class PagePrinter {
public:
    virtual ~PagePrinter() = default;
    // Shows the print dialog for request and returns at once.
    virtual void showPrint(PagePrintRequest& request) = 0;
    // The request is gone (answered, or its thread ended): drop any dialog.
    virtual void hidePrint(PagePrintRequest& request) = 0;
};

// The back end's printer; nullptr removes it. The printer must outlive its
// installation.
void setPagePrinter(PagePrinter* printer);
PagePrinter* pagePrinter();

// Prints the pages of queue through the installed printer, waiting for the
// user's answer. Failed leaves the reason in error.
PrintOutcome PRINTPAGES(const PageQueue& queue, const std::string& title, int copies, std::string& error);
// The printer set-up, waiting for the user's answer: Printed when a choice
// was kept, Cancelled, or Failed with the reason in error.
PrintOutcome PRINTERSETUP(std::string& error);

// The headless printer: requests wait in requests() until answered.
class RecordingPagePrinter final : public PagePrinter {
public:
    void showPrint(PagePrintRequest& request) override { waiting_.push_back(&request); }
    void hidePrint(PagePrintRequest& request) override;
    const std::vector<PagePrintRequest*>& requests() const { return waiting_; }

private:
    std::vector<PagePrintRequest*> waiting_;
};

}  // namespace platform
