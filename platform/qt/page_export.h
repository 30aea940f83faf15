// Pages out of the program: a report's page queue written as a PDF, one page
// saved as a PNG picture, and the pages sent to a printer.
//
// Each reads the page files named in the queue one at a time and draws them
// with renderPage. A page file that cannot be read stops the work with a
// message naming it: a PDF begun is removed, a print job is aborted, so a
// report is never delivered with pages silently missing.
#pragma once

#include "platform/reports/page.h"
#include "platform/reports/page_queue.h"

#include <string>

class QPrinter;

namespace platform {

// All pages of the queue as one PDF file at path; title is the document's.
bool writePagesPdf(const PageQueue& queue, const std::string& path, const std::string& title,
                   std::string& error);

// One page as a PNG picture at dpi dots per inch.
bool savePagePng(const Page& page, const std::string& path, double dpi, std::string& error);

// Prints the pages of the queue (positions from..to, 1-based, inclusive;
// 0 for to means the last) on printer, copies times. The printer is used as
// the caller set it up (print dialog, output file); paper size and
// orientation follow each page.
bool printPages(const PageQueue& queue, QPrinter& printer, int copies, std::string& error,
                std::size_t from = 1, std::size_t to = 0);

}  // namespace platform
