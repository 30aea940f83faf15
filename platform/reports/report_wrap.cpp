// Word wrap for memo boxes (see report_wrap.h).
#include "platform/reports/report_wrap.h"

namespace platform {

namespace {

// Drops blanks and NUL bytes from the end only; leading blanks stay, so indentation at the start
// of a paragraph survives.
std::string_view clipped(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

void wrapParagraph(std::string_view para, double widthMm, const FontStyle& style, std::vector<std::string>& out) {
    para = clipped(para);
    // An empty paragraph still yields one empty line, so blank lines between paragraphs are kept.
    if (para.empty()) {
        out.emplace_back();
        return;
    }
    while (!para.empty()) {
        // Longest prefix that fits, then back to its last blank if the cut
        // falls inside a word.
        double w = 0;
        std::size_t fit = 0;
        while (fit < para.size()) {
            double cw = charWidthMm(para[fit], style);
            // The fit > 0 test lets the first character in even when it alone is wider than
            // widthMm, so every line takes at least one character and the loop ends.
            if (w + cw > widthMm && fit > 0) break;
            w += cw;
            ++fit;
        }
        std::size_t cut = fit;
        if (fit < para.size() && para[fit] != ' ') {
            std::size_t blank = para.substr(0, fit).rfind(' ');
            // blank > 0 keeps a cut at a leading blank from making an empty line; with no blank at
            // all the word is broken at fit.
            if (blank != std::string_view::npos && blank > 0) cut = blank;
        }
        out.emplace_back(clipped(para.substr(0, cut)));
        para.remove_prefix(cut);
        // The blanks at the break belong to neither line.
        while (!para.empty() && para.front() == ' ') para.remove_prefix(1);
    }
}

}  // namespace

std::vector<std::string> wrapText(std::string_view text, double widthMm, const FontStyle& style) {
    std::vector<std::string> lines;
    // Trailing line ends are stripped first, so a final newline does not add an empty line.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    if (text.empty()) return lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        wrapParagraph(text.substr(start, end - start), widthMm, style, lines);
        if (end == text.size()) break;
        // "\r\n" counts as one break; a lone "\r" or "\n" counts as one each, so "\n\n" gives an
        // empty line between.
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

}  // namespace platform
