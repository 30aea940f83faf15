// Text widths of the report font, for laying out text without a screen.
//
// The two tables, regular and bold, hold the advance width of every
// Windows-1252 character in font units (2048 to the em) of Liberation Sans,
// whose widths match Arial's glyph for glyph: the renderer draws Arial with Liberation Sans, so what is
// measured here is what the page shows. Control characters measure as a
// blank. The values were read from the hmtx and cmap tables of the fonts in
// fonts-liberation (LiberationSans-Regular/Bold/Italic/BoldItalic.ttf); the
// italic and bold italic fonts advance exactly as regular and bold.
#include "platform/reports/report_font_metrics.h"

#include <array>
#include <cstdint>

namespace platform {

namespace {

constexpr double UnitsPerEm = 2048.0;
// hhea ascender, descender and line gap, and the OS/2 capital height, of
// Liberation Sans (all styles).
constexpr double Ascent = 1854.0, Descent = 434.0, LineGap = 67.0, CapHeight = 1409.0;
constexpr double PointMm = 25.4 / 72.0;

constexpr std::array<std::array<std::uint16_t, 256>, 2> Advance = {{
    // Regular
    {{
         569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,
         569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,
         569,  569,  727, 1139, 1139, 1821, 1366,  391,  682,  682,  797, 1196,  569,  682,  569,  569,
        1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139,  569,  569, 1196, 1196, 1196, 1139,
        2079, 1366, 1366, 1479, 1479, 1366, 1251, 1593, 1479,  569, 1024, 1366, 1139, 1706, 1479, 1593,
        1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251,  569,  569,  569,  961, 1139,
         682, 1139, 1139, 1024, 1139, 1139,  569, 1139, 1139,  455,  455, 1024,  455, 1706, 1139, 1139,
        1139, 1139,  682, 1024,  569, 1139, 1024, 1479, 1024, 1024, 1024,  684,  532,  684, 1196,  748,
        1139, 1139,  455, 1139,  682, 2048, 1139, 1139,  682, 2048, 1366,  682, 2048, 1139, 1251, 1139,
        1139,  455,  455,  682,  682,  717, 1139, 2048,  682, 2048, 1024,  682, 1933, 1139, 1024, 1366,
         569,  682, 1139, 1139, 1139, 1139,  532, 1139,  682, 1509,  758, 1139, 1196,  682, 1509, 1131,
         819, 1124,  682,  682,  682, 1180, 1100,  569,  682,  682,  748, 1139, 1708, 1708, 1708, 1251,
        1366, 1366, 1366, 1366, 1366, 1366, 2048, 1479, 1366, 1366, 1366, 1366,  569,  569,  569,  569,
        1479, 1479, 1593, 1593, 1593, 1593, 1593, 1196, 1593, 1479, 1479, 1479, 1479, 1366, 1366, 1251,
        1139, 1139, 1139, 1139, 1139, 1139, 1821, 1024, 1139, 1139, 1139, 1139,  569,  569,  569,  569,
        1139, 1139, 1139, 1139, 1139, 1139, 1139, 1124, 1251, 1139, 1139, 1139, 1139, 1024, 1139, 1024,
    }},
    // Bold
    {{
         569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,
         569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,  569,
         569,  682,  971, 1139, 1139, 1821, 1479,  487,  682,  682,  797, 1196,  569,  682,  569,  569,
        1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139,  682,  682, 1196, 1196, 1196, 1251,
        1997, 1479, 1479, 1479, 1479, 1366, 1251, 1593, 1479,  569, 1139, 1479, 1251, 1706, 1479, 1593,
        1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251,  682,  569,  682, 1196, 1139,
         682, 1139, 1251, 1139, 1251, 1139,  682, 1251, 1251,  569,  569, 1139,  569, 1821, 1251, 1251,
        1251, 1251,  797, 1139,  682, 1251, 1139, 1593, 1139, 1139, 1024,  797,  573,  797, 1196,  748,
        1139, 1251,  569, 1139, 1024, 2048, 1139, 1139,  682, 2048, 1366,  682, 2048, 1251, 1251, 1251,
        1251,  569,  569, 1024, 1024,  717, 1139, 2048,  682, 2048, 1139,  682, 1933, 1251, 1024, 1366,
         569,  682, 1139, 1139, 1139, 1139,  573, 1139,  682, 1509,  758, 1139, 1196,  682, 1509, 1131,
         819, 1124,  682,  682,  682, 1180, 1139,  569,  682,  682,  748, 1139, 1708, 1708, 1708, 1251,
        1479, 1479, 1479, 1479, 1479, 1479, 2048, 1479, 1366, 1366, 1366, 1366,  569,  569,  569,  569,
        1479, 1479, 1593, 1593, 1593, 1593, 1593, 1196, 1593, 1479, 1479, 1479, 1479, 1366, 1366, 1251,
        1139, 1139, 1139, 1139, 1139, 1139, 1821, 1139, 1139, 1139, 1139, 1139,  569,  569,  569,  569,
        1251, 1251, 1251, 1251, 1251, 1251, 1251, 1124, 1251, 1251, 1251, 1251, 1251, 1139, 1251, 1139,
    }},
}};

// Italic glyphs advance exactly as their upright forms: the style's
// weight alone picks the table.
const std::array<std::uint16_t, 256>& table(const FontStyle& style) {
    return Advance[style.bold ? 1 : 0];
}

}  // namespace

double textWidthMm(std::string_view cp1252, const FontStyle& style) {
    const auto& t = table(style);
    std::uint64_t units = 0;
    for (char c : cp1252) units += t[static_cast<std::uint8_t>(c)];
    return static_cast<double>(units) / UnitsPerEm * style.points * PointMm;
}

double charWidthMm(char c, const FontStyle& style) {
    return table(style)[static_cast<std::uint8_t>(c)] / UnitsPerEm * style.points * PointMm;
}

double lineHeightMm(const FontStyle& style) {
    return (Ascent + Descent + LineGap) / UnitsPerEm * style.points * PointMm;
}

double ascentMm(const FontStyle& style) { return Ascent / UnitsPerEm * style.points * PointMm; }

double capHeightMm(const FontStyle& style) { return CapHeight / UnitsPerEm * style.points * PointMm; }

double descentMm(const FontStyle& style) { return Descent / UnitsPerEm * style.points * PointMm; }

}  // namespace platform
