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
#include <utility>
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

// Where a run's letters are drawn: left and right edges in mm (measured with
// the report font's widths, aligned in its box) and whether its box cuts
// some of them off.
struct TextInk {
    TextHit run;
    double left = 0, right = 0, top = 0, bottom = 0;
    double letterTop = 0, letterBottom = 0;   // from the capitals' tops to the descenders' ends
    bool cut = false;
};
std::vector<TextInk> textInk(const Page& page);

// Pairs of runs whose letters overlap or touch (closer than gapMm) on the
// same line: text that reads as one run or cannot be read at all.
std::vector<std::pair<TextInk, TextInk>> crowdedText(const Page& page, double gapMm = 0.3);

// Pairs of runs on different lines whose letters are drawn over each other:
// the capitals and descenders of one reach into the other's.
std::vector<std::pair<TextInk, TextInk>> overlappingText(const Page& page);

}  // namespace platform
