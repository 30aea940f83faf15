// Reading a page as text: what tests (and anything else without a screen)
// use to see what a report printed and where.
//
// Positions are in millimetres from the page's top-left corner, as a text
// run's box was placed (the box's left edge, whatever the alignment inside
// it). Texts are the UTF-8 of the page.
#pragma once

#include "platform/reports/page.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct TextHit {
    double x = 0, y = 0;   // mm, top-left of the run's box
    std::string text;
};

// Every text run of the page in reading order: by top, then by left edge.
std::vector<TextHit> textRuns(const Page& page);

// The page as lines: runs whose tops are equal form one line, joined left to
// right by single blanks; lines are ordered top to bottom.
std::vector<std::string> pageText(const Page& page);

// The text of the run whose box starts at (x, y), within 0.05 mm; empty when
// there is none. Several runs there are joined by single blanks.
std::string textAt(const Page& page, double xMm, double yMm);

// The runs whose text contains needle, in reading order.
std::vector<TextHit> findText(const Page& page, std::string_view needle);

}  // namespace platform
