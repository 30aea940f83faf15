// The list format parser and cell formatting.
#include "platform/windows/control_list.h"

#include "platform/values/picture.h"

#include <cctype>

namespace platform {

// Rows and fields are both 1-based, as the source interface numbers them; a row outside
// 1..rowCount() or a field past the end of that row gives an empty string instead of failing, so a
// short row simply shows blank cells.
std::string VectorListSource::cell(int row, int field) const
{
    if (row < 1 || row > rowCount()) return {};
    const auto& r = rows[static_cast<std::size_t>(row - 1)];
    if (field < 1 || field > static_cast<int>(r.size())) return {};
    return r[static_cast<std::size_t>(field - 1)];
}

// Headers are shown when any column or any group names one; a format with only groups headed still
// counts.
bool ListFormat::hasHeaders() const
{
    for (auto& c : columns)
        if (!c.header.empty()) return true;
    for (auto& g : groups)
        if (!g.header.empty()) return true;
    return false;
}

namespace {

// A cursor over the format string; peek and take give '\0' at the end, so the parser's checks
// never read past it.
class FormatReader {
public:
    explicit FormatReader(std::string_view s) : s_(s) {}
    bool atEnd() const { return i_ >= s_.size(); }
    char peek() const { return atEnd() ? '\0' : s_[i_]; }
    char take() { return atEnd() ? '\0' : s_[i_++]; }
    void skipBlanks() { while (!atEnd() && s_[i_] == ' ') ++i_; }
    // Fails without moving when no digit is at the cursor; out is reset to 0 either way.
    bool number(int& out)
    {
        std::size_t start = i_;
        out = 0;
        while (!atEnd() && std::isdigit(static_cast<unsigned char>(s_[i_]))) out = out * 10 + (s_[i_++] - '0');
        return i_ > start;
    }
    // "(n)" when present.
    bool parenNumber(int& out)
    {
        // No parenthesis is success and leaves out untouched, so the field keeps its default.
        if (peek() != '(') return true;
        ++i_;
        if (!number(out) || take() != ')') return false;
        return true;
    }
    // Text up to the closing delimiter; false when it is missing.
    bool delimited(char delim, std::string& out)
    {
        std::size_t end = s_.find(delim, i_);
        if (end == std::string_view::npos) return false;
        out.assign(s_.substr(i_, end - i_));
        i_ = end + 1;
        return true;
    }
private:
    std::string_view s_;
    std::size_t i_ = 0;
};

bool isAlign(char c) { return c == 'L' || c == 'R' || c == 'C' || c == 'D'; }
// Flags whose column takes extra fields of the row after its own.
int extraFields(char flag)
{
    switch (flag) {
    case 'I': return 1;   // icon number
    case 'T': return 1;   // tree level
    case 'Y': return 1;   // style number
    case '*': return 4;   // colours
    default: return 0;
    }
}

}  // namespace

// Reads columns left to right, handing each the next unused row field; brackets only record which
// columns a group spans.
ListFormat parseListFormat(std::string_view format, bool* ok)
{
    ListFormat out;
    FormatReader r(format);
    int field = 1;
    std::vector<std::size_t> openGroups;
    bool good = true;
    while (good) {
        r.skipBlanks();
        if (r.atEnd()) break;
        char c = r.peek();
        if (c == '[') {
            r.take();
            // The index the next column will get marks where the group starts.
            openGroups.push_back(out.columns.size());
            continue;
        }
        if (c == ']') {
            r.take();
            if (openGroups.empty()) { good = false; break; }
            ListGroup g;
            // For "[10L20L](30)" opened before any column, firstColumn is 0 and lastColumn 1; an
            // empty "[]" gives a last below the first, and the loop below marks nothing.
            g.firstColumn = static_cast<int>(openGroups.back());
            g.lastColumn = static_cast<int>(out.columns.size()) - 1;
            openGroups.pop_back();
            good = r.parenNumber(g.width);
            if (good && r.peek() == '~') { r.take(); good = r.delimited('~', g.header); }
            out.groups.push_back(g);
            for (int k = g.firstColumn; k <= g.lastColumn; ++k)
                out.columns[static_cast<std::size_t>(k)].group = static_cast<int>(out.groups.size());
            continue;
        }
        ListColumn col;
        // Every column must begin with its width digits; anything else ends the parse.
        if (!r.number(col.width)) { good = false; break; }
        if (isAlign(r.peek())) col.align = r.take();
        good = r.parenNumber(col.indent);
        // Flags run until a header, picture, bracket or digit; a digit begins the next column's
        // width.
        while (good && !r.atEnd() && r.peek() != '~' && r.peek() != '@' && r.peek() != '[' &&
               r.peek() != ']' && !std::isdigit(static_cast<unsigned char>(r.peek()))) {
            char f = r.take();
            if (f == '(') { good = false; break; }
            col.flags += f;
        }
        if (good && r.peek() == '~') {
            r.take();
            good = r.delimited('~', col.header);
            col.headerAlign = col.align;
            if (good && isAlign(r.peek())) {
                col.headerAlign = r.take();
                // An indent after the header alignment is checked for form but not kept.
                int ignored = 0;
                good = r.parenNumber(ignored);
            }
        }
        if (good && r.peek() == '@') {
            r.take();
            good = r.delimited('@', col.picture);
        }
        if (!good) break;
        // For "10CI@n-6@41L(2)~Asset Code~@s8@0C@n1@": the first column takes field 1 with its
        // icon in 2, the second takes 3, the hidden third takes 4.
        col.field = field++;
        for (char f : col.flags) {
            if (f == 'I') col.iconField = field;
            field += extraFields(f);
        }
        out.columns.push_back(std::move(col));
    }
    // An unclosed '[' marks the parse failed, but the columns read are still returned.
    if (!openGroups.empty()) good = false;
    if (ok) *ok = good;
    return out;
}

std::string listCellText(const ListSource& source, const ListColumn& column, int row)
{
    std::string raw = source.cell(row, column.field);
    if (column.picture.empty()) return raw;
    return FORMAT(raw, column.picture);
}

}  // namespace platform
