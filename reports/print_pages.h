// PrintPages: sends a previewed report's pages to the printer, through the
// system's print dialog, when the preview answered that it should. The
// pages go out a few at a time from a progress window ("Printing", with a
// Cancel), shown once the print has lasted a second, so a long print never
// freezes the program. While they go out the print is work under way
// (ui/unsaved_changes.h): whatever would close the other windows names it
// and closes nothing.
//
// How the print ended is what its job says once the window has closed
// (platform/reports/page_print_request.h PrintJob), never how the window
// closed: a Cancel that arrives as the last page goes out finds the file
// already in place, and the print is printed.
//
//   dialog cancelled ------------------------> false, nothing said
//   job finished (the file in place) --------> true, nothing said
//   job failed -------------------------------> false, told: the reason, and
//                                               "<title> was not printed;
//                                               <file> is as it was."
//   job given up (Cancel, the window closed
//   by anything else) ------------------------> false, told: "<title> was not
//                                               printed; <file> is as it was."
#pragma once

#include "platform/reports/page_queue.h"

#include <string>

namespace reports {

// Prints every page of the queue (title names the print job and, to the
// user, the report). Returns true when the pages went to the printer or
// the file; false when the user cancelled the print dialog, or the print
// was given up or failed, which the user is told of (with the reason of a
// failure: a damaged page file, no printer, a file that cannot be
// written).
bool PrintPages(const platform::PageQueue& pages, const std::string& title, int copies = 1);

}  // namespace reports
