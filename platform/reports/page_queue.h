// The page queue: the names of a report's page files in page order.
//
// A report in preview mode writes each finished page to a page file
// (page_file.h) and adds the file's name here; the preview reads the pages by
// position and never changes the queue; the report's caller then prints the
// same pages or discards them. Freeing the queue deletes the files.
//
// Page files live in a directory of their own per report run, created
// private to the user (mode 0700) under $TMPDIR (or /tmp), so no other user
// can read a report's figures or plant a file in their place.
#pragma once

#include "platform/reports/page.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

using PageQueue = std::vector<std::string>;

// Creates a new empty private directory for page files.
bool makePageDirectory(std::string& directory, std::string& error);
// The name of page number's file in directory ("page-00001.tvpg").
std::string pageFileName(const std::string& directory, std::uint32_t number);

// Reads the page at position (1-based) of the queue.
bool readQueuedPage(const PageQueue& queue, std::size_t position, Page& page, std::string& error);

// FREE for a page queue: deletes every page file it names, removes their
// directories when that leaves them empty, and empties the queue.
void freePageQueue(PageQueue& queue);

}  // namespace platform
