// Print requests: waiting for the back end's answer (see page_print_request.h).
#include "platform/reports/page_print_request.h"

#include "platform/windows/display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <stdexcept>

namespace platform {

namespace {
// The installed printer. `ask` copies it once per request, so `showPrint` and the guard's
// `hidePrint` for that request always go to the same printer, even if another is installed during
// the wait.
PagePrinter* g_printer = nullptr;
}

void PagePrintRequest::answerWith(PrintOutcome result, std::string why, std::unique_ptr<PrintJob> confirmed)
{
    // The outcome, reason and job are all set before `answered` turns true, so the waiting
    // predicate in `ask` never sees a half-filled answer.
    outcome = result;
    error = std::move(why);
    job = std::move(confirmed);
    answered = true;
    // Waking the display makes `waitUntil` check `answered` again. Without a runtime there is
    // nothing to wake.
    if (Runtime* rt = Runtime::current()) rt->display().wake();
}

void setPagePrinter(PagePrinter* printer) { g_printer = printer; }
PagePrinter* pagePrinter() { return g_printer; }

namespace {

// Shows the request through the installed printer and waits on the asking
// thread for the answer; its window takes no input meanwhile.
PrintOutcome ask(PagePrintRequest& request, std::string& error)
{
    PagePrinter* printer = g_printer;
    if (!printer) {
        error = "no printer is available";
        return PrintOutcome::Failed;
    }
    Runtime* rt = Runtime::current();
    if (!rt) throw std::logic_error("printing without a Runtime");
    // The request names its waiting thread before `showPrint` hands it to the back end.
    request.thread = rt->running();
    Window* top = rt->topWindow(request.thread);
    // The dialog goes away however the wait ends (an answer, or the thread
    // unwinding), and the window takes input again.
    struct Shown {
        PagePrinter& printer;
        PagePrintRequest& request;
        Window* top;
        ~Shown()
        {
            printer.hidePrint(request);
            if (top && top->isOpen()) top->holdInput(false);
        }
    } shown{*printer, request, top};
    if (top) top->holdInput(true);
    printer->showPrint(request);
    // `error` and `outcome` are read only once the back end has answered.
    rt->waitUntil([&request] { return request.answered; });
    error = request.error;
    return request.outcome;
}

}  // namespace

PrintOutcome PRINTDIALOG(const PageQueue& queue, const std::string& title, int copies,
                         std::unique_ptr<PrintJob>& job, std::string& error)
{
    // Resetting first means every early return leaves `job` empty.
    job.reset();
    if (queue.empty()) {
        error = "the report has no pages";
        return PrintOutcome::Failed;
    }
    PagePrintRequest request;
    request.pages = queue;
    request.title = title;
    // Counts below one become one: copies 0 or -3 print once.
    request.copies = std::max(1, copies);
    const PrintOutcome outcome = ask(request, error);
    // The job moves out whatever the outcome. It may be null, for example after a back end printed
    // at once.
    job = std::move(request.job);
    return outcome;
}

bool stepPrintJob(PrintJob& job)
{
    // A job with total 3 takes three `step` calls, then a fourth call runs `finish`.
    return job.done() < job.total() ? job.step() : job.finish();
}

bool runPrintJob(PrintJob& job, std::string& error)
{
    // The loop ends once the state leaves Going. Only Finished counts as success, so a job given
    // up returns false without touching `error`.
    while (job.state() == PrintJob::State::Going)
        if (!stepPrintJob(job)) {
            error = job.error();
            return false;
        }
    return job.state() == PrintJob::State::Finished;
}

PrintOutcome PRINTPAGES(const PageQueue& queue, const std::string& title, int copies, std::string& error)
{
    std::unique_ptr<PrintJob> job;
    const PrintOutcome outcome = PRINTDIALOG(queue, title, copies, job, error);
    // Printed with no job means the back end already sent the pages out.
    if (outcome != PrintOutcome::Printed || !job) return outcome;
    return runPrintJob(*job, error) ? PrintOutcome::Printed : PrintOutcome::Failed;
}

PrintOutcome PRINTERSETUP(std::string& error)
{
    PagePrintRequest request;
    request.title = "Print Setup";
    request.setup = true;
    return ask(request, error);
}

// Drops every pointer to the request, so a test stops seeing it once it is answered or abandoned.
void RecordingPagePrinter::hidePrint(PagePrintRequest& request) { std::erase(waiting_, &request); }

}  // namespace platform
