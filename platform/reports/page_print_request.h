// Printing a page queue: the request a program makes and the back end that
// answers it with the system's print dialog.
//
// PRINTDIALOG asks the installed PagePrinter for the print dialog and waits
// for the answer on the asking logical thread, as a message box does: the
// back end shows its dialog without blocking and answers the request later
// (Qt: platform/qt/page_print_request.h). The asking thread's window takes
// no input meanwhile. Without an installed printer the request fails with
// a message, so nothing is ever silently dropped. What the user confirmed
// comes back as a PrintJob, which the asking thread sends out a page at a
// time (paced by its own window, so a long print never freezes the
// program); PRINTPAGES does both in one go.
//
// PRINTERSETUP is the desktop's printer set-up: the printer and page chosen
// there are what every later print starts from, until they are changed.
//
// RecordingPagePrinter is the headless printer: it keeps the requests for a
// test to look at and answer.
#pragma once

#include "platform/reports/page_queue.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform {

enum class PrintOutcome { Printed, Cancelled, Failed };

// A print the user confirmed: the pages go out one at a time, in the order
// and number the dialog chose, to its printer or file. Its state is the one
// truth of how it ended: Finished only once it is out whole (a file in
// place under its name), whatever closed the window that paced it.
//
//   Going --step() ... step(), finish()--> Finished   (a file in place)
//     |  \--a step or finish() failed----> Failed     (error() says why)
//     \--giveUp(), or destroyed----------> GivenUp    (a file keeps what it
//                                                      held, a printer's job
//                                                      is aborted)
//
// Once it has ended its state never changes: giveUp() on a finished print
// leaves it finished.
class PrintJob {
public:
    enum class State { Going, Finished, Failed, GivenUp };
    virtual ~PrintJob() = default;
    // One more page out; false once it failed (error() says why).
    virtual bool step() = 0;
    // After the last page: the print made whole; false with error().
    virtual bool finish() = 0;
    // Stops a print that is going; nothing once it has ended.
    virtual void giveUp() = 0;
    virtual State state() const = 0;
    virtual std::size_t done() const = 0;    // pages out so far
    virtual std::size_t total() const = 0;   // pages the print sends out
    virtual const std::string& error() const = 0;
    // The file the print writes, as it was named; empty for a printer.
    virtual const std::string& file() const = 0;
};

struct PagePrintRequest {
    PageQueue pages;
    std::string title;       // the print job's name
    int copies = 1;
    int thread = 0;          // the logical thread that waits
    bool setup = false;      // the printer set-up: nothing is printed
    bool answered = false;
    PrintOutcome outcome = PrintOutcome::Cancelled;
    std::string error;       // why it failed
    // A confirmed print (outcome Printed): the pages still to send out. A
    // back end that prints at once (or a set-up) leaves it empty.
    std::unique_ptr<PrintJob> job;

    // Called by the back end when the user has answered.
    void answerWith(PrintOutcome outcome, std::string error = {}, std::unique_ptr<PrintJob> job = nullptr);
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

// The print dialog for the pages of queue, waiting for the user's answer:
// Printed with the job that sends them out (none when the back end printed
// them already), Cancelled, or Failed with the reason in error.
PrintOutcome PRINTDIALOG(const PageQueue& queue, const std::string& title, int copies,
                         std::unique_ptr<PrintJob>& job, std::string& error);
// Prints the pages of queue through the installed printer, waiting for the
// user's answer, then sending every page out in one go. Failed leaves the
// reason in error.
PrintOutcome PRINTPAGES(const PageQueue& queue, const std::string& title, int copies, std::string& error);
// One step of a going print: its next page, or, once every page went out,
// its finish. False when that step failed (the job's error() says why).
bool stepPrintJob(PrintJob& job);
// Sends out every page of a confirmed print; false with the reason in error.
bool runPrintJob(PrintJob& job, std::string& error);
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
