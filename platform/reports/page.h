// Page: one printed page of a report as vector data.
//
// A page is what a report leaves behind when it prints: a list of drawing
// items (text runs, lines, boxes and images) in painting order, each placed
// in page units of 1/100 mm from the page's top-left corner. It knows nothing
// of the report that made it, so the preview, the PDF writer, the printer
// and the tests all read the same thing.
//
// Guarantees:
//   1. Every length is a whole number of page units (1/100 mm); conversion
//      from the millimetres of a report layout happens once, in mmToUnits.
//   2. Text is UTF-8 here (the report converts its Windows-1252 text when it
//      prints); a page never holds single-byte program text.
//   3. Items are painted in list order, so an item listed earlier lies
//      behind the ones after it (a background marker comes first).
//   4. A PageText's font is an index into the page's own font table.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// 1/100 mm.
using PageUnits = std::int32_t;
inline constexpr PageUnits UnitsPerMm = 100;

inline PageUnits mmToUnits(double mm) {
    return static_cast<PageUnits>(std::lround(mm * UnitsPerMm));
}
inline double unitsToMm(PageUnits u) { return static_cast<double>(u) / UnitsPerMm; }

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

enum class TextAlign : std::uint8_t { Left = 0, Centre = 1, Right = 2 };

struct PageFont {
    std::string family = "Arial";   // as the report names it; the renderer maps it
    std::uint16_t tenthsOfPoint = 100;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const PageFont&, const PageFont&) = default;
};

// A run of text inside its box: x, y is the box's top-left corner; the text
// is aligned within width (0: no box, the text starts at x and is not
// clipped) and drawn from the top of the box.
struct PageText {
    PageUnits x = 0, y = 0, width = 0, height = 0;
    TextAlign align = TextAlign::Left;
    std::uint16_t font = 0;
    Rgb colour{};
    std::string text;   // UTF-8
    friend bool operator==(const PageText&, const PageText&) = default;
};

struct PageLine {
    PageUnits x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    PageUnits thickness = 20;
    Rgb colour{};
    friend bool operator==(const PageLine&, const PageLine&) = default;
};

struct PageBox {
    PageUnits x = 0, y = 0, width = 0, height = 0;
    PageUnits thickness = 20;   // 0: no border
    Rgb border{};
    bool filled = false;
    Rgb fill{255, 255, 255};
    friend bool operator==(const PageBox&, const PageBox&) = default;
};

// Decoded pixels, 8-bit RGB, row by row from the top. Shared: a logo printed
// on every page is held once.
struct PixelImage {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;   // width * height * 3 bytes
};

struct PageImage {
    PageUnits x = 0, y = 0, width = 0, height = 0;
    std::shared_ptr<const PixelImage> pixels;
};

using PageItem = std::variant<PageText, PageLine, PageBox, PageImage>;

struct Page {
    PageUnits width = 0, height = 0;   // the paper as printed (orientation applied)
    std::uint32_t number = 0;          // 1-based page number within its report
    std::vector<PageFont> fonts;
    std::vector<PageItem> items;

    // The index of font in the font table, added when new.
    std::uint16_t fontIndex(const PageFont& font);
};

}  // namespace platform
