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

using platform::PrintJob;

// A print that lasts longer than this shows its progress.
constexpr std::chrono::milliseconds ShownAfter{1000};

// What a print that did not happen leaves: for a file, the file as it was.
std::string notPrinted(const std::string& title, const std::string& file)
{
    return title + " was not printed" + (file.empty() ? "." : "; " + file + " is as it was.");
}

// Told of a print that failed (why, when known) or was given up.
void tellNotPrinted(const std::string& title, const std::string& file, const std::string& why)
{
    const std::string text = why.empty() ? notPrinted(title, file)
                                         : "The report could not be printed.|" + why + "|" + notPrinted(title, file);
    platform::MESSAGE(text, "Print", platform::Icon::Exclamation);
}

}  // namespace

bool PrintPages(const platform::PageQueue& pages, const std::string& title, int copies)
{
    using namespace platform;
    std::string error;
    std::unique_ptr<PrintJob> confirmed;
    switch (PRINTDIALOG(pages, title, copies, confirmed, error)) {
    case PrintOutcome::Printed: break;
    case PrintOutcome::Cancelled: return false;
    case PrintOutcome::Failed: tellNotPrinted(title, {}, error); return false;
    }
    if (!confirmed) return true;   // the back end printed them already
    // The pages go out a time slice at a time from the progress window's
    // timer, so the program keeps answering; the window shows only when
    // the print lasts. Its Cancel, or its closing by anything else, gives
    // the print up: a file keeps what it held, a printer prints none of it.
    PrintJob& job = *confirmed;
    const auto ended = [&job] { return job.state() != PrintJob::State::Going; };
    const auto step = [&] {
        if (!ended()) stepPrintJob(job);
    };
    ui::runProgressWindow(
        title, ui::SteppedRun{
                   // The first slice at once: a short print is done before
                   // any timer.
                   .start =
                       [&] {
                           for (TimeSlice slice; !ended() && slice.more();) step();
                       },
                   .step = step,
                   .cancel = [&job] { job.giveUp(); },
                   .ended = ended,
                   .completed = [&job] { return job.state() == PrintJob::State::Finished; },
                   .percent =
                       [&job] {
                           if (job.total() == 0) return 0;
                           return int(std::min<std::size_t>(100, job.done() * 100 / job.total()));
                       },
                   .title = "Printing",
                   .shownAfter = ShownAfter,
                   .heldAs = "Printing " + title + (job.file().empty() ? "" : " to " + job.file()),
               });
    // The job's end, not the window's: a Cancel pressed as the last page
    // went out leaves a finished print, its file in place.
    switch (job.state()) {
    case PrintJob::State::Finished: return true;
    case PrintJob::State::Failed: tellNotPrinted(title, job.file(), job.error()); return false;
    case PrintJob::State::Going:
    case PrintJob::State::GivenUp: break;
    }
    tellNotPrinted(title, job.file(), {});
    return false;
}

}  // namespace reports
