// Reading a page as text (see page_text.h).
#include "platform/reports/page_text.h"

#include "platform/reports/report_font_metrics.h"
#include "platform/values/text.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

// Points into the page's own text, so a run is valid only while that page lives unchanged.
struct Run {
    PageUnits x, y;
    const std::string* text;
};

std::vector<Run> sortedRuns(const Page& page) {
    std::vector<Run> runs;
    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<PageText>(&item)) runs.push_back({t->x, t->y, &t->text});
    }
    // Stable: runs at one place keep their painting order.
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) {
        // By top, then left: a run at x 700, y 1600 comes before one at x 100, y 1700.
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    return runs;
}

}  // namespace

std::vector<TextHit> textRuns(const Page& page) {
    std::vector<TextHit> hits;
    for (const Run& r : sortedRuns(page)) hits.push_back({unitsToMm(r.x), unitsToMm(r.y), *r.text});
    return hits;
}

std::vector<std::string> pageText(const Page& page) {
    std::vector<std::string> lines;
    bool first = true;
    PageUnits lineTop = 0;
    for (const Run& r : sortedRuns(page)) {
        // A new line starts whenever the top changes at all. Tops of 1600 and 1601 make two lines.
        if (first || r.y != lineTop) {
            lines.emplace_back();
            lineTop = r.y;
            first = false;
        } else {
            lines.back() += ' ';
        }
        lines.back() += *r.text;
    }
    return lines;
}

std::string textAt(const Page& page, double xMm, double yMm) {
    // Page units are 1/100 mm, so 5 units is the 0.05 mm tolerance. Both bounds are inclusive.
    constexpr PageUnits Tolerance = 5;
    PageUnits x = mmToUnits(xMm), y = mmToUnits(yMm);
    std::string out;
    for (const Run& r : sortedRuns(page)) {
        if (std::abs(r.x - x) <= Tolerance && std::abs(r.y - y) <= Tolerance) {
            // Runs are visited in reading order, so matches at one spot join in that order.
            if (!out.empty()) out += ' ';
            out += *r.text;
        }
    }
    return out;
}

std::vector<TextHit> findText(const Page& page, std::string_view needle) {
    std::vector<TextHit> hits;
    for (const Run& r : sortedRuns(page)) {
        // An empty needle matches every run.
        if (r.text->find(needle) != std::string::npos) hits.push_back({unitsToMm(r.x), unitsToMm(r.y), *r.text});
    }
    return hits;
}

std::vector<TextInk> textInk(const Page& page) {
    std::vector<TextInk> inks;
    for (const PageItem& item : page.items) {
        const auto* t = std::get_if<PageText>(&item);
        // Skipping texts that are empty or all blanks also guarantees that `first` and `last`
        // below are found.
        if (!t || t->text.find_first_not_of(' ') == std::string::npos) continue;
        FontStyle style;
        // An index outside the font table keeps the default `FontStyle`.
        if (t->font < page.fonts.size()) {
            const PageFont& f = page.fonts[t->font];
            style = {f.tenthsOfPoint / 10.0, f.bold, f.italic};
        }
        // Blanks around the letters draw nothing.
        const std::string& s = t->text;
        const auto first = s.find_first_not_of(' '), last = s.find_last_not_of(' ');
        // `lead` is the width of the leading blanks, `ink` the letters alone, and `whole` the full
        // text, which alignment inside the box is based on.
        const double lead = textWidthMm(fromUtf8(s.substr(0, first)), style);
        const double ink = textWidthMm(fromUtf8(s.substr(first, last - first + 1)), style);
        const double whole = textWidthMm(fromUtf8(s), style);
        const double x = unitsToMm(t->x), width = unitsToMm(t->width);
        double start = x;
        // With no box width, text starts at x. With x 10 mm, width 40 mm and whole 20 mm, right
        // alignment starts at 30 mm and centring at 20 mm.
        if (width > 0 && t->align == TextAlign::Right) start = x + width - whole;
        if (width > 0 && t->align == TextAlign::Centre) start = x + (width - whole) / 2;
        TextInk k;
        k.run = {x, unitsToMm(t->y), s};
        k.left = start + lead;
        k.right = k.left + ink;
        k.top = unitsToMm(t->y);
        k.bottom = k.top + lineHeightMm(style);
        // From the line's top, the capitals start at ascent minus cap height, and descenders end
        // at ascent plus descent.
        k.letterTop = k.top + ascentMm(style) - capHeightMm(style);
        k.letterBottom = k.top + ascentMm(style) + descentMm(style);
        constexpr double Slack = 0.2;
        // Ink that spills past the box by more than 0.2 mm marks the run as cut, and its edges are
        // clamped to the box.
        if (width > 0 && (k.left < x - Slack || k.right > x + width + Slack)) {
            k.cut = true;
            k.left = std::max(k.left, x);
            k.right = std::min(k.right, x + width);
        }
        // Inks keep painting order, not reading order.
        inks.push_back(k);
    }
    return inks;
}

namespace {

// Every pair of the page's texts that `together` holds for, each pair in
// the order `first` puts first.
template <typename Together, typename First>
std::vector<std::pair<TextInk, TextInk>> textPairs(const Page& page, Together together, First first) {
    std::vector<std::pair<TextInk, TextInk>> found;
    const auto inks = textInk(page);
    // Each unordered pair is tested once (i < j), so the work grows with the square of the text
    // count.
    for (std::size_t i = 0; i < inks.size(); ++i)
        for (std::size_t j = i + 1; j < inks.size(); ++j) {
            const TextInk& a = inks[i];
            const TextInk& b = inks[j];
            if (together(a, b)) found.emplace_back(first(a, b) ? a : b, first(a, b) ? b : a);
        }
    return found;
}

// On one line: their tops within half a line of each other.
bool oneLine(const TextInk& a, const TextInk& b) {
    // The shorter line height decides. Tops 10.0 and 11.5 mm with heights 4 and 5 differ by 1.5,
    // which is under 2, so they are one line.
    const double line = std::min(a.bottom - a.top, b.bottom - b.top);
    return std::abs(a.top - b.top) < line / 2;
}

}  // namespace

std::vector<std::pair<TextInk, TextInk>> crowdedText(const Page& page, double gapMm) {
    return textPairs(
        page,
        [gapMm](const TextInk& a, const TextInk& b) {
            // Runs within `gapMm` count as crowded: `a.right` 20 and `b.left` 20.2 with gap 0.3
            // qualify.
            return oneLine(a, b) && a.left < b.right + gapMm && b.left < a.right + gapMm;
        },
        [](const TextInk& a, const TextInk& b) { return a.left <= b.left; });
}

std::vector<std::pair<TextInk, TextInk>> overlappingText(const Page& page) {
    // Runs of one line are crowdedText's to judge.
    return textPairs(
        page,
        [](const TextInk& a, const TextInk& b) {
            // Overlap is judged on the letters' extents, not the line boxes, so stacked lines
            // whose boxes touch are not reported.
            return !oneLine(a, b) && a.left < b.right && b.left < a.right && a.letterTop < b.letterBottom &&
                   b.letterTop < a.letterBottom;
        },
        [](const TextInk& a, const TextInk& b) { return a.top <= b.top; });
}

}  // namespace platform
