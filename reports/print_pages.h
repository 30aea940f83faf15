// PrintPages: sends a previewed report's pages to the printer, through the
// system's print dialog, when the preview answered that it should. The
// pages go out a few at a time from a progress window ("Printing", with a
// Cancel), shown once the print has lasted a second, so a long print never
// freezes the program.
#pragma once

#include "platform/reports/page_queue.h"

#include <string>

namespace reports {

// Prints every page of the queue (title names the print job). Returns true
// when the pages went to the printer; false when the user cancelled the
// print dialog or the print, or printing failed, which the user is told of
// with the reason (a damaged page file, no printer, a file that cannot be
// written).
bool PrintPages(const platform::PageQueue& pages, const std::string& title, int copies = 1);

}  // namespace reports
