// PreviewPages: the report preview window, where a printed report's pages
// are paged through as a grid of reduced pages or one page at a zoom
// before the user chooses to print them or to leave.
//
// It reads the page queue by position and never changes it. Like every
// called window of the system it answers in the global response
// (model::GLO_Response, cleared when it starts): PreviewPrint (1) when the
// user chose Print, PreviewNoPrint (2) otherwise (Exit, the close box, a
// report that cannot be shown). The caller prints the same pages on 1
// (PrintPages, print_pages.h) and frees the queue either way.
#pragma once

#include "platform/reports/page_queue.h"

namespace reports {

inline constexpr int PreviewPrint = 1;
inline constexpr int PreviewNoPrint = 2;

// Runs on the caller's thread, modal to its window; returns when the
// preview window closes, with the answer in model::GLO_Response.
void PreviewPages(const platform::PageQueue& pages);

}  // namespace reports
