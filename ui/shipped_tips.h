// The help tips the program ships. Their readable source is
// ui/tips/shipped_tips.txt, compiled into the program as one text; a tip
// file made new (a new data directory) is filled from it, so F1 helps from
// the first start. Tips edited later belong to the tip file alone.
//
// The text: a tip starts with a line "== PROCEDURE CONTROL TYPE" ("-" for
// a blank field) and runs to the next one; lines starting with "#" are
// comments; blank lines before a tip's first and after its last text line
// are dropped.
#pragma once

#include "platform/files/keyed_file.h"
#include "ui/tip_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct ShippedTip {
    TipKeys keys;
    std::string text;   // its lines joined by "\r\n", as the tip window's text box holds them
    int line = 0;       // the line of its "==" header in the source
};

// The compiled-in text of ui/tips/shipped_tips.txt.
const char* shippedTipsText();

// The tips of a text in the format above, in order. A header without three
// fields is reported by its line in `faults`.
std::vector<ShippedTip> parseShippedTips(std::string_view text, std::vector<int>* faults = nullptr);

// Adds every shipped tip to the open, empty tip file in the order written
// (the type tips first, so each is the first record of its type). False
// when a tip could not be added.
bool addShippedTips(platform::KeyedFile& file);

}  // namespace ui
