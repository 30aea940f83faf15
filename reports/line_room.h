// Room between the texts of a printed line: closer than ReadableGap, two
// texts read as one.
#pragma once

#include "platform/reports/report_font_metrics.h"

#include <string_view>

namespace reports {

inline constexpr double ReadableGap = 1;   // mm

// The width of the box of a field that starts at x with the picture: 0 (as
// wide as the picture) unless the picture is a right-aligned number whose
// box would reach the text that starts at nextText; then the box ends
// ReadableGap before that text and the number keeps its right alignment.
double roomyFieldWidth(std::string_view picture, double x, double nextText, const platform::FontStyle& style);

}  // namespace reports
