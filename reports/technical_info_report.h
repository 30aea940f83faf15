// PrintDetailedTarvelInfo: the "Technical Info Report" the debug-information
// window prints: the data path, the program's path, the three re-sort flags
// and the version, previewed and printed when the user chooses Print.
#pragma once

#include "platform/reports/page_queue.h"

namespace reports {

void PrintDetailedTarvelInfo();

// The report's pages without the preview (for tests and the preview above).
// False when a page could not be written.
bool technicalInfoPages(platform::PageQueue& pages);

}  // namespace reports
