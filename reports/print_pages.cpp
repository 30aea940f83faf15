// Printing a report's pages (see print_pages.h).
#include "reports/print_pages.h"

#include "platform/windows/message_box.h"
#include "platform/reports/page_print_request.h"

namespace reports {

bool PrintPages(const platform::PageQueue& pages, const std::string& title, int copies)
{
    using namespace platform;
    std::string error;
    switch (PRINTPAGES(pages, title, copies, error)) {
    case PrintOutcome::Printed: return true;
    case PrintOutcome::Cancelled: return false;
    case PrintOutcome::Failed: break;
    }
    MESSAGE("The report could not be printed.|" + error, "Print", Icon::Exclamation);
    return false;
}

}  // namespace reports
