// Reading a page as text (see page_text.h).
#include "platform/reports/page_text.h"

#include <algorithm>
#include <cstdlib>

namespace platform {

namespace {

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
    constexpr PageUnits Tolerance = 5;
    PageUnits x = mmToUnits(xMm), y = mmToUnits(yMm);
    std::string out;
    for (const Run& r : sortedRuns(page)) {
        if (std::abs(r.x - x) <= Tolerance && std::abs(r.y - y) <= Tolerance) {
            if (!out.empty()) out += ' ';
            out += *r.text;
        }
    }
    return out;
}

std::vector<TextHit> findText(const Page& page, std::string_view needle) {
    std::vector<TextHit> hits;
    for (const Run& r : sortedRuns(page)) {
        if (r.text->find(needle) != std::string::npos) hits.push_back({unitsToMm(r.x), unitsToMm(r.y), *r.text});
    }
    return hits;
}

}  // namespace platform
