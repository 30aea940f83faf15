// Printing a report's pages (see print_pages.h).
#include "reports/print_pages.h"

#include "platform/reports/page_print_request.h"
#include "platform/values/time_slice.h"
#include "platform/windows/message_box.h"
#include "ui/run_progress.h"

#include <algorithm>
#include <memory>

namespace reports {

namespace {

// A print that lasts longer than this shows its progress.
constexpr std::chrono::milliseconds ShownAfter{1000};

void tellNotPrinted(const std::string& error)
{
    platform::MESSAGE("The report could not be printed.|" + error, "Print", platform::Icon::Exclamation);
}

}  // namespace

bool PrintPages(const platform::PageQueue& pages, const std::string& title, int copies)
{
    using namespace platform;
    std::string error;
    std::unique_ptr<PrintJob> job;
    switch (PRINTDIALOG(pages, title, copies, job, error)) {
    case PrintOutcome::Printed: break;
    case PrintOutcome::Cancelled: return false;
    case PrintOutcome::Failed: tellNotPrinted(error); return false;
    }
    if (!job) return true;   // the back end printed them already
    // The pages go out a time slice at a time from the progress window's
    // timer, so the program keeps answering; the window shows only when
    // the print lasts. Its Cancel gives the print up: a file keeps what it
    // held, a printer prints none of it.
    bool failed = false, finished = false;
    const auto ended = [&] { return !job || failed || finished; };
    const auto step = [&] {
        if (!ended()) failed = !stepPrintJob(*job, finished);
    };
    const bool cancelled = ui::runProgressWindow(
        title, ui::SteppedRun{
                   // The first slice at once: a short print is done before
                   // any timer.
                   .start =
                       [&] {
                           for (TimeSlice slice; !ended() && slice.more();) step();
                       },
                   .step = step,
                   .cancel = [&] { if (!finished && !failed) job.reset(); },
                   .ended = ended,
                   .completed = [&] { return finished && !failed; },
                   .percent =
                       [&] {
                           if (!job || job->total() == 0) return 0;
                           return int(std::min<std::size_t>(100, job->done() * 100 / job->total()));
                       },
                   .title = "Printing",
                   .shownAfter = ShownAfter,
               });
    if (cancelled || !job) return false;
    if (failed) {
        tellNotPrinted(job->error());
        return false;
    }
    return finished;
}

}  // namespace reports
