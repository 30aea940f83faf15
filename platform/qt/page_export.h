// Pages out of the program: a report's page queue written as a PDF, one page
// saved as a PNG picture, and the pages sent to a printer.
//
// Each reads the page files named in the queue one at a time and draws them
// with renderPage. A page file that cannot be read stops the work with a
// message naming it: a PDF begun is removed, a print job is aborted, so a
// report is never delivered with pages silently missing.
//
// A PDF is written to a new file that takes the place of the one named only
// once it is whole and on the disk (replacement_device.h): a full disk, a
// refused write or a page that cannot be read is told and leaves what the
// name held before. Only a regular file (or no file) is written over, the
// one the name's links lead to, keeping its permission bits: a named pipe,
// a socket, a device, a directory, a link to nothing or anything in /dev or
// /proc under the name is refused before anything is made, so nothing waits
// on a pipe nobody reads (file_kind.h outputFileAt).
#pragma once

#include "platform/reports/page.h"
#include "platform/reports/page_print_request.h"
#include "platform/reports/page_queue.h"

#include <memory>
#include <string>

class QPrinter;

namespace platform {

// All pages of the queue as one PDF file at path; title is the document's.
bool writePagesPdf(const PageQueue& queue, const std::string& path, const std::string& title,
                   std::string& error);

// One page as a PNG picture at dpi dots per inch.
bool savePagePng(const Page& page, const std::string& path, double dpi, std::string& error);

// Prints the pages of the queue as the print dialog set printer up: the
// pages of its range (all without one), its number of copies (collated or
// not), to its printer or, for a file, as a PDF written whole or not at
// all, titled with the printer's document name. Paper size and orientation
// follow each page.
bool printPages(const PageQueue& queue, QPrinter& printer, std::string& error);

// The same print as a job that sends the pages out a page per step (see
// PrintJob), so a long print can be paced; nullptr, with the reason in
// error, when it cannot begin. The job keeps the printer until it goes.
std::unique_ptr<PrintJob> startPrint(const PageQueue& queue, std::shared_ptr<QPrinter> printer, std::string& error);

}  // namespace platform
