// Word wrap for memo boxes: text broken into lines that fit a width in the
// report font, measured with report_font_metrics.h.
#pragma once

#include "platform/reports/report_font_metrics.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Lines of cp1252 text no wider than widthMm. Line ends ("\r\n", "\n", "\r")
// start new lines; lines break after the last blank that fits, and a word
// longer than the width breaks between characters. Every line holds at least
// one character, so any width gives an answer. Trailing blanks of the text
// and of each line are dropped; blank text gives no lines.
std::vector<std::string> wrapText(std::string_view text, double widthMm, const FontStyle& style);

}  // namespace platform
