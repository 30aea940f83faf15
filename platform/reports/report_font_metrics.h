// Text measurement for report layout: widths and line heights of the report
// font (Arial, drawn as the metric-compatible Liberation Sans) in millimetres.
//
// Every family is measured with Arial's widths: the reports use Arial alone,
// and a wrong family still wraps and aligns sensibly. Text is Windows-1252,
// one byte a character, as the program holds it.
#pragma once

#include <string_view>

namespace platform {

struct FontStyle {
    double points = 10;
    bool bold = false;
    bool italic = false;
};

double textWidthMm(std::string_view cp1252, const FontStyle& style);
double charWidthMm(char c, const FontStyle& style);
// From one line's top to the next line's top (ascent + descent + line gap).
double lineHeightMm(const FontStyle& style);
// From the top of a line to its baseline.
double ascentMm(const FontStyle& style);
// Where the letters are drawn about the baseline: the top of the capitals
// above it and the bottom of the descenders below it.
double capHeightMm(const FontStyle& style);
double descentMm(const FontStyle& style);

}  // namespace platform
