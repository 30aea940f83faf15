/*
 * Turns the lines of a tip's text into the ordered list of pieces that the tip window lays out.
 * One Parser walks each line character by character. It gathers plain text until a "|" or a tag
 * ends it, and turns each tag into a rule, button, bullet, web-link or tip-link piece; each link
 * piece is followed by a region piece. Its counters live across all lines of one call, so link and
 * region names stay unique for the whole tip. Each piece records its 1-based place in the list and
 * the line it came from.
 */
#include "ui/tip_text.h"

#include "platform/values/text.h"

#include <cctype>
#include <cstdio>

namespace ui {

namespace {

// Tag bodies are measured from the tag's first letter to the ">", so "<BOK>" has body "BOK", 3
// characters, within ShortTag.
constexpr std::size_t ShortTag = 4;   // a button's or bullet's name
constexpr std::size_t LinkTag = 80;   // a link's text

// Casting to unsigned char keeps std::toupper defined for characters with the high bit set.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

struct Parser {
    ParsedTip out;
    // All counters start at zero for each parse, and "line" counts the lines seen so far, from 1.
    int pieces = 0, webLinks = 0, tipLinks = 0, regions = 0, line = 0;

    void add(std::string name, std::string type, std::string text)
    {
        // The size taken before the push_back is the new piece's 1-based place: the first piece
        // gets 1.
        out.pieces.push_back({std::move(name), std::move(type), std::move(text),
                              static_cast<int>(out.pieces.size()) + 1, line});
    }
    void piece(const std::string& text)
    {
        char name[8];
        // The counter wraps at 1000, so the 7th text piece is "S  7" and the 1000th is "S  0"; the
        // name takes five of the eight bytes.
        std::snprintf(name, sizeof name, "S%3d", ++pieces % 1000);
        add(name, "String", text);
    }
    void region() { add("Region" + std::to_string(++regions), "REGION", ""); }

    // The tag's body from `from` up to ">" within `limit` characters, or
    // nothing (end set to npos) when the ">" is not there.
    static std::string body(const std::string& s, std::size_t from, std::size_t limit, std::size_t& end)
    {
        // Example: in "<LINK:Home>" with from 1, the ">" is at 10, so the body "LINK:Home" is 9
        // characters and must be within the limit.
        const std::size_t close = s.find('>', from);
        if (close == std::string::npos || close - from > limit) {
            end = std::string::npos;
            return {};
        }
        end = close;
        return s.substr(from, close - from);
    }

    void parseLine(const std::string& s)
    {
        ++line;
        // A line containing "<HR>" in any letter case becomes only a rule, and the rest of that
        // line is not parsed.
        if (platform::UPPER(s).find("<HR>") != std::string::npos) {
            add("Line", "Line", "");
            return;
        }
        // A blank line still gives an empty text piece, so it keeps its own row when laid out.
        if (platform::CLIP(s).empty()) {
            piece("");
            return;
        }
        std::string text;
        // Flushes the text gathered before a tag with a trailing space, so the tag does not butt
        // against it; blank text is dropped.
        auto endPending = [&] {
            if (!platform::CLIP(text).empty()) piece(text + " ");
            text.clear();
        };
        for (std::size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            // "|" always ends a piece, even an empty one, so "a||b" yields three pieces, the
            // middle one empty.
            if (c == '|') {
                piece(text);
                text.clear();
                continue;
            }
            if (c != '<') {
                text += c;
                continue;
            }
            // "<<" stands for a literal "<" and does not open a tag.
            if (i + 1 < s.size() && s[i + 1] == '<') {
                text += '<';
                ++i;
                continue;
            }
            if (i + 1 >= s.size()) continue;   // a "<" at the end: dropped
            const char kind = upper(s[i + 1]);
            // B and T are tested first, so "<B:...>" is a button even though the ":" marks it as a
            // web link; "<L:...>" goes to the tip-link branch.
            const bool web = kind == 'H' || kind == 'W' || kind == 'F' || kind == '#' ||
                             (i + 2 < s.size() && s[i + 2] == ':');
            std::size_t end = 0;
            if (kind == 'B' || kind == 'T') {
                const std::string name = platform::UPPER(body(s, i + 1, ShortTag, end));
                // An unclosed tag adds its line to faultyLines, once per tag; only the "<" is
                // dropped, and the characters after it are read as plain text.
                if (end == std::string::npos) { out.faultyLines.push_back(line); continue; }
                endPending();
                add(name, kind == 'B' ? "BUTTON" : "BULLET", name);
            } else if (web && kind != 'L') {
                const std::string link = body(s, i + 1, LinkTag, end);
                if (end == std::string::npos) { out.faultyLines.push_back(line); continue; }
                endPending();
                add("HTTP" + std::to_string(++webLinks), "HTTP", link);
                region();
            } else if (kind == 'L') {
                // The text follows the tag's first five characters ("LINK:").
                const std::string tag = body(s, i + 1, LinkTag + 5, end);
                if (end == std::string::npos) { out.faultyLines.push_back(line); continue; }
                endPending();
                // The first five characters of the body are dropped, so "<LINK:Home>" gives the
                // text "Home"; a body of five characters or fewer gives empty text.
                add("LNK" + std::to_string(++tipLinks), "LNK", tag.size() > 5 ? tag.substr(5) : std::string());
                // Each link piece is followed by a region piece, which the window places over the
                // link to take its clicks.
                region();
            } else {
                continue;   // "<" and an unknown mark: the "<" is dropped
            }
            // Jumps to the ">", and the loop's ++i steps past it.
            i = end;
        }
        // Text left at the line's end becomes a piece without the trailing space that endPending
        // adds.
        if (!platform::CLIP(text).empty()) piece(text);
    }
};

}  // namespace

ParsedTip parseTipText(const std::vector<std::string>& lines)
{
    // A fresh Parser per call, so numbering restarts for each tip.
    Parser p;
    for (const std::string& l : lines) p.parseLine(l);
    return p.out;
}

}  // namespace ui
