// The formatting language of a tip's text: lines of plain text with marks
// for rules ("<HR>"), piece breaks ("|"), a literal "<" ("<<"), buttons
// ("<Bxxx>"), bullets ("<Txxx>"), web links ("<http://...>", "<www...>",
// "<x:...>") and links to other tips ("<LINK:name>").
//
// parseTipText turns the lines into the tip window's pieces, in order; a
// tag without its ">" in reach makes no piece and is reported with its
// line, so the caller can say where ("Control not completed|Line:" n).
#pragma once

#include <string>
#include <vector>

namespace ui {

struct TipPiece {
    std::string name;    // "S  1", "BOK", "TDOT", "HTTP1", "LNK1", "Region1", "Line"
    std::string type;    // "String", "Line", "BUTTON", "BULLET", "HTTP", "LNK", "REGION"
    std::string text;
    int number = 0;      // its place in the list, from 1
    int line = 0;        // the text line it came from, from 1
};

struct ParsedTip {
    std::vector<TipPiece> pieces;
    std::vector<int> faultyLines;   // tags left open, one entry each
};

ParsedTip parseTipText(const std::vector<std::string>& lines);

}  // namespace ui
